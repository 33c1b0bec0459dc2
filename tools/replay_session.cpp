/*
 * Records drives on the gameplay screen and plays them back to check that they end the same.
 * DriveRecorder hangs on the runtime's frame and step hooks and collects frame lengths, driver
 * inputs, button presses and sampled car poses, then writes them out when the level is decided or
 * the screen changes. Playback restores the saved start values, loads the same level and feeds the
 * recording back through the same hooks, noting the first point where it strays. Both sides count
 * frames, steps and samples from the level's load, so a change to one side's counting must be made
 * in the other. verifyReplay runs a whole playback in a host of its own and compares the end
 * states.
 */
#include "tools/replay_session.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/Keys.h"
#include "core/SaveData.h"
#include "engine/runtime.h"
#include "gameplay/GameController.h"
#include "physics/raycast_car.h"
#include "platform/prefs_store.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "platform/vehicle_controller.h"
#include "replay/level_identity.h"
#include "replay/replay_store.h"
#include "tools/headless_host.h"

namespace tools {
namespace fs = std::filesystem;
using replay::Replay;

namespace {

// The save values a drive depends on: the wallet (refills are paid from
// it), the level chosen, the car and what is fitted to it, the fuel in its
// tank and the nitro charges, the control scheme.
std::vector<std::string> startKeys(int vehicle) {
    std::vector<std::string> keys;
    for (std::string_view k : {Keys::coins, Keys::gems, Keys::Level, Keys::LevelChase, Keys::selectedPlayer, Keys::Mode,
                               Keys::playMode, Keys::Control, Keys::nitro, Keys::FuelRes})
        keys.emplace_back(k);
    // These keys are built for one car, so only the driven car's fittings enter the replay.
    for (const std::string& k : {Keys::UnlockedPlayer(vehicle), Keys::PlayerColor(vehicle), Keys::PlayerTyres(vehicle),
                                 Keys::PlayerSpoilers(vehicle), Keys::PlayerDecals(vehicle)})
        keys.push_back(k);
    return keys;
}

std::vector<replay::StartValue> startValues(const PrefsStore& prefs, int vehicle) {
    std::vector<replay::StartValue> out;
    for (const std::string& key : startKeys(vehicle)) {
        // A key the store lacks is left out, and a playback then leaves it unwritten too.
        if (!prefs.hasKey(key)) continue;
        replay::StartValue v;
        v.key = key;
        // A value read as another kind than it was written reads as the default: two defaults tell the kind.
        if (int i = prefs.getInt(key, INT_MIN); i != INT_MIN || prefs.getInt(key, INT_MAX) != INT_MAX) {
            // A stored INT_MIN passes as well: it equals the first default, but the second read
            // returns INT_MIN where INT_MAX was offered, so the value must be there as an int.
            v.kind = replay::StartValue::Kind::Int;
            v.i = i;
        } else if (float f = prefs.getFloat(key, -1e30f); f != -1e30f || prefs.getFloat(key, 1e30f) != 1e30f) {
            v.kind = replay::StartValue::Kind::Float;
            v.f = f;
        } else {
            v.kind = replay::StartValue::Kind::Text;
            v.text = prefs.getString(key);
        }
        out.push_back(std::move(v));
    }
    return out;
}

// Null without a controller, with k outside the list, or when the entry holds no object. Callers
// have to test for it.
SceneObject* playerObject() {
    GameController* gc = GameController::instance.get();
    if (!gc || gc->k < 0 || gc->k >= static_cast<int>(gc->players.size())) return nullptr;
    return gc->players[static_cast<std::size_t>(gc->k)].get();
}

// The component may sit on the player's object itself or further down its tree; the object itself
// is tried first.
physics_impl::RaycastCar* playerCar() {
    SceneObject* o = playerObject();
    if (!o) return nullptr;
    if (auto* c = o->getComponent<physics_impl::RaycastCar>()) return c;
    return o->getComponentInChildren<physics_impl::RaycastCar>(true);
}

replay::DriverInput inputOf(const physics_impl::RaycastCar& car) {
    const physics_impl::DriverInput& in = car.lastInput();
    return {in.throttle, in.brake, in.steer, in.handbrake};
}

replay::Pose poseOf(const SceneObject& o) {
    const Vector3 p = o.position();
    const Quaternion q = o.rotation();
    return {{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}};
}

// The player's car, then every other car driving in the level, in tree order.
std::vector<SceneObject*> carsOf(engine::Runtime& rt) {
    // The order is part of the recording: header.cars, lastPoses, finalPoses and the floats of a
    // path sample are all matched by index.
    std::vector<SceneObject*> out;
    SceneObject* player = playerObject();
    if (player) out.push_back(player);
    for (VehicleController* v : rt.world().findObjectsOfType<VehicleController>()) {
        SceneObject* o = &v->gameObject();
        // Skips inactive cars, and keeps an object with several controllers from being listed
        // twice.
        if (o->activeInHierarchy() && o != player && std::find(out.begin(), out.end(), o) == out.end())
            out.push_back(o);
    }
    return out;
}

// The cars' final poses: where they stand at the outcome, or, for a drive
// left for another screen (its cars gone with it), at the last path sample.
std::vector<replay::Pose> endPoses(const std::vector<Ref<SceneObject>>& cars, const std::vector<replay::Pose>& last,
                                   replay::Outcome outcome) {
    std::vector<replay::Pose> out;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const SceneObject* c = cars[i].get();
        // Reads as three cases: a living car of a won or lost drive gives its present pose, a
        // missing car or a quit drive gives the last sample, and an index without a sample gives a
        // default pose.
        out.push_back(c && outcome != replay::Outcome::Quit ? poseOf(*c) : i < last.size() ? last[i] : replay::Pose{});
    }
    return out;
}

// Hooks of the runtime, each calling the one it replaced first (a bot or bench may hold them too).
struct Hooks {
    engine::Runtime& rt;
    std::function<void()> beforeFrame, afterFrame, beforeStep, afterStep;
    // Copies the hooks as they are before the owner chains its own on top. The destructor puts
    // these copies back, so users of the hooks must end in the reverse order they began, or one
    // restores over another's.
    explicit Hooks(engine::Runtime& r) : rt(r) {
        beforeFrame = rt.beforeFrame;
        afterFrame = rt.afterFrame;
        beforeStep = rt.beforeStep;
        afterStep = rt.afterStep;
    }
    ~Hooks() {
        rt.beforeFrame = beforeFrame;
        rt.afterFrame = afterFrame;
        rt.beforeStep = beforeStep;
        rt.afterStep = afterStep;
    }
    static std::function<void()> chain(std::function<void()> first, std::function<void()> then) {
        // Calling an empty std::function throws, so an unset hook is left out of the chain.
        if (!first) return then;
        return [first = std::move(first), then = std::move(then)] {
            first();
            then();
        };
    }
};

}  // namespace

