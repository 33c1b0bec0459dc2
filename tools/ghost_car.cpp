#include "tools/ghost_car.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/SaveData.h"
#include "engine/render_components.h"
#include "engine/runtime.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "replay/replay_store.h"
#include "tools/headless_host.h"
#include "tools/replay_session.h"

namespace tools {
namespace fs = std::filesystem;

bool ghostPoseAt(const replay::Replay& r, double step, Vector3& position, Quaternion& rotation) {
    // Sample k was taken after step (k + 1) * kPathEvery.
    const double at = step / replay::kPathEvery - 1;
    if (r.path.empty() || at < 0 || r.path.front().size() < replay::kPathFloats) return false;
    const std::size_t last = r.path.size() - 1;
    const std::size_t k = std::min(static_cast<std::size_t>(at), last);
    const std::size_t next = std::min(k + 1, last);
    const float t = static_cast<float>(std::min(1.0, at - static_cast<double>(k)));
    const float* a = r.path[k].data();
    const float* b = r.path[next].data();
    position = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
    rotation = Quaternion::nlerp({a[3], a[4], a[5], a[6]}, {b[3], b[4], b[5], b[6]}, t);
    return true;
}

namespace {
// A see-through copy of what `from` draws, below `to`: the same local poses and scales, model
// renderers only. The parts not shown (other tyres, spoilers) are left out, as is anything that collides.
bool copyLooks(engine::World& world, const SceneObject& from, SceneObject& to) {
    bool drew = false;
    if (const auto* m = from.getComponent<engine::ModelRenderer>(); m && m->enabled() && !m->model.empty()) {
        auto* copy = to.addComponent<engine::ModelRenderer>();
        copy->model = m->model;
        copy->node = m->node;
        copy->material = m->material;
        copy->bodyColor = m->bodyColor;
        copy->castShadows = false;
        copy->opacity = kGhostOpacity;
        drew = true;
    }
    for (int i = 0; i < from.childCount(); ++i) {
        const SceneObject* c = from.child(i);
        if (!c->activeSelf()) continue;
        SceneObject* into = world.createObject(c->name(), &to);
        into->setLocalPosition(c->localPosition());
        into->setLocalRotation(c->localRotation());
        into->setLocalScale(c->localScale());
        if (copyLooks(world, *c, *into))
            drew = true;
        else
            into->destroy();
    }
    return drew;
}
}  // namespace

SceneObject* makeGhost(engine::World& world, const SceneObject& car) {
    SceneObject* ghost = world.createObject("Ghost");
    // Built hidden: a renderer enabled before its model is named would look for no file.
    ghost->setActive(false);
    if (copyLooks(world, car, *ghost)) return ghost;
    ghost->destroy();
    return nullptr;
}

struct GhostCar::State {
    HeadlessHost& host;
    std::string contentDir, replays;
    const DriveRecorder* recorder;
    std::function<void()> beforeFrame, afterFrame, afterStep;
    std::uint64_t loadsSeen = 0;
    std::optional<replay::Replay> raced, forced;
    SceneObject* ghost = nullptr;
    long steps = 0;

    State(HeadlessHost& h, std::string c, std::string r, const DriveRecorder* rec)
        : host(h), contentDir(std::move(c)), replays(std::move(r)), recorder(rec) {}

    // The run to race on the level about to start: a drive asked for, the level's best, or the last attempt.
    std::optional<replay::Replay> pick(int mode, int number) {
        replay::Header level;
        level.mode = mode;
        level.number = number;
        if (forced && forced->header.mode == mode && forced->header.number == number) return forced;
        std::vector<std::string> files;
        if (!replays.empty())
            if (std::string best = replay::ReplayStore(replays).bestOf(level); !best.empty()) files.push_back(best);
        if (recorder)
            for (auto it = recorder->written().rbegin(); it != recorder->written().rend(); ++it)
                if (fs::path(*it).filename().string().find(replay::levelStem(level)) != std::string::npos) {
                    files.push_back(*it);
                    break;
                }
        for (const std::string& f : files) {
            replay::Replay r;
            std::string error;
            // A run of another version of the level would drive through walls that moved.
            if (replay::readFile(f, r, error) && playableProblem(r, contentDir).empty()) return r;
        }
        return std::nullopt;
    }

    void levelLoaded() {
        ghost = nullptr;
        raced.reset();
        steps = 0;
        PrefsStore& prefs = host.prefs();
        if (prefs.getInt(kGhostCarsKey, 1) == 0 || !SaveData::instance) return;
        const int mode = prefs.getInt("Mode", 0);
        const int number = mode == 1   ? SaveData::instance->CurrentLevel + 1
                           : mode == 2 ? SaveData::instance->CurrentLevelParkour + 1
                                       : 0;
        if (number == 0) return;
        raced = pick(mode, number);
        if (!raced) return;
        engine::World& world = host.runtime().world();
        const SceneObject* car = world.find("Vehicles/Car" + std::to_string(raced->header.vehicle));
        if (!car) {
            raced.reset();
            return;
        }
        ghost = makeGhost(world, *car);
        if (!ghost) {
            raced.reset();
            return;
        }
        // Hidden until its first pose.
        host.log().info("ghost: " + raced->header.level + " raced against its run of " +
                        std::to_string(static_cast<int>(raced->header.seconds)) + " s");
    }

    // A screen switched to since the last look (at a frame's end, or between frames by a host).
    bool screenChanged() {
        engine::Runtime& rt = host.runtime();
        const std::uint64_t loads = rt.screens().loads();
        if (loads == loadsSeen) return false;
        loadsSeen = loads;
        if (rt.screens().activeSceneName() == "Gameplay")
            levelLoaded();
        else
            ghost = nullptr;
        return true;
    }

    void frame() {
        if (screenChanged() || !ghost || !raced) return;
        Vector3 p;
        Quaternion q;
        // The run's end: the ghost stays where it finished.
        const bool posed = ghostPoseAt(*raced, static_cast<double>(steps), p, q);
        if (posed) ghost->setPositionAndRotation(p, q);
        if (posed != ghost->activeSelf()) ghost->setActive(posed);
    }
};

GhostCar::GhostCar(HeadlessHost& host, std::string contentDir, std::string replays, const DriveRecorder* recorder)
    : s_(std::make_unique<State>(host, std::move(contentDir), std::move(replays), recorder)) {
    engine::Runtime& rt = host.runtime();
    State* s = s_.get();
    s->loadsSeen = rt.screens().loads();
    s->beforeFrame = rt.beforeFrame;
    s->afterFrame = rt.afterFrame;
    s->afterStep = rt.afterStep;
    rt.beforeFrame = [s] {
        if (s->beforeFrame) s->beforeFrame();
        s->screenChanged();
    };
    rt.afterStep = [s] {
        if (s->afterStep) s->afterStep();
        ++s->steps;
    };
    rt.afterFrame = [s] {
        if (s->afterFrame) s->afterFrame();
        s->frame();
    };
    // Already on a level that has not run yet (the window's --level): its ghost is set up now.
    if (rt.screens().activeSceneName() == "Gameplay") s->levelLoaded();
}

GhostCar::~GhostCar() {
    engine::Runtime& rt = s_->host.runtime();
    rt.beforeFrame = s_->beforeFrame;
    rt.afterFrame = s_->afterFrame;
    rt.afterStep = s_->afterStep;
}

void GhostCar::race(const replay::Replay& r) { s_->forced = r; }

SceneObject* GhostCar::ghost() const { return s_->ghost; }

}  // namespace tools
