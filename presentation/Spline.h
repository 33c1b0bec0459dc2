// A path of cubic Bezier segments that carries copies of a template along it.
//
// The nodes and handles are scene objects; the path is rebuilt as a
// polyline of 1000 lines a segment whenever one of them moves. Copies of
// DraggablePrefab are spawned on a timer and snapped, each frame, to the
// start of the line their travelled distance falls in, facing along it.
// At the end of the path a copy wraps to the start or is removed; it is also
// removed as soon as its particle-effect object is gone. A prewarm on the
// first frame lets a screen open with the path already populated.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"
#include "presentation/SplineSegment.h"

enum class DraggableSplineEndAction { Respawn = 0, Destroy = 1 };
const EnumInfo& enumInfo(DraggableSplineEndAction);

// One mover on the path.
struct SplineDraggableContext {
    Ref<SceneObject> Dragable;         // the spawned copy
    float Time = 0;                    // seconds travelled
    bool Invalid = false;              // finished: removed at the end of the step
    Ref<SceneObject> DependentObject;  // the copy's first particle-effect object; the mover ends with it
    int LineHint = -1;                 // the line it stood on last: where the next search starts

    static void declare(RecordDecl<SplineDraggableContext>& d);
};

class Spline : public Component {
public:
    struct Line {
        Vector3 From;
        Vector3 To;
        float Length = 0;
        // Which way a mover on the line looks (along it): worked out when the
        // path is built, and kept beside From so that placing a mover reads one place.
        Quaternion Facing;
        // From and Facing in the frame of the path object, the movers' parent,
        // as it stood when the path was built: placing a mover copies them.
        // Worked out when a mover first stands on the line, so a load does
        // not pay for lines no mover has reached yet.
        Vector3 LocalFrom;
        Quaternion LocalFacing;
        bool LocalKnown = false;

        static void declare(RecordDecl<Line>& d);
    };

    Ref<SceneObject> DraggablePrefab;
    float NewNodeOffset = 0;  // how far past the path end AddNode puts a new node
    std::vector<Ref<SplineSegment>> Segments;
    float SpawnStartDelay = 0;  // seconds before the first spawn (while no mover exists)
    float SpawnDelay = 1.0f;    // seconds between later spawns
    int SpawnCount = 0;         // spawns in all; 0 = unlimited
    float MoveSpeed = 0.5f;     // distance per second
    ::DraggableSplineEndAction DraggableSplineEndAction = ::DraggableSplineEndAction::Respawn;
    float PreWarmTime = 100.0f;  // seconds simulated once, on the first frame

    // Rebuilds the polyline and the editor's control lines from the nodes and
    // handles, and links every handle to its joint and opposite handle.
    void Init();
    // True when any node or handle moved since the last call; clears every segment's flags.
    bool Changed();
    // Advances one mover by `delta` seconds and places it; marks it Invalid past
    // the end with Destroy. At exactly the path's length the mover stays where
    // it was; on a path of no length nothing moves.
    void DrawDraggable(SplineDraggableContext& ctx, float delta);
    // Simulates PreWarmTime seconds of spawning and travel at once.
    void DoPrewarm();
    // Appends a node with its two handles NewNodeOffset past the end of the
    // path, along its last direction; the next frame rebuilds the path.
    void AddNode();
    // Moves the last node onto the start, rebuilds, and makes the closing
    // joint smooth. Needs at least two segments.
    void Close();

    void onFrame() override;
    // Rebuilds the path now if a node or handle moved or a segment is gone
    // (what each frame starts with).
    void refresh();

    // The line that travelled distance s falls in, or -1 past the end: an
    // index of equal stretches of distance narrows it to a line or two, and a
    // binary search over the lines' cumulative ends picks it.
    int lineAt(float s) const;
    // The same answer found by walking the lines from the start; the
    // reference the search is measured and checked against.
    int lineAtByWalk(float s) const;
    // The same answer again, looked for first on the few lines from `hint` on:
    // a mover goes forward a line or a few each frame. Its own line and the
    // next are tried here, inline, against the lines' edges; the rest of the
    // way is lineFromFar's.
    int lineFrom(int hint, float s) const {
        const auto h = static_cast<std::size_t>(hint);
        const double x = s;
        // Its own line or the next, picked without a branch (movers cross
        // onto the next line about every other frame, which no predictor
        // guesses), then checked. The edges start at -infinity and end below
        // the stored length, so neither line 0 nor the end of the path needs
        // a case of its own; the last line is left to lineFromFar.
        if (hint >= 0 && h + 2 < _edges.size()) {
            const std::size_t i = h + (_edges[h + 1] <= x ? 1 : 0);
            if (_edges[i] <= x && x < _edges[i + 1]) return static_cast<int>(i);
        }
        return lineFromFar(hint, s);
    }

    // The built path, the editor's node-to-handle lines, the live movers, the
    // path's length and the spawns so far (which only grow).
    const std::vector<Line>& lines() const { return _lines; }
    const std::vector<Line>& controls() const { return _controls; }
    const std::vector<SplineDraggableContext>& contexts() const { return _contexts; }
    float totalLength() const { return _totalLen; }
    int spawned() const { return _spawned; }

    static void declare(ClassDecl<Spline>& d);

private:
    bool hasPath() const { return !_lines.empty() && _totalLen > 0; }
    bool spawningAllowed() const { return SpawnCount == 0 || _spawned < SpawnCount; }
    float currentSpawnLimit() const { return _contexts.empty() ? SpawnStartDelay : SpawnDelay; }
    bool removeMissingSegments();
    void spawnOne();
    // Moves every mover by delta, then destroys and forgets the finished ones.
    void advanceAll(float delta);
    // DrawDraggable, told whether the lines' local poses hold for the path object as it stands.
    void drawDraggable(SplineDraggableContext& ctx, float delta, bool localPosesHold);
    bool localPosesHold() const;
    void segmentsEdited() { _rebuild = true; }
    void buildIndex();

    // The path object's pose and scale when the lines' local poses were worked out.
    Vector3 _builtAtPosition, _builtAtScale;
    Quaternion _builtAtRotation;
    float _spawnTimer = 0;
    float _totalLen = 0;
    int _spawned = 0;
    std::vector<SplineDraggableContext> _contexts;
    std::vector<Line> _controls;
    std::vector<Line> _lines;
    // Where each line starts and, one on, ends: -infinity, then the running
    // sum of the line lengths up to the end of each line, in double so that
    // thousands of short lines add up without drift.
    std::vector<double> _edges;
    std::size_t lineCount() const { return _edges.empty() ? 0 : _edges.size() - 1; }
    const double* ends() const { return _edges.data() + 1; }
    int lineFromFar(int hint, float s) const;
    // For each of as many equal stretches of distance as there are lines,
    // the first line ending beyond the stretch's start; one more entry closes it.
    std::vector<std::uint32_t> _buckets;
    double _bucketWidth = 0;
    bool _rebuild = false;
};