// ------------------------------------------------------------------ recording

struct DriveRecorder::State {
    HeadlessHost& host;
    std::string contentDir, folder;
    Keep keep;
    Hooks hooks;
    // The screen load count at the last look; a different count means a screen was loaded since.
    std::uint64_t loadsSeen = 0;
    // inFrame holds from beforeFrame to afterFrame and tells presses made by the game itself from
    // those made by a host between frames.
    bool recording = false, inFrame = false;
    Replay drive;
    int coinsAtStart = 0;
    std::uint32_t stepsSincePath = 0;
    // The level's cars, known from its first frame on; a car may go before the drive ends.
    std::vector<Ref<SceneObject>> cars;
    // Their poses at the last path sample: a drive left for another screen ends there, its cars gone.
    std::vector<replay::Pose> lastPoses;
    // The player's car, known from the level's first frame on.
    Ref<physics_impl::RaycastCar> car;
    // The same, checked once a frame: nothing is destroyed before a frame's end, so the steps
    // of the next frame read it without asking its handle every step.
    physics_impl::RaycastCar* carNow = nullptr;
    // False during the level's first frame, when steps must search for the car. Once true, a null
    // carNow means the car is gone, not that it is still to be found.
    bool carKnown = false;
    DriveRecorder* owner = nullptr;
    // Button::pressed is a static hook that passes only the button, so the recorder is reached
    // through here. One recorder at a time gets the presses, the one constructed last.
    static inline State* active = nullptr;

    State(HeadlessHost& h, std::string content, std::string into, Keep k)
        : host(h), contentDir(std::move(content)), folder(std::move(into)), keep(k), hooks(h.runtime()) {}

