/*
 * Runs scenario scripts against a headless host and turns each script line into an action or a
 * check. runScripts takes the paths one after another, runScriptFile turns away what holds no
 * command, and runScript builds a Session that owns the host for that one script. Session::execute
 * looks up the first word in its own table and then among the registered commands, and the
 * handler's Outcome tells whether the script goes on. Failed expectations add up, while a command
 * that could not do its work ends the script, so later lines do not act on a wrong state.
 * Process-wide state is reset when a session sets up and when it ends, so sessions must follow one
 * another and not overlap.
 */
#include "tools/runner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "engine/input_state.h"
#include "engine/ui_layout.h"
#include "platform/component.h"
#include "platform/local_clock.h"
#include "platform/prefs_store.h"
#include "platform/process_state.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "services/ad_simulation.h"
#include "tools/ads_extension.h"
#include "tools/field_values.h"
#include "tools/headless_host.h"
#include "tools/script_commands.h"
#include "tools/script_pointer.h"
#include "tools/state_paths.h"
#include "tools/store_listing.h"
#include "tools/temp_dir.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// The game time of one frame as `frames` and `wait-for` step it, so `frames 60` is about one
// second. `wait` hands its whole span to the host instead.
constexpr float kFrame = 1.0f / 60.0f;
// The longest span one `wait`, `frames` or `wait-for` runs: eight days of game
// time is more than any calendar or timer of the game needs, and a mistyped
// span beyond it would keep a run busy for hours.
constexpr double kLongestSpan = 8 * 24 * 3600.0;
// The fastest game time a script may ask for.
constexpr double kMostTimescale = 100;
// Written out by hand, so it has to change together with kLongestSpan: 8 * 24 * 3600 = 691200.
const char* const kLongestSpanText = "eight days of game time (691200 s)";

// How a command ended: done, failed but the script goes on (an expectation), or failed and the script stops.
enum class Outcome { Done, Failed, Stop };

// The kind of value stored under a key, found through reads with two
// different defaults: a store returns the default for a key of another kind.
enum class StoredKind { Absent, Int, Float, Text };
StoredKind storedKind(const PrefsStore& p, std::string_view key) {
    if (!p.hasKey(key)) return StoredKind::Absent;
    // A stored int 7 reads as 7 both times. A key of another kind reads as 1 and then as 2, which
    // differ, and the next test takes over.
    if (p.getInt(key, 1) == p.getInt(key, 2)) return StoredKind::Int;
    if (p.getFloat(key, 1.0f) == p.getFloat(key, 2.0f)) return StoredKind::Float;
    // Text is what remains, not something tested for: a further kind in the store would need a
    // test of its own above this line.
    return StoredKind::Text;
}

// The JSON form escapes quotes and line breaks, so a value with a newline in it still takes one
// line of a message.
std::string quote(const std::string& s) { return nlohmann::ordered_json(s).dump(); }

// The value in the form a script would write it: the int 5 gives 5 and the text 5 gives "5" in
// quotes, so a message shows a mix-up of kinds.
std::string storedText(const PrefsStore& p, std::string_view key) {
    switch (storedKind(p, key)) {
        case StoredKind::Absent:
            return "absent";
        case StoredKind::Int:
            return std::to_string(p.getInt(key));
        case StoredKind::Float:
            return nlohmann::ordered_json(tidyFloat(p.getFloat(key))).dump();
        case StoredKind::Text:
            return quote(p.getString(key));
    }
    // Each kind returns above. This line is for the compiler, which may not assume that an enum
    // holds only its named values.
    return "?";
}

// Rebuilt from the parsed words, not copied from the script: one space between words, and a quoted
// word gets its quotes back, so a message shows how the line was read.
std::string lineText(const ScriptLine& l) {
    std::string out;
    for (auto& w : l.words) out += (out.empty() ? "" : " ") + (w.quoted ? quote(w.text) : w.text);
    return out;
}

// One script's run: its host, its save folder and its count of failures. options_ and out_ are
// references and line_ points into the vector given to run, so all three must stay alive while the
// script runs.
class Session {
public:
    // The host is built here and not at `launch`, so the handlers use host_ without testing it for
    // null.
    Session(std::string name, std::string baseDir, const RunOptions& options, std::ostream& out)
        : name_(std::move(name)),
          baseDir_(std::move(baseDir)),
          options_(options),
          out_(out),
          contentDirs_(options.contentDirs) {
        freshInstall();
    }
    ~Session() {
        // The host goes first, while the process-wide state it may still use is intact. The reset
        // then leaves nothing of this script to the next session.
        host_.reset();
        ProcessState::resetAll();
    }

    ScriptOutcome run(const std::vector<ScriptLine>& lines) {
        // A line the parser could not read fails when the run reaches it, so the commands before
        // it have already acted. A Failed line is counted and the loop goes on; Stop alone leaves
        // it.
        for (const ScriptLine& l : lines) {
            line_ = &l;
            Outcome o = l.error.empty() ? execute(l) : fail(l.error, true);
            if (o == Outcome::Stop) {
                out_ << "    (the script stops here)\n";
                break;
            }
        }
        return {failures_};
    }

private:
    using Words = std::vector<Word>;
    using Handler = Outcome (Session::*)(const Words&);

