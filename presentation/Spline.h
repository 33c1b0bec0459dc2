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

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/scene_object.h"
#include "presentation/SplineSegment.h"

enum class DraggableSplineEndAction { Respawn = 0, Destroy = 1 };
const EnumInfo& enumInfo(DraggableSplineEndAction);

// Where a mover stood on a path: its line and where that line starts and
// ends along the path, as that path was built. A mover whose distance is
// still within it needs no look at the path to know its line.
struct SplineLineSpan {
    double Start = 0, End = 0;  // empty: no distance is in it
    int Line = -1;
    std::uint32_t Build = 0;  // which build of the path it was taken from
};

// One mover on the path.
struct SplineDraggableContext {
    Ref<SceneObject> Dragable;         // the spawned copy
    float Time = 0;                    // seconds travelled
    bool Invalid = false;              // finished: removed at the end of the step
    Ref<SceneObject> DependentObject;  // the copy's first particle-effect object; the mover ends with it
    SplineLineSpan At;                 // where it stood last: where the next search starts

    static void declare(RecordDecl<SplineDraggableContext>& d);
};

class Spline : public Component {
public:
    struct Line {
        Vector3 From;
        Vector3 To;
        float Length = 0;
        // Which way a mover on the line looks (along it).
        Quaternion Facing;

        static void declare(RecordDecl<Line>& d);
    };
    // What placing a mover on a line reads, one cache line a line, so that a
    // mover costs one place in memory: where the line starts and ends along
    // the path, and the pose a mover on it takes.
    struct alignas(64) Stop {
        // Distance along the path: the running sum of the line lengths, in
        // double so that thousands of short lines add up without drift. The
        // first line starts at -infinity and the last ends at the path's
        // length as stored, so neither end needs a case of its own.
        double Start, End;
        Vector3 From;  // as Line::From; the facing is Line::Facing
        // From and Facing in the frame of the path object, the movers' parent,
        // as it stood when the path was built: placing a mover copies them.
        // Worked out when a mover first stands on the line, so a load does
        // not pay for lines no mover has reached yet.
        Vector3 LocalFrom;
        Quaternion LocalFacing;
        bool LocalKnown = false;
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

    // The line that travelled distance s falls in, or -1 at or past the end;
    // the same answer as walking the lines from the start. Constant time
    // wherever the mover is: the stretch of distance s falls in says which
    // two lines it can be on, and one comparison picks one.
    int lineAt(float s) const {
        const double x = s;
        // Past the end, NaN, or before the start (a negative speed): the rare cases, out of line.
        if (!(x >= 0 && x < _searchEnd)) return lineOutside(s);
        const std::size_t k = std::min(static_cast<std::size_t>(x * _perStretch), _stretches.size() - 1);
        const Stretch& st = _stretches[k];
        // The line above the split without a branch: whether s is past it is
        // a coin toss for a mover that jumped there.
        const std::uint32_t i = st.below + (st.step & (0u - static_cast<std::uint32_t>(x >= st.split)));
        if (i < _stretchLines) return static_cast<int>(i);
        return lineInCrowdedStretch(st.below, x);
    }
    // The same answer again, for a mover that stood at `at`, which is moved
    // to the line found (left as it was when none is). A mover goes on a line
    // or none each frame: which of the two is known from its own span, and is
    // confirmed by the record placing it reads anyway. Whether it moved on is
    // a coin toss for a mover that travels about a line a frame, so it is
    // picked without a branch, and the span is written whether it changed or
    // not.
    int lineFrom(SplineLineSpan& at, float s) const {
        const double x = s;
        const std::size_t i = static_cast<std::size_t>(at.Line) + static_cast<std::size_t>(x >= at.End);
        if (at.Build == _build && i < _stops.size()) {
            const Stop& stop = _stops[i];
            if (stop.Start <= x && x < stop.End) {
                at = {stop.Start, stop.End, static_cast<int>(i), _build};
                return at.Line;
            }
        }
        const int found = lineAt(s);
        if (found >= 0) at = spanOf(found);
        return found;
    }
    // Where line `i` of the path as built now starts and ends (empty for no line).
    SplineLineSpan spanOf(int i) const {
        const auto k = static_cast<std::size_t>(i);
        if (k >= _stops.size()) return {0, 0, -1, _build};
        return {_stops[k].Start, _stops[k].End, i, _build};
    }
    // The same answer found by walking the lines from the start; the
    // reference the search is measured and checked against.
    int lineAtByWalk(float s) const;

    // The built path, the editor's node-to-handle lines, the lines' placing
    // records, the live movers, the path's length and the spawns so far
    // (which only grow).
    const std::vector<Line>& lines() const { return _lines; }
    const std::vector<Line>& controls() const { return _controls; }
    const std::vector<Stop>& stops() const { return _stops; }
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

    // The path object's pose and scale when the lines' local poses were worked out.
    Vector3 _builtAtPosition, _builtAtScale;
    Quaternion _builtAtRotation;
    float _spawnTimer = 0;
    float _totalLen = 0;
    int _spawned = 0;
    std::vector<SplineDraggableContext> _contexts;
    std::vector<Line> _controls;
    std::vector<Line> _lines;
    std::vector<Stop> _stops;  // one a line
    std::uint32_t _build = 0;  // counts the builds, so that a mover's span from an earlier one is not trusted
    std::size_t lineCount() const { return _stops.size(); }

    // The path's distance cut into equal stretches, each no longer than the
    // shortest line (within bounds, see buildIndex), so that a stretch meets
    // at most two lines: `below` up to `split`, then below + step. A stretch
    // that meets more has a step that overflows the line count and is
    // searched (lineInCrowdedStretch).
    struct Stretch {
        double split;
        std::uint32_t below;
        std::uint32_t step;
    };
    std::vector<Stretch> _stretches;
    double _perStretch = 0;           // stretches per unit of distance
    double _searchEnd = 0;            // distances from here on are past the end (or there is no index)
    std::uint32_t _stretchLines = 0;  // the line count, where the stretches' answers must fall below
    void buildIndex();
    int lineOutside(float s) const;
    int lineInCrowdedStretch(std::uint32_t from, double x) const;
    bool _rebuild = false;
};