    // A replay that cannot be kept is the log's business: the game goes on.
    void fault(const std::string& error) {
        owner->errors_.push_back(error);
        host.log().error(error);
    }

    // Runs right after the gameplay screen is loaded and before its first recorded frame, so
    // wallet, fuel and fittings are read before the drive changes them. SaveData::instance must
    // exist.
    void begin() {
        drive = Replay{};
        replay::Header& hd = drive.header;
        PrefsStore& prefs = host.prefs();
        SaveData& save = *SaveData::instance;
        hd.mode = prefs.getInt(Keys::Mode, 0);
        // Stored indices count from 0 and numbers from 1: mode 1 with CurrentLevel 2 becomes
        // number 3, "takedown 3". Any other mode is a free drive with number 0.
        hd.number = hd.mode == 1 ? save.CurrentLevel + 1 : hd.mode == 2 ? save.CurrentLevelParkour + 1 : 0;
        hd.level = hd.mode == 1   ? "takedown " + std::to_string(hd.number)
                   : hd.mode == 2 ? "chase " + std::to_string(hd.number)
                                  : "free drive";
        hd.levelFile = replay::levelFileOf(hd.mode, hd.number);
        if (!hd.levelFile.empty()) {
            std::string error;
            // An empty hash is reported at once, but the drive is still recorded; finish() then
            // drops it.
            hd.levelHash = replay::levelIdentity(contentDir, hd.levelFile, error);
            if (hd.levelHash.empty()) fault("replay of " + hd.level + " not kept: " + error);
        }
        hd.vehicle = save.finalPlayer();
        hd.vehicleName = "Car" + std::to_string(hd.vehicle);
        hd.paint = prefs.getInt(Keys::PlayerColor(hd.vehicle));
        hd.tyres = prefs.getInt(Keys::PlayerTyres(hd.vehicle));
        hd.spoiler = prefs.getInt(Keys::PlayerSpoilers(hd.vehicle));
        hd.decal = prefs.getInt(Keys::PlayerDecals(hd.vehicle));
        hd.start = startValues(prefs, hd.vehicle);
        // The time carried over towards the next physics step. A playback sets it again, so that
        // the same frame lengths split into the same steps.
        hd.stepRemainder = host.runtime().stepRemainder();
        coinsAtStart = save.Coins();
        stepsSincePath = 0;
        cars.clear();
        lastPoses.clear();
        car.reset();
        carNow = nullptr;
        carKnown = false;
        recording = true;
    }

    // Completes the header and hands the drive to the store or to a file. Recording stops first,
    // so the drive is no longer offered by current().
    void finish(replay::Outcome outcome) {
        recording = false;
        replay::Header& hd = drive.header;
        hd.outcome = outcome;
        hd.seconds = 0;
        // Summed in frame order, exactly as Playback::endState does, since the two totals are
        // compared without a tolerance.
        for (float f : drive.frames) hd.seconds += f;
        // A difference, not a balance: starting with 500 and ending with 450 gives -50.
        hd.coins = SaveData::instance ? SaveData::instance->Coins() - coinsAtStart : 0;
        hd.finalPoses = endPoses(cars, lastPoses, outcome);
        // A level file that cannot be read makes a replay nothing could check.
        if (!hd.levelFile.empty() && hd.levelHash.empty()) return;
        std::string error;
        if (keep == Keep::BestAndLast) {
            replay::ReplayStore store(folder);
            if (!store.keep(drive, owner->written_, error)) fault(error);
            return;
        }
        const std::string stem = replay::levelStem(hd);
        std::string path = (fs::path(folder) / (stem + ".replay")).string();
        // A repeated level gets a suffix: stem.replay, then stem_2.replay, then stem_3.replay.
        // Only paths this recorder has written count; the folder itself is not looked at.
        for (int n = 2; std::find(owner->written_.begin(), owner->written_.end(), path) != owner->written_.end(); ++n)
            path = (fs::path(folder) / (stem + "_" + std::to_string(n) + ".replay")).string();
        if (replay::writeFile(path, drive, error))
            owner->written_.push_back(path);
        else
            fault(error);
    }