    // ------------------------------------------------------------ reporting

    Outcome fail(const std::string& message, bool stop) {
        // A command's failure is counted here and nowhere else, so a handler returns this result
        // once per failure. line_ must be set, which run does before each line; set-up also runs
        // from the constructor, before there is a line, and so writes to out_ directly.
        ++failures_;
        out_ << name_ << ":" << line_->number << ": " << lineText(*line_) << ": " << message << "\n";
        return stop ? Outcome::Stop : Outcome::Failed;
    }
    Outcome stop(const std::string& message) { return fail(message, true); }
    // By default the script goes on after a mismatch, so one run can show several. `wait-for`
    // passes true, because the lines after it count on the state it waited for.
    Outcome mismatch(const std::string& expected, const std::string& observed, bool stopHere = false) {
        return fail("expected " + expected + ", observed " + observed, stopHere);
    }
    // A line written wrongly stops the script even under `expect`: what it was meant to check was
    // not checked.
    Outcome usage(const char* form) { return stop(std::string("usage: ") + form); }
    // A registered expectation that could not be read stops the script, as a bad line of the runner's own does.
    static bool malformed(const std::string& failure) { return failure.rfind("usage:", 0) == 0; }

    // ------------------------------------------------------------ set-up

    void freshInstall() {
        // Torn down from the user to the used. The host goes before the temporary folder its store
        // was opened in, and process-wide state is cleared once no host of this session is left to
        // use it.
        pointer_.reset();
        host_.reset();
        storeDir_.reset();
        ProcessState::resetAll();
        HostOptions ho;
        ho.console = options_.verbose ? HostOptions::Console::All : HostOptions::Console::Quiet;
        // Without an openStore in the options, the host options keep their default store and no
        // folder is made.
        if (options_.openStore) {
            // A given data folder is opened at every set-up and for every script of the run, and
            // nothing here empties it. Without one, each set-up gets a new temporary folder.
            std::string dir = options_.dataDir;
            if (dir.empty()) {
                storeDir_ = std::make_unique<TempDir>("throttle-run");
                dir = storeDir_->path();
            }
            // Both are captured by value, because the host may call the function after this
            // method's locals are gone.
            auto open = options_.openStore;
            ho.openStore = [open, dir](DebugLog& log) { return open(dir, log); };
        }
        host_ = std::make_unique<HeadlessHost>(std::move(ho));
        for (auto& d : contentDirs_) host_->addContent(d);
        // Said once a script: a broken screen file is not registered, and a script that needs it fails on that.
        if (!contentReported_)
            for (const std::string& e : host_->contentErrors()) out_ << name_ << ": bad screen data: " << e << "\n";
        contentReported_ = true;
    }

    // Asked for on each use and not kept in a member, since freshInstall replaces the host and a
    // stored reference would dangle.
    Scene& scene() { return host_->runtime().world(); }

    std::string resolvePath(const std::string& p) const {
        // Relative paths start at the script's folder: with baseDir_ `tests/run`, `../levels`
        // becomes `tests/levels`. The `..` is removed as text, without looking at the disk. With
        // an empty baseDir_ the path stays relative to the working directory.
        fs::path path(p);
        return path.is_absolute() || baseDir_.empty() ? p : (fs::path(baseDir_) / path).lexically_normal().string();
    }

