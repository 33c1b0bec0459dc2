// The ghost of a level's best run (or, on a retry without one, of the last
// attempt) driving beside the player: a see-through copy of the car that
// drove it, moved along that drive's recorded path step by step. It is
// drawn by the same renderer (ModelRenderer::opacity) and is nothing else:
// no collider, no body, nothing the rules look for, so the drive beside it
// plays as it would without it (and its own replay verifies).
#pragma once

#include <memory>
#include <string>

#include "platform/math.h"
#include "replay/replay_file.h"

class SceneObject;
namespace engine {
class World;
}

namespace tools {

class DriveRecorder;
class HeadlessHost;

// The stored setting (Keys::ghostCars, the pause menu's GHOST button): 1 shows ghosts (the default), 0 does not.
constexpr const char* kGhostCarsKey = "ghostCars";
constexpr float kGhostOpacity = 0.4f;

class GhostCar {
public:
    // Ghosts of the runs kept in `replays` (a data folder's replays/), and of
    // the drives `recorder` wrote this session (the retry); `recorder` may be null.
    GhostCar(HeadlessHost& host, std::string contentDir, std::string replays, const DriveRecorder* recorder);
    ~GhostCar();
    GhostCar(const GhostCar&) = delete;
    GhostCar& operator=(const GhostCar&) = delete;

    // Races this drive from the next level start of its level on, whatever is kept (tests, the bench).
    void race(const replay::Replay& r);
    // The ghost's root object while one drives, else null.
    SceneObject* ghost() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// A see-through copy of what `car` draws, as a new root object "Ghost" of
// `world` (model renderers only, casting no shadow), hidden until shown;
// null when the car draws nothing.
SceneObject* makeGhost(engine::World& world, const SceneObject& car);

// The ghost's pose `step` physics steps into drive `r`, from its path samples (the player's car); false before any.
bool ghostPoseAt(const replay::Replay& r, double step, Vector3& position, Quaternion& rotation);

}  // namespace tools