    // The frame is stored first, then a screen change is handled, and only then is the outcome
    // asked for. The frame that decides a level is thus part of its drive.
    void afterFrame() {
        inFrame = false;
        engine::Runtime& rt = host.runtime();
        if (recording) {
            // The unscaled length is kept because this is what Playback::next hands to the host,
            // and it still runs while the game's time is stopped.
            drive.frames.push_back(rt.clock().unscaledDeltaTime());
            // The level is set up in its first frame: its cars are known from then on.
            if (drive.frames.size() == 1) {
                car = Ref<physics_impl::RaycastCar>(playerCar());
                for (SceneObject* c : carsOf(rt)) {
                    cars.emplace_back(c);
                    // Paths rather than pointers, so a playback can find the same cars in its own
                    // world.
                    drive.header.cars.push_back(c->path());
                }
                lastPoses.assign(cars.size(), replay::Pose{});
                carKnown = true;
            }
            carNow = car.get();
        }
        // A switch has already ended the old drive and may have begun a new one, so the controller
        // must not be asked for an outcome in this frame.
        if (screenChanged()) return;
        if (!recording) return;
        GameController* gc = GameController::instance.get();
        if (gc && gc->levelWon())
            finish(replay::Outcome::Completed);
        else if (gc && gc->levelLost())
            finish(replay::Outcome::Failed);
    }

    // A screen switched to since the last look: the drive before it ends, a gameplay visit begins.
    // Switches happen at a frame's end, or between frames when a host loads a screen itself.
    bool screenChanged() {
        engine::Runtime& rt = host.runtime();
        // The count is compared, not the name, so reloading "Gameplay" from "Gameplay" is noticed
        // too: the old drive ends as Quit and a new one begins.
        const std::uint64_t loads = rt.screens().loads();
        if (loads == loadsSeen) return false;
        // Updated before finish and begin, so one load is handled once, whichever hook sees it
        // first.
        loadsSeen = loads;
        if (recording) finish(replay::Outcome::Quit);
        if (rt.screens().activeSceneName() == "Gameplay" && SaveData::instance) begin();
        return true;
    }

    void beforeFrame() {
        // Catches a screen loaded between frames, so the coming frame already belongs to the new
        // drive.
        screenChanged();
        inFrame = true;
    }

    void afterStep() {
        if (!recording) return;
        physics_impl::RaycastCar* driven = carKnown ? carNow : playerCar();
        // One entry for every step, a default input when there is no car, so that the entry's
        // index stays equal to the playback's step counter.
        drive.steps.push_back(driven ? inputOf(*driven) : replay::DriverInput{});
        // With a kPathEvery of 10, samples would be taken after steps 10, 20, 30 and so on.
        if (++stepsSincePath < replay::kPathEvery) return;
        stepsSincePath = 0;
        std::vector<float> sample;
        sample.reserve(cars.size() * replay::kPathFloats);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const SceneObject* c = cars[i].get();
            const replay::Pose p = c ? poseOf(*c) : replay::Pose{};
            lastPoses[i] = p;
            // Car i starts at float i * kPathFloats, position before rotation; Playback::afterStep
            // reads the sample by the same layout.
            sample.insert(sample.end(), std::begin(p.position), std::end(p.position));
            sample.insert(sample.end(), std::begin(p.rotation), std::end(p.rotation));
        }
        drive.path.push_back(std::move(sample));
    }

    static void pressed(Button& b) {
        State* s = active;
        // A press from the game's own code during a frame happens again by itself in a playback.
        if (!s || !s->recording || s->inFrame) return;
        // The number of finished frames is the index of the next one: a press after five frames is
        // stored as 5 and clicked just before the sixth frame is played.
        s->drive.presses.push_back({static_cast<std::uint32_t>(s->drive.frames.size()), b.gameObject().path()});
    }
};