    // Searches the whole log from its end, so it is meant to be called right after the step that
    // failed, before another error can be logged.
    std::string lastError() const {
        auto& lines = host_->log().lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->level == services_impl::Log::Level::Error) return it->text;
        return "see the log";
    }

    // ------------------------------------------------------------ dispatch

    Outcome execute(const ScriptLine& l) {
        // Built on the first call and shared by later sessions, which works because it holds
        // pointers to members and no session's data. A new command needs an entry here and a
        // method of the Handler shape.
        static const std::map<std::string, Handler, std::less<>> table = {
            {"fresh", &Session::cmdFresh},       {"launch", &Session::cmdLaunch},
            {"relaunch", &Session::cmdRelaunch}, {"load", &Session::cmdLoad},
            {"content", &Session::cmdContent},   {"wait", &Session::cmdWait},
            {"frames", &Session::cmdFrames},     {"wait-for", &Session::cmdWaitFor},
            {"tap", &Session::cmdTap},           {"call", &Session::cmdCall},
            {"set", &Session::cmdSet},           {"key", &Session::cmdKey},
            {"pause", &Session::cmdPause},       {"resume", &Session::cmdResume},
            {"prefs", &Session::cmdPrefs},       {"clock", &Session::cmdClock},
            {"expect", &Session::cmdExpect},     {"dump", &Session::cmdDump},
            {"pointer", &Session::cmdPointer},   {"timescale", &Session::cmdTimescale},
        };
        // Taking the front needs a line with at least one word.
        const Word& head = l.words.front();
        Words args(l.words.begin() + 1, l.words.end());
        // A quoted first word is a text and not a command: "tap" in quotes ends at the unknown
        // command message below.
        if (!head.quoted) {
            if (auto it = table.find(head.text); it != table.end()) return (this->*(it->second))(args);
            if (const ScriptCommand* ext = findScriptCommand(head.text)) {
                std::string failure;
                if (ext->handler(*host_, args, failure)) return Outcome::Done;
                // A registered command that fails stops the script. A registered expectation lets
                // it go on, unless its message begins with `usage:`.
                return fail(failure.empty() ? "failed" : failure, !ext->expectation || malformed(failure));
            }
            // Reached when no registered command has taken these names, so registering one is
            // enough to replace the message.
            if (head.text == "ads" || head.text == "net") return stop("not available yet");
        }
        return stop("unknown command \"" + head.text + "\"");
    }

    // ------------------------------------------------------------ app life

    Outcome cmdFresh(const Words& a) {
        if (!a.empty()) return usage("fresh");
        freshInstall();
        return Outcome::Done;
    }

    Outcome cmdLaunch(const Words& a) {
        if (!a.empty()) return usage("launch");
        // Refused rather than ignored: a second launch would otherwise leave the marks and screens
        // of the first run in place under a script that expects new ones.
        if (host_->launched()) return stop("the app is already running (use relaunch)");
        if (!host_->launch()) return stop("the first screen did not load: " + lastError());
        return Outcome::Done;
    }

    Outcome cmdRelaunch(const Words& a) {
        if (!a.empty()) return usage("relaunch");
        if (!host_->launched()) return stop("the app is not running (use launch)");
        // Reset before the relaunch, so the pointer does not carry state from the old run into the
        // new one.
        pointer_.reset();
        if (!host_->relaunch()) return stop("the first screen did not load: " + lastError());
        return Outcome::Done;
    }

    Outcome cmdLoad(const Words& a) {
        if (a.size() != 1) return usage("load SCREEN");
        // Asked before loading, so a misspelt name gets a message of its own instead of the latest
        // error in the log.
        if (!host_->runtime().screens().hasScreen(a[0].text))
            return stop("no screen is registered under the name " + quote(a[0].text));
        if (!host_->load(a[0].text)) return stop("the screen did not load: " + lastError());
        return Outcome::Done;
    }

    Outcome cmdContent(const Words& a) {
        if (a.size() != 1) return usage("content DIR");
        std::string dir = resolvePath(a[0].text);
        if (!fs::is_directory(dir)) return stop("no folder " + quote(dir));
        // The count taken before tells this folder's errors from older ones: with 2 before and 3
        // after, errors[2] is the first new one.
        std::size_t before = host_->contentErrors().size();
        host_->addContent(dir);
        // Remembered so that a later `fresh` registers the folder with the new host too, after
        // those from the options.
        contentDirs_.push_back(dir);
        auto& errors = host_->contentErrors();
        if (errors.size() > before) return stop("bad screen data: " + errors[before]);
        return Outcome::Done;
    }

    // ------------------------------------------------------------ time

    static std::optional<double> seconds(const Word& w) {
        // An unreadable number and a negative one both give nullopt, which the callers turn into
        // their usage line. Zero is a valid span.
        auto v = scriptNumber(w);
        if (!v || *v < 0) return std::nullopt;
        return v;
    }

    Outcome tooLong(double spanSeconds) {
        return stop("a span of " + tidyNumber(spanSeconds) + " s is longer than " + kLongestSpanText);
    }
    static std::string tidyNumber(double v) {
        // Whole values are printed without a fraction: 691201.0 gives 691201, where JSON would add
        // `.0`. Below 1e15 a double holds whole numbers exactly and the cast cannot overflow.
        if (v == std::floor(v) && v < 1e15) return std::to_string(static_cast<long long>(v));
        return nlohmann::ordered_json(v).dump();
    }

    Outcome cmdWait(const Words& a) {
        // The count of words is tested first, so a[0] is not touched when the command came without
        // arguments.
        auto s = a.size() == 1 ? seconds(a[0]) : std::nullopt;
        if (!s) return usage("wait SECONDS");
        if (*s > kLongestSpan) return tooLong(*s);
        host_->run(static_cast<float>(*s));
        return Outcome::Done;
    }

    Outcome cmdFrames(const Words& a) {
        auto n = a.size() == 1 ? scriptInt(a[0]) : std::nullopt;
        if (!n || *n < 0) return usage("frames N");
        // Multiplied as double, since a float product would be rounded for large N. The limit lies
        // near 41.47 million frames.
        if (*n * static_cast<double>(kFrame) > kLongestSpan) return tooLong(*n * static_cast<double>(kFrame));
        for (int i = 0; i < *n; ++i) host_->frame(kFrame);
        return Outcome::Done;
    }

    // What a wait-for waits for; `observed` says what there is instead.
    bool holds(const std::string& what, const std::string& target, std::string& observed) {
        if (what == "screen") {
            observed = host_->runtime().screens().activeSceneName();
            if (observed.empty()) observed = "(no screen)";
            // Compares the name itself and not `observed`, which may have been replaced by the
            // words for no screen.
            return host_->runtime().screens().activeSceneName() == target;
        }
        std::string why;
        SceneObject* o = resolveObject(scene(), target, why);
        // An object that cannot be found is neither active nor hidden, so `hidden` fails on a
        // misspelt path instead of passing. `expect absent` is the check for an object that is
        // gone.
        if (!o) {
            observed = why;
            return false;
        }
        bool active = o->activeInHierarchy();
        observed = active ? "active" : "hidden";
        return what == "active" ? active : !active;
    }

    Outcome cmdWaitFor(const Words& a) {
        auto s = a.size() == 3 ? seconds(a[2]) : std::nullopt;
        if (!s || (a[0].text != "screen" && a[0].text != "active" && a[0].text != "hidden"))
            return usage("wait-for screen NAME SECONDS | wait-for active|hidden PATH SECONDS");
        if (*s > kLongestSpan) return tooLong(*s);
        // Rounds up to whole frames: 0.5 s gives 30, 0.51 s gives 30.6 and so 31, and 0 s gives 0.
        // Taking off 1e-9 keeps a product that lands a hair above a whole number from costing one
        // frame more.
        long long limit = static_cast<long long>(std::ceil(*s * 60.0 - 1e-9));
        std::string observed;
        // The state is tested before the first frame and again after the last: a limit of 30 means
        // up to 31 tests and 30 frames. With 0 seconds the present state is tested once and no
        // frame runs.
        for (long long i = 0;; ++i) {
            if (holds(a[0].text, a[1].text, observed)) return Outcome::Done;
            if (i >= limit) break;
            host_->frame(kFrame);
        }
        std::string expected = a[0].text == "screen" ? "screen " + a[1].text : a[1].text + " " + a[0].text;
        return mismatch(expected + " within " + a[2].text + " s", observed, true);
    }

    // ------------------------------------------------------------ input

    Outcome cmdTap(const Words& a) {
        // The checks run from the object outwards, so the message names the first thing that
        // stands in the way of a press. No frame is run here, so what the button starts over time
        // needs a `wait` or `frames` after it.
        if (a.size() != 1) return usage("tap PATH");
        std::string why;
        SceneObject* o = resolveObject(scene(), a[0].text, why);
        if (!o) return stop(why);
        if (!o->activeInHierarchy()) return stop(o->path() + " is hidden");
        // A label or icon inside a button presses that button, as a pointer on it would.
        Button* b = nullptr;
        for (SceneObject* at = o; at && !b; at = at->parent()) b = at->getComponent<Button>();
        if (!b) return stop(o->path() + " has no Button");
        if (!b->enabled()) return stop("the Button of " + o->path() + " is disabled");
        if (!b->interactable) return stop(o->path() + " is not interactable");
        engine::UiLayout ui;
        auto& world = host_->runtime().world();
        // A cover has to be ruled out before the press: the press acts first and its result is
        // compared afterwards, so another button could already have been clicked by the time it is
        // reported.
        if (const SceneObject* top = ui.coveredBy(world, *o)) return stop(o->path() + " is covered by " + top->path());
        // The point is the centre of the object the path names, which may be a label within the
        // button. The test below therefore asks for a click and also for the very button found
        // above.
        engine::UiHit hit = ui.press(world, ui.centreOf(*o));
        if (!hit.clicked || hit.button != b)
            return stop("a press at the centre of " + o->path() + " reaches no button (does it have an Image?)");
        return Outcome::Done;
    }

    Outcome cmdKey(const Words& a) {
        if (a.size() != 2 || (a[0].text != "down" && a[0].text != "up")) return usage("key down|up NAME");
        // The system back key of the platform is the desktop's Escape.
        std::string key = a[1].text == "Back" ? "Escape" : a[1].text;
        // A misspelt key would be held and read by nothing: the script would pass doing nothing.
        bool known = false;
        // Every name is compared and a match is kept in `known`, so the result does not depend on
        // the order of the list.
        for (std::string_view k : engine::keyNames()) known = known || k == key;
        if (!known) {
            std::string names = "Back";
            for (std::string_view k : engine::keyNames()) names += " " + std::string(k);
            return stop("no key is named " + quote(a[1].text) + " (keys: " + names + ")");
        }
        // Changes the key's state and runs no frame. Down and up are separate commands, so the
        // frames between them are how long the key is held.
        host_->runtime().input().setKey(key, a[0].text == "down");
        return Outcome::Done;
    }

    Outcome cmdPointer(const Words& a) {
        std::string failure;
        // pointer_ is a member, so its state lasts from one script line to the next until `fresh`
        // or `relaunch` resets it. A failure here stops the script.
        if (!pointer_.command(*host_, a, failure)) return stop(failure);
        return Outcome::Done;
    }

    Outcome cmdTimescale(const Words& a) {
        // The range below is written as a negated `inside 0 to 100`, not as two tests for being
        // outside, so a NaN is refused too: it fails both comparisons.
        auto v = a.size() == 1 ? scriptNumber(a[0]) : std::nullopt;
        if (!v) return usage("timescale S");
        // Beyond a hundred a physics step would cover two seconds of a frame: no rule of the game runs that fast.
        if (!(*v >= 0 && *v <= kMostTimescale))
            return stop("a time scale runs from 0 to " + tidyNumber(kMostTimescale) + ", not " + a[0].text);
        if (!host_->launched()) return stop("the app is not running (launch it first)");
        host_->runtime().clock().setTimeScale(static_cast<float>(*v));
        return Outcome::Done;
    }

    Outcome cmdPause(const Words& a) {
        if (!a.empty()) return usage("pause");
        // A second `pause` in a row is an error, as is a `resume` without one, so a script that
        // has lost track of the app's state stops here.
        if (host_->paused()) return stop("the app is already in the background");
        host_->pause(true);
        return Outcome::Done;
    }

    Outcome cmdResume(const Words& a) {
        if (!a.empty()) return usage("resume");
        if (!host_->paused()) return stop("the app is not in the background");
        host_->pause(false);
        return Outcome::Done;
    }

    // ------------------------------------------------------------ components

    // "TYPE.METHOD": false with `error` set unless it names a live component and one of its declared methods.
    bool splitCall(const std::string& path, Component*& c, const MethodInfo*& m, std::string& error) {
        // The last dot divides the two, so a type may itself contain dots: `A.B.Go` gives `A.B`
        // and `Go`.
        auto dot = path.rfind('.');
        // Refuses `Go`, `.Go` and `A.`, so neither part cut out below is empty.
        if (dot == std::string::npos || dot == 0 || dot + 1 == path.size()) {
            error = quote(path) + " is not TYPE.METHOD";
            return false;
        }
        c = findLiveComponent(scene(), std::string_view(path).substr(0, dot), error);
        if (!c) return false;
        const ClassInfo* info = ClassRegistry::instance().of(*c);
        // Without class info m stays null, and the message below then leaves out the list of
        // methods.
        m = info ? info->findMethod(std::string_view(path).substr(dot + 1)) : nullptr;
        if (!m) {
            error = path.substr(0, dot) + " has no bound method " + quote(path.substr(dot + 1));
            if (info) {
                error += " (methods:";
                // Walks up through the base classes, so the list shows inherited methods as well.
                for (const ClassInfo* k = info; k; k = k->base())
                    for (auto& mm : k->methods) error += " " + mm.name;
                error += ")";
            }
            return false;
        }
        return true;
    }

    Outcome cmdCall(const Words& a) {
        if (a.empty() || a.size() > 2) return usage("call TYPE.METHOD [ARG]");
        Component* c = nullptr;
        const MethodInfo* m = nullptr;
        std::string error;
        if (!splitCall(a[0].text, c, m, error)) return stop(error);
        CallArg arg;
        // A task is treated as taking no argument, whatever argument kind it declares.
        ArgKind want = m->isTask ? ArgKind::None : m->arg;
        // One word means no argument and two mean one, so the two sides must agree. A method that
        // takes an Int, called without one, gives false against true and stops.
        if ((want == ArgKind::None) != (a.size() == 1))
            return stop(want == ArgKind::None ? "the method takes no argument"
                                              : std::string("the method takes an argument: ") + argKindName(want));
        if (a.size() == 2) {
            const Word& w = a[1];
            switch (want) {
                case ArgKind::Int: {
                    auto v = scriptInt(w);
                    if (!v) return stop("expected an integer argument, got " + quote(w.text));
                    arg = CallArg::ofInt(*v);
                    break;
                }
                case ArgKind::Float: {
                    auto v = scriptNumber(w);
                    if (!v) return stop("expected a number argument, got " + quote(w.text));
                    arg = CallArg::ofFloat(static_cast<float>(*v));
                    break;
                }
                case ArgKind::Bool:
                    // A quoted "true" is a text and is refused as a flag.
                    if (w.quoted || (w.text != "true" && w.text != "false"))
                        return stop("expected true or false, got " + quote(w.text));
                    arg = CallArg::ofBool(w.text == "true");
                    break;
                case ArgKind::Text:
                    arg = CallArg::ofText(w.text);
                    break;
                case ArgKind::Object: {
                    SceneObject* o = resolveObject(scene(), w.text, error);
                    if (!o) return stop(error);
                    arg = CallArg::ofObject(o);
                    break;
                }
                // Cannot be reached with two words, since the test above has stopped that case. It
                // is here so that the switch names each kind.
                case ArgKind::None:
                    break;
            }
        }
        // Calls the method directly, past the hidden, disabled and covered checks that `tap`
        // makes.
        m->invoke(*c, arg);
        return Outcome::Done;
    }

    Outcome cmdSet(const Words& a) {
        if (a.size() != 2) return usage("set TYPE.FIELD VALUE");
        // The slot points into a live component, so it is resolved anew for each command and not
        // kept over a frame.
        FieldSlot slot;
        std::string error;
        if (!resolveField(scene(), a[0].text, slot, error)) return stop(error);
        if (!assignValue(scene(), slot, a[1], error)) return stop(error);
        return Outcome::Done;
    }

    // ------------------------------------------------------------ store and clock

    Outcome cmdPrefs(const Words& a) {
        if (a.size() != 3) return usage("prefs KEY int|float|text VALUE");
        PrefsStore& p = host_->prefs();
        const std::string& key = a[0].text;
        // The script names the kind instead of having it guessed from the value, because a read of
        // another kind returns its default: after `prefs coins text 5`, getInt does not give 5.
        if (a[1].text == "int") {
            auto v = scriptInt(a[2]);
            if (!v) return stop("expected an integer, got " + quote(a[2].text));
            p.setInt(key, *v);
        } else if (a[1].text == "float") {
            auto v = scriptNumber(a[2]);
            if (!v) return stop("expected a number, got " + quote(a[2].text));
            p.setFloat(key, static_cast<float>(*v));
        } else if (a[1].text == "text") {
            p.setString(key, a[2].text);
        } else {
            return usage("prefs KEY int|float|text VALUE");
        }
        return Outcome::Done;
    }

    Outcome cmdClock(const Words& a) {
        if (a.size() == 2 && a[0].text == "set") {
            LocalDateTime t;
            if (!localtime_calc::fromIso(a[1].text, t)) return stop("expected a date and time YYYY-MM-DDTHH:MM:SS");
            // From here the clock runs on with the frames.
            host_->deviceClock().set(t, host_->elapsed());
            return Outcome::Done;
        }
        if (a.size() == 2 && a[0].text == "advance") {
            // The sign is not checked here, unlike for `wait`, and no frame is run: the command
            // goes to the device clock alone.
            auto s = scriptNumber(a[1]);
            if (!s) return usage("clock advance SECONDS");
            host_->deviceClock().advance(*s);
            return Outcome::Done;
        }
        return usage("clock set YYYY-MM-DDTHH:MM:SS | clock advance SECONDS");
    }

    // ------------------------------------------------------------ expectations

    Outcome cmdExpect(const Words& a) {
        if (a.empty())
            return usage(
                "expect screen|prefs|active|hidden|absent|text|field|log|no-log|log-count|event|material|banner|...");
        const std::string& what = a[0].text;
        Words rest(a.begin() + 1, a.end());
        if (what == "screen") return expectScreen(rest);
        if (what == "prefs") return expectPrefs(rest);
        if (what == "active" || what == "hidden") return expectShown(what, rest);
        if (what == "absent") return expectAbsent(rest);
        if (what == "log-count") return expectLogCount(rest);
        if (what == "text") return expectText(rest);
        if (what == "field") return expectField(rest);
        if (what == "log" || what == "no-log") return expectLog(what == "log", rest);
        if (what == "event") return expectEvent(rest);
        // Registered expectations are filed under both words, such as `expect banner`. The names
        // tested above win over them.
        if (const ScriptCommand* ext = findScriptCommand("expect " + what)) {
            std::string failure;
            if (ext->handler(*host_, rest, failure)) return Outcome::Done;
            // Unlike execute, this does not ask ext->expectation: after `expect`, a failure lets
            // the script go on unless it begins with `usage:`.
            return fail(failure.empty() ? "failed" : failure, malformed(failure));
        }
        return stop("unknown expectation " + quote(what));
    }

    Outcome expectScreen(const Words& a) {
        if (a.size() != 1) return usage("expect screen NAME");
        std::string observed;
        // The same test as in `wait-for`, made once on the present state without running a frame.
        if (holds("screen", a[0].text, observed)) return Outcome::Done;
        return mismatch("screen " + a[0].text, observed);
    }

    Outcome expectShown(const std::string& what, const Words& a) {
        if (a.size() != 1) return usage("expect active|hidden PATH");
        std::string observed;
        if (holds(what, a[0].text, observed)) return Outcome::Done;
        return mismatch(what, observed);
    }

    // Holds when no object is at the path: never made, or destroyed (gone at once, though it lives to the frame's end).
    Outcome expectAbsent(const Words& a) {
        if (a.size() != 1) return usage("expect absent PATH");
        // resolveObject returns null both for an empty path and for one that fits several objects,
        // and its message is what tells them apart. The words `no object at` below must therefore
        // stay the same as in that message.
        std::string why;
        if (SceneObject* o = resolveObject(scene(), a[0].text, why)) return mismatch("absent", o->path() + " is there");
        // Several objects at the path is not "none".
        if (why.rfind("no object at", 0) != 0) return fail(why, false);
        return Outcome::Done;
    }

    // "expect log-count "TEXT" [OP] N": the lines containing TEXT since the latest launch; OP defaults to ==.
    Outcome expectLogCount(const Words& a) {
        const char* form = "expect log-count \"TEXT\" [==|!=|<|<=|>|>=] N";
        if (a.size() != 2 && a.size() != 3) return usage(form);
        // With two words the operator is left out: `expect log-count "saved" 2` means exactly 2.
        auto op = a.size() == 3 ? parseCompareOp(a[1].text) : std::optional<CompareOp>(CompareOp::Eq);
        auto n = scriptInt(a.back());
        if (!op || !n || *n < 0) return usage(form);
        const auto& lines = host_->log().lines();
        int count = 0;
        std::string seen;
        // Counts lines and not occurrences: a line that holds the text twice counts once.
        for (std::size_t i = host_->logMark(); i < lines.size(); ++i)
            if (lines[i].text.find(a[0].text) != std::string::npos) {
                ++count;
                // The message quotes the first three matches at most: for five it reads as the
                // count 5, three quoted lines and `...`.
                if (count <= 3) seen += (seen.empty() ? ": " : ", ") + quote(lines[i].text);
            }
        if (compareNumbers(count, *op, *n)) return Outcome::Done;
        return mismatch(
            std::string(compareOpText(*op)) + " " + std::to_string(*n) + " log lines containing " + quote(a[0].text),
            std::to_string(count) + seen + (count > 3 ? ", ..." : ""));
    }

    Outcome expectPrefs(const Words& a) {
        if (a.size() != 3) return usage("expect prefs KEY OP VALUE");
        auto op = parseCompareOp(a[1].text);
        if (!op) return usage("expect prefs KEY ==|!=|<|<=|>|>= VALUE");
        const PrefsStore& p = host_->prefs();
        const std::string& key = a[0].text;
        const Word& want = a[2];
        StoredKind kind = storedKind(p, key);
        std::string observed = storedText(p, key);
        std::string expected = std::string(compareOpText(*op)) + " " + (want.quoted ? quote(want.text) : want.text);
        bool equalityOnly = *op == CompareOp::Eq || *op == CompareOp::Ne;
        // A bare `absent` asks whether the key exists. In quotes it is an ordinary text and goes
        // on to the text comparison.
        if (!want.quoted && want.text == "absent") {
            if (!equalityOnly) return stop("only == and != compare with absent");
            bool absent = kind == StoredKind::Absent;
            // For `!= absent` with a stored key both sides are false, so they agree and the
            // expectation holds.
            return (*op == CompareOp::Eq) == absent ? Outcome::Done : mismatch(expected, observed);
        }
        // A missing key fails every comparison with a value, `!=` included: `coins != 5` does not
        // hold when coins was not stored.
        if (kind == StoredKind::Absent) return mismatch(expected, observed);
        bool ok = false;
        if (want.quoted) {
            if (!equalityOnly) return stop("only == and != compare texts");
            // The kind has to be Text for both operators, so a stored int 5 fails `!= "a"` as well
            // as `== "5"`.
            ok = kind == StoredKind::Text && (p.getString(key) == want.text) == (*op == CompareOp::Eq);
        } else {
            std::optional<double> number = scriptNumber(want);
            // Stored flags are integers: true is 1 and false is 0.
            if (want.text == "true") number = 1;
            if (want.text == "false") number = 0;
            if (!number) return stop("expected a number, true, false, \"text\" or absent, got " + quote(want.text));
            // A text is not converted to a number, so a stored text "5" fails against 5 and the
            // message shows it in quotes.
            if (kind == StoredKind::Text) return mismatch(expected, observed);
            // An int fits a double exactly. A float widens to its own value, so a stored 0.1f
            // arrives as about 0.1000000015, and compareNumbers judges it against the script's
            // number.
            double v = kind == StoredKind::Int ? p.getInt(key) : p.getFloat(key);
            ok = compareNumbers(v, *op, *number);
        }
        return ok ? Outcome::Done : mismatch(expected, observed);
    }

    Outcome expectText(const Words& a) {
        if (a.size() != 3 || (a[1].text != "==" && a[1].text != "!=")) return usage("expect text PATH ==|!= \"TEXT\"");
        std::string why;
        SceneObject* o = resolveObject(scene(), a[0].text, why);
        // A missing object fails under `!=` too, so a misspelt path does not pass as a different
        // text.
        if (!o) return fail(why, false);
        // A button's label is the Text of a child.
        Text* t = o->getComponent<Text>();
        if (!t) t = o->getComponentInChildren<Text>(true);
        if (!t) return fail(o->path() + " has no Text", false);
        bool eq = t->text == a[2].text;
        // Holds when the finding and the operator agree: the label Go against `!= "Stop"` gives
        // false on both sides.
        if (eq == (a[1].text == "==")) return Outcome::Done;
        return mismatch(a[1].text + " " + quote(a[2].text), quote(t->text));
    }

    Outcome expectField(const Words& a) {
        if (a.size() != 3) return usage("expect field TYPE.FIELD OP VALUE");
        auto op = parseCompareOp(a[1].text);
        if (!op) return usage("expect field TYPE.FIELD ==|!=|<|<=|>|>= VALUE");
        FieldSlot slot;
        std::string error;
        // A field that cannot be found now is a failed expectation and the script goes on. A value
        // that cannot be compared with the field's type is a mistake in the line, and that stops
        // it below.
        if (!resolveField(scene(), a[0].text, slot, error)) return fail(error, false);
        bool ok = false;
        if (!compareValue(slot, *op, a[2], ok, error)) return stop(error);
        if (ok) return Outcome::Done;
        std::string want = a[2].quoted ? quote(a[2].text) : a[2].text;
        return mismatch(std::string(compareOpText(*op)) + " " + want, describeValue(*slot.type, slot.address));
    }

    Outcome expectLog(bool present, const Words& a) {
        if (a.size() != 1) return usage(present ? "expect log \"TEXT\"" : "expect no-log \"TEXT\"");
        const auto& lines = host_->log().lines();
        const services_impl::Log::Line* found = nullptr;
        // Starts at the mark, so lines logged before the latest launch do not count, and ends at
        // the first match.
        for (std::size_t i = host_->logMark(); i < lines.size() && !found; ++i)
            if (lines[i].text.find(a[0].text) != std::string::npos) found = &lines[i];
        // For `no-log` with nothing found both sides are false and the check holds.
        if (present == (found != nullptr)) return Outcome::Done;
        if (present) return mismatch("a log line containing " + quote(a[0].text), "none since launch");
        // `found` is not null here: `present` is false and differs from it, so a line was found.
        return mismatch("no log line containing " + quote(a[0].text), quote(found->text));
    }

    Outcome expectEvent(const Words& a) {
        if (a.size() != 1) return usage("expect event \"NAME\"");
        const auto& events = host_->analytics().events();
        // The whole name must match, where the log checks accept a part of the line.
        for (std::size_t i = host_->eventMark(); i < events.size(); ++i)
            if (events[i] == a[0].text) return Outcome::Done;
        std::string seen;
        for (std::size_t i = host_->eventMark(); i < events.size(); ++i) seen += (seen.empty() ? "" : ", ") + events[i];
        return mismatch("event " + quote(a[0].text), seen.empty() ? "no events since launch" : seen);
    }

    // ------------------------------------------------------------ dump

    Outcome cmdDump(const Words& a) {
        if (a.size() > 1) return usage("dump [PATH]");
        nlohmann::ordered_json j;
        if (a.size() == 1) {
            std::string why;
            SceneObject* o = resolveObject(scene(), a[0].text, why);
            // A path that names no object counts as a failure, but the script goes on, since a
            // dump changes nothing that later lines need.
            if (!o) return fail(why, false);
            j = objectJson(*o);
        } else {
            j["screen"] = host_->runtime().screens().activeSceneName();
            nlohmann::ordered_json roots = nlohmann::ordered_json::array();
            for (SceneObject* r : scene().roots()) roots.push_back(objectJson(*r));
            j["objects"] = std::move(roots);
            j["store"] = listStore(*host_);
            // Without an ad simulation the `banners` entry is left out, which differs from the
            // empty list of one that has no banners.
            if (services_impl::AdSimulation* ads = adSimulation(*host_)) {
                nlohmann::ordered_json banners = nlohmann::ordered_json::array();
                // `shown` is worked out from two values: a banner set visible before it has loaded
                // is listed with loaded false and shown false.
                for (const auto& b : ads->primary().banners())
                    banners.push_back({{"unit", b.unitId},
                                       {"size", b.size == AdSize::MediumRectangle ? "MediumRectangle" : "Banner"},
                                       {"anchor", adPositionName(b.position)},
                                       {"loaded", b.loaded},
                                       {"shown", b.loaded && b.visible}});
                j["banners"] = std::move(banners);
            }
        }
        // Written to the same stream as the failures, so a dump stands in script order among them.
        // It adds nothing to the count.
        out_ << name_ << ":" << line_->number << ": dump\n" << readableJson(j) << "\n";
        return Outcome::Done;
    }

    std::string name_, baseDir_;
    const RunOptions& options_;
    std::ostream& out_;
    std::vector<std::string> contentDirs_;
    // Declared before host_ because members are destroyed in reverse order. If freshInstall throws
    // in the constructor, ~Session does not run, and this order alone takes the host down before
    // its folder.
    std::unique_ptr<TempDir> storeDir_;
    std::unique_ptr<HeadlessHost> host_;
    ScriptPointer pointer_;
    // Null until run sets it, and valid while the vector given to run exists.
    const ScriptLine* line_ = nullptr;
    int failures_ = 0;
    // Belongs to the session and not to the host, so it stays true over a `fresh` and the same
    // errors are not printed again.
    bool contentReported_ = false;
};

}  // namespace