DriveRecorder::DriveRecorder(HeadlessHost& host, std::string contentDir, std::string folder, Keep keep)
    : s_(std::make_unique<State>(host, std::move(contentDir), std::move(folder), keep)) {
    s_->owner = this;
    engine::Runtime& rt = host.runtime();
    // Takes the screen already showing as seen, so the first frame does not count it as a switch.
    s_->loadsSeen = rt.screens().loads();
    State* s = s_.get();
    // The lambdas hold the State's address, which stays put behind the unique_ptr. They are gone
    // before it is, since destroying its Hooks restores the earlier functions.
    rt.beforeFrame = Hooks::chain(s->hooks.beforeFrame, [s] { s->beforeFrame(); });
    rt.afterFrame = Hooks::chain(s->hooks.afterFrame, [s] { s->afterFrame(); });
    rt.afterStep = Hooks::chain(s->hooks.afterStep, [s] { s->afterStep(); });
    State::active = s;
    Button::pressed = &State::pressed;
    // Already on the gameplay screen: this visit is recorded from here.
    if (rt.screens().activeSceneName() == "Gameplay" && SaveData::instance) s->begin();
}

// Clears the button hook only if it still belongs to this recorder, as a newer one may have taken
// it over. A drive still under way is not written.
DriveRecorder::~DriveRecorder() {
    if (State::active == s_.get()) {
        State::active = nullptr;
        Button::pressed = nullptr;
    }
}

// Points into the live recording: it grows with each frame, is refilled when the next drive begins
// and ends with the recorder.
const replay::Replay* DriveRecorder::current() const { return s_->recording ? &s_->drive : nullptr; }

// ------------------------------------------------------------------ playback

struct Playback::State {
    HeadlessHost& host;
    // A reference, so the replay must outlive the playback.
    const Replay& r;
    // Empty until start() has passed its checks; a failed start leaves the runtime's hooks as they
    // were.
    std::optional<Hooks> hooks;
    // Positions in the recording's four lists, each moved on by its own event.
    std::size_t frame = 0, step = 0, pathSample = 0, press = 0;
    std::uint32_t stepsSincePath = 0;
    std::vector<Ref<SceneObject>> cars;
    std::vector<replay::Pose> lastPoses;
    // Keeps the first deviation only, as later ones mostly follow from it. Empty while the
    // playback is on course.
    std::string strayed;
    int coinsAtStart = 0;
    bool started = false;

    State(HeadlessHost& h, const Replay& rep) : host(h), r(rep) {}

    void beforeFrame() {
        // Several presses can share a frame and are clicked in recorded order. A button that is
        // missing or inactive is noted, and the playback goes on.
        for (; press < r.presses.size() && r.presses[press].frame <= frame; ++press) {
            SceneObject* o = host.runtime().world().find(r.presses[press].path);
            Button* b = o && o->activeInHierarchy() ? o->getComponent<Button>() : nullptr;
            if (b)
                b->click();
            else if (strayed.empty())
                strayed = "frame " + std::to_string(frame) + ": the button " + r.presses[press].path +
                          " pressed in the drive is not there";
        }
    }
    void beforeStep() {
        // Past the last recorded step nothing is fed in.
        if (step >= r.steps.size()) return;
        const replay::DriverInput& in = r.steps[step];
        // Set before the step runs so that this step drives with it; the index moves on in
        // afterStep.
        if (physics_impl::RaycastCar* car = playerCar())
            car->replayInputs({in.throttle, in.brake, in.steer, in.handbrake});
    }
    void afterStep() {
        ++step;
        // Counts as the recorder does, so sample n here is taken after the same step as r.path[n].
        if (++stepsSincePath < replay::kPathEvery) return;
        stepsSincePath = 0;
        if (pathSample >= r.path.size()) return;
        const std::vector<float>& want = r.path[pathSample++];
        // Goes on after the drive has strayed, because endState still needs the last poses of a
        // drive that was quit.
        for (std::size_t c = 0; c < cars.size(); ++c)
            if (const SceneObject* o = cars[c].get()) lastPoses[c] = poseOf(*o);
        if (!strayed.empty()) return;
        // The bound stops at the last car the sample holds in full.
        for (std::size_t c = 0; c < cars.size() && (c + 1) * replay::kPathFloats <= want.size(); ++c) {
            const float* p = lastPoses[c].position;
            const float* at = &want[c * replay::kPathFloats];
            const float dx = p[0] - at[0], dy = p[1] - at[1], dz = p[2] - at[2];
            // Any difference at all counts, with no tolerance: a playback is meant to repeat the
            // drive exactly. Only positions are compared here, not rotations.
            if (dx == 0 && dy == 0 && dz == 0) continue;
            char line[256];
            // A step is 0.02 s long, so step 150 is shown as 3.00 s.
            std::snprintf(line, sizeof line, "step %zu (%.2f s): %s was %.6f m from its recorded path", step,
                          static_cast<double>(step) * 0.02, r.header.cars[c].c_str(),
                          std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)));
            strayed = line;
            return;
        }
    }
};

Playback::Playback(HeadlessHost& host, const Replay& r) : s_(std::make_unique<State>(host, r)) {}
Playback::~Playback() = default;

bool Playback::start(std::string& error) {
    HeadlessHost& host = s_->host;
    const Replay& r = s_->r;
    if (!host.launched() && !host.launch()) {
        error = "the first screen cannot be loaded";
        return false;
    }
    // One frame of the first screen, so that the objects it makes exist before the save values and
    // SaveData are touched.
    host.frame();
    PrefsStore& prefs = host.prefs();
    // Written before the gameplay screen is loaded, so the level starts from the drive's values
    // and not from the host's own.
    for (const auto& v : r.header.start) {
        if (v.kind == replay::StartValue::Kind::Int) prefs.setInt(v.key, v.i);
        if (v.kind == replay::StartValue::Kind::Float) prefs.setFloat(v.key, v.f);
        if (v.kind == replay::StartValue::Kind::Text) prefs.setString(v.key, v.text);
    }
    prefs.setInt(Keys::Mode, r.header.mode);
    // Back from number to index: "takedown 3" sets CurrentLevel to 2. A free drive leaves both
    // indices alone.
    if (r.header.mode == 1) SaveData::instance->CurrentLevel = r.header.number - 1;
    if (r.header.mode == 2) SaveData::instance->CurrentLevelParkour = r.header.number - 1;
    if (!host.load("Gameplay")) {
        error = "the gameplay screen cannot be loaded";
        return false;
    }
    GameController* gc = GameController::instance.get();
    const int count = !gc ? 0 : static_cast<int>(r.header.mode == 2 ? gc->ParkourLevels.size() : gc->levels.size());
    if ((r.header.mode == 1 || r.header.mode == 2) && r.header.number > count) {
        error = "the game has no " + r.header.level + " any more";
        return false;
    }
    // The vehicle number is an index into players, so it has to be in range and its entry must
    // hold an object.
    if (!gc || r.header.vehicle < 0 || r.header.vehicle >= static_cast<int>(gc->players.size()) ||
        !gc->players[static_cast<std::size_t>(r.header.vehicle)].get()) {
        error = "it was driven with vehicle " + std::to_string(r.header.vehicle) + " (" + r.header.vehicleName +
                "), which the game no longer has";
        return false;
    }
    // Read after the load, at the same point as the recorder's coinsAtStart, so both differences
    // cover the same stretch.
    s_->coinsAtStart = SaveData::instance->Coins();
    engine::Runtime& rt = host.runtime();
    // Has to come before the first recorded frame, or steps could fall into other frames than they
    // did in the drive.
    rt.setStepRemainder(r.header.stepRemainder);
    s_->hooks.emplace(rt);
    State* s = s_.get();
    rt.beforeFrame = Hooks::chain(s->hooks->beforeFrame, [s] { s->beforeFrame(); });
    rt.beforeStep = Hooks::chain(s->hooks->beforeStep, [s] { s->beforeStep(); });
    rt.afterStep = Hooks::chain(s->hooks->afterStep, [s] { s->afterStep(); });
    s_->started = true;
    return true;
}

// Plays one recorded frame. False when none is left, and also before a successful start().
bool Playback::next() {
    State& s = *s_;
    if (!s.started || s.frame >= s.r.frames.size()) return false;
    s.host.frame(s.r.frames[s.frame]);
    // Raised after the frame, so the hooks running inside it see its index from 0.
    ++s.frame;
    if (s.frame == 1) {
        // The same cars as the drive, by their paths.
        std::size_t found = 0;
        for (const std::string& path : s.r.header.cars) {
            // A car that is not found still takes its place as an empty handle, which keeps the
            // indices in line with header.cars.
            s.cars.emplace_back(s.host.runtime().world().find(path));
            found += s.cars.back().get() != nullptr;
        }
        s.lastPoses.assign(s.cars.size(), replay::Pose{});
        if (found != s.r.header.cars.size() && s.strayed.empty())
            s.strayed = "frame 1: the level has " + std::to_string(found) + " of the drive's " +
                        std::to_string(s.r.header.cars.size()) + " cars";
    }
    return true;
}