ScriptOutcome runScript(const std::string& name, const std::string& text, const std::string& baseDir,
                        const RunOptions& options, std::ostream& out) {
    Session s(name, baseDir, options, out);
    // The parsed lines are a temporary that lives until run has returned, which is long enough for
    // line_ to point into it.
    return s.run(parseScript(text));
}

ScriptOutcome runScriptFile(const std::string& path, const RunOptions& options, std::ostream& out) {
    // What is not a script fails the run: a folder or an empty file would
    // otherwise "pass" without a single expectation.
    std::error_code ec;
    // With an error code the call does not throw: for a missing path it returns false, and the
    // failed open below reports it.
    if (fs::is_directory(path, ec)) {
        out << path << ": a folder, not a script\n";
        return {1};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out << path << ": cannot read the script\n";
        return {1};
    }
    std::stringstream text;
    // For an empty file this sets the fail bit of `text`, but str() still gives the empty string
    // that is tested below.
    text << in.rdbuf();
    const std::string script = text.str();
    if (script.empty()) {
        out << path << ": an empty file, not a script\n";
        return {1};
    }
    // Parsed here just to see whether there is a command, so a file of nothing but comments fails.
    // runScript parses the text again for the run.
    if (parseScript(script).empty()) {
        out << path << ": no command in the file, not a script\n";
        return {1};
    }
    // A bare file name has an empty parent path, and the session then leaves its relative folders
    // to the working directory.
    return runScript(path, script, fs::path(path).parent_path().string(), options, out);
}

// A failed script does not keep the next ones from running. The result serves as the exit code: 0
// when none failed, otherwise 1. An empty list gives 0, so the caller has to refuse it if that is
// a mistake.
int runScripts(const std::vector<std::string>& paths, const RunOptions& options, std::ostream& out) {
    int passed = 0, failed = 0;
    for (const std::string& p : paths) {
        if (runScriptFile(p, options, out).passed())
            ++passed;
        else
            ++failed;
    }
    out << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace tools