bool Playback::done() const { return s_->frame >= s_->r.frames.size(); }
std::size_t Playback::frame() const { return s_->frame; }
std::size_t Playback::steps() const { return s_->step; }
const std::string& Playback::strayed() const { return s_->strayed; }

replay::Header Playback::endState() const {
    // Begins as a copy of the recorded header; only outcome, seconds, coins and final poses are
    // replaced by what the playback reached, so comparing other fields would prove nothing.
    replay::Header h = s_->r.header;
    GameController* gc = GameController::instance.get();
    h.outcome = gc && gc->levelWon()    ? replay::Outcome::Completed
                : gc && gc->levelLost() ? replay::Outcome::Failed
                                        : replay::Outcome::Quit;
    h.seconds = 0;
    // Covers the frames played so far, so it can be asked before the end as well.
    for (std::size_t i = 0; i < s_->frame; ++i) h.seconds += s_->r.frames[i];
    h.coins = SaveData::instance ? SaveData::instance->Coins() - s_->coinsAtStart : 0;
    h.finalPoses = endPoses(s_->cars, s_->lastPoses, h.outcome);
    return h;
}

// Returns an empty text when the drive can be played. A drive without a level file has nothing to
// compare and passes.
std::string playableProblem(const Replay& r, const std::string& contentDir) {
    if (r.header.levelFile.empty()) return {};
    std::string error;
    const std::string now = replay::levelIdentity(contentDir, r.header.levelFile, error);
    if (now.empty()) return "it was driven on " + r.header.level + ", which cannot be read: " + error;
    if (now != r.header.levelHash)
        return "it was recorded on an earlier version of " + r.header.level + " (" + r.header.levelFile +
               " has changed since)";
    return {};
}

// `loaded` stays false with `error` set when the drive could not be started; otherwise `matched`
// tells the result and `report` explains a mismatch.
PlaybackResult verifyReplay(const Replay& r, const std::string& contentDir) {
    PlaybackResult out;
    out.error = playableProblem(r, contentDir);
    if (!out.error.empty()) return out;
    HostOptions o;
    o.contentDirs = {contentDir};
    o.console = HostOptions::Console::Quiet;
    HeadlessHost host(std::move(o));
    // Declared after the host and so destroyed before it, while the runtime whose hooks it
    // restores still exists.
    Playback play(host, r);
    if (!play.start(out.error)) return out;
    out.loaded = true;
    while (play.next()) {
    }
    out.played.header = play.endState();
    const replay::Header& want = r.header;
    const replay::Header& got = out.played.header;
    std::string diff;
    if (got.outcome != want.outcome)
        diff += "outcome " + std::string(replay::outcomeName(got.outcome)) + ", recorded " +
                std::string(replay::outcomeName(want.outcome)) + "\n";
    if (got.coins != want.coins)
        diff += "coins " + std::to_string(got.coins) + ", recorded " + std::to_string(want.coins) + "\n";
    // Both totals are sums of the replay's own frame lengths, so a difference means the header
    // disagrees with its frames.
    if (got.seconds != want.seconds) diff += "time differs\n";
    for (std::size_t i = 0; i < want.finalPoses.size(); ++i) {
        if (i >= got.finalPoses.size()) {
            diff += want.cars[i] + " is missing\n";
            continue;
        }
        if (got.finalPoses[i] == want.finalPoses[i]) continue;
        const auto& a = got.finalPoses[i].position;
        const auto& b = want.finalPoses[i].position;
        char line[256];
        std::snprintf(line, sizeof line, "%s ended %.6f m from its recorded pose\n", want.cars[i].c_str(),
                      std::sqrt(static_cast<double>((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                                    (a[2] - b[2]) * (a[2] - b[2]))));
        diff += line;
    }
    // A car can leave its path and still end in the right place, so the end state alone is not
    // enough.
    out.matched = diff.empty() && play.strayed().empty();
    // The first deviation leads the report, since the differences at the end usually follow from
    // it.
    if (!out.matched) out.report = (play.strayed().empty() ? "" : "first: " + play.strayed() + "\n") + diff;
    return out;
}

}  // namespace tools
