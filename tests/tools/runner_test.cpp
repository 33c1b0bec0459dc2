/*
 * Runs small scripts through the headless script runner and checks the result, the text it reports
 * and the line where it stops. A fixture writes screens and scripts to a folder of its own, passes
 * them to runScript or runScripts, and keeps what they print in `output`, which the next run
 * replaces. The scripts act on a probe component that records input, time, pauses and clicks in
 * fields, so a later line can read back what earlier ones did. Two kinds of failure are kept
 * apart: a failed expectation is reported and the script goes on, while a command that cannot be
 * carried out stops it.
 */
#include "tools/runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/render_components.h"
#include "frontend/Scenes.h"
#include "platform/analytics_sink.h"
#include "platform/component.h"
#include "platform/debug_log.h"
#include "platform/local_clock.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/touch_input.h"
#include "platform/ui_widgets.h"
#include "services/sqlite_prefs.h"
#include "tools/headless_host.h"
#include "tools/script_commands.h"
#include "tools/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A list entry of plain values, declared as a record so that screen data can fill it and a script
// path can step into it: `RunnerProbe.prizes[1].coins` reads 7500 on the Probe screen.
struct RunnerPrize {
    int coins = 0;
    std::string name;
    static void declare(RecordDecl<RunnerPrize>& d) {
        d.named("RunnerPrize").field("coins", &RunnerPrize::coins).field("name", &RunnerPrize::name);
    }
};

// The component the scripts work on. Its fields cover many kinds of value a script can read or
// write, such as numbers, texts, an enum, references, lists and a colour, and its methods are
// called by name from scripts and from a button's onClick. Those names are the ones given in
// declare(), so a new field or method has to be added there before a script can use it.
class RunnerProbe : public Component {
public:
    int count = 0;
    float ratio = 0.5f;
    bool flag = false;
    std::string label = "start";
    Scenes target = Scenes::MainMenu;
    Ref<SceneObject> panel;
    std::vector<RunnerPrize> prizes;
    std::vector<Ref<Button>> buttons;
    // Counts the runs of the changed hook on `count`. Add() and Ping() change `count` without
    // calling redraw(), so this tells a script's field write from a method call.
    int redraws = 0;
    Color tint{1, 0, 0, 1};
    Vector3 offset{1, 2, 3};
    float mouseX = 0, mouseY = 0;
    float tiltX = 0, played = 0;
    bool primaryHeld = false;

    void Add(int n) { count += n; }
    // This and Undefined() give `ratio` the two values that need care in comparisons: infinity is
    // greater than any finite number, and NaN is false under ==, <, <=, > and >=.
    void Overflow() { ratio = std::numeric_limits<float>::infinity(); }
    void Undefined() { ratio = std::numeric_limits<float>::quiet_NaN(); }
    void Say(const std::string& s) { label = s; }
    void Ping() { ++count; }
    // The label becomes part of the line, so a script can make lines it can tell apart: the label
    // `first` logs `probe noted first`. Send() does the same for an event, `probe_first`.
    void Note() { services().log->info("probe noted " + label); }
    void Send() { services().analytics->logEvent("probe_" + label); }
    void Drop() {
        // The reference is null after a script sets it so, and then there is nothing to destroy.
        if (panel) panel->destroy();
    }
    // Two objects of one name, made at run time: a red one and a half-clear green one.
    void Spawn() {
        // The order matters: the red object becomes Mover#1 and the green one Mover#2. An alpha of
        // 128/255 is 80 in hex, so the second colour reads as #00FF0080.
        for (Color c : {Color{1, 0, 0, 1}, Color{0, 1, 0, 128 / 255.0f}}) {
            SceneObject* o = services().scene->createObject("Mover");
            static_cast<engine::MeshRenderer*>(o->addComponent("MeshRenderer"))->color = c;
        }
    }
    int framesRun = 0;
    // Gets a P for a pause and an R for a resume, so the text shows their order as well as their
    // number: one trip to the background gives PR.
    std::string away;
    void onFrame() override {
        // Input is copied into fields once a frame, so a script sees a new key, axis or button
        // state here after its next `frames` step, not straight after the command.
        flag = services().input->key("Escape");
        mouseX = services().input->axis("Mouse X");
        mouseY = services().input->axis("Mouse Y");
        tiltX = services().input->acceleration().x;
        primaryHeld = services().input->pointerHeld(0);
        // Adds up game time, which follows the time scale: 60 frames at scale 0.5 add half a
        // second.
        played += services().clock->deltaTime();
        ++framesRun;
    }
    void onAppPause(bool paused) override { away += paused ? "P" : "R"; }
    void ReadClock() { label = localtime_calc::toIso(services().localClock->now()); }
    void redraw() { ++redraws; }
    static void declare(ClassDecl<RunnerProbe>& d) {
        // The third argument is the hook that runs after a script has written the field; the other
        // fields have none.
        d.field("count", &RunnerProbe::count, &RunnerProbe::redraw)
            .field("ratio", &RunnerProbe::ratio)
            .field("flag", &RunnerProbe::flag)
            .field("label", &RunnerProbe::label)
            .field("target", &RunnerProbe::target)
            .field("panel", &RunnerProbe::panel)
            .field("prizes", &RunnerProbe::prizes)
            .field("buttons", &RunnerProbe::buttons)
            .field("redraws", &RunnerProbe::redraws)
            .field("framesRun", &RunnerProbe::framesRun)
            .field("away", &RunnerProbe::away)
            .field("tint", &RunnerProbe::tint)
            .field("offset", &RunnerProbe::offset)
            .field("mouseX", &RunnerProbe::mouseX)
            .field("mouseY", &RunnerProbe::mouseY)
            .field("tiltX", &RunnerProbe::tiltX)
            .field("played", &RunnerProbe::played)
            .field("primaryHeld", &RunnerProbe::primaryHeld)
            .method("Drop", &RunnerProbe::Drop)
            .method("Spawn", &RunnerProbe::Spawn)
            .method("Overflow", &RunnerProbe::Overflow)
            .method("Undefined", &RunnerProbe::Undefined)
            .method("ReadClock", &RunnerProbe::ReadClock)
            .method("Add", &RunnerProbe::Add)
            .method("Say", &RunnerProbe::Say)
            .method("Ping", &RunnerProbe::Ping)
            .method("Note", &RunnerProbe::Note)
            .method("Send", &RunnerProbe::Send);
    }
};

class RunnerProbeChild : public RunnerProbe {
public:
    // The fields and methods come from the base declaration, so they answer under the subclass's
    // name too, as in `RunnerProbeChild.count`.
    static void declare(ClassDecl<RunnerProbeChild>& d) { d.base<RunnerProbe>(); }
};

}  // namespace

// Registers the probes under their class names, which `type` in the screen data and the first part
// of a script path such as `RunnerProbe.count` refer to. The unnamed namespace is closed before
// the two lines and opened again after them.
THROTTLE_COMPONENT(RunnerProbe)
THROTTLE_COMPONENT(RunnerProbeChild)

namespace {

// A screen "Probe": a probe on Canvas/Probe, two buttons (the second under an
// overlay when `covered`), a hidden panel.
std::string probeScreen(const std::string& probeType = "RunnerProbe", bool covered = false) {
    // The capital X marks the place of the horizontal position. The lambda below replaces the
    // first one it finds, so no other capital X may come before it in this text.
    std::string button =
        R"({"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 80], "anchoredPosition": [X, 0]}, {"type": "Image"})";
    auto at = [&](const char* x) {
        // Works on a copy, so the template keeps its X for the next button: one call gives `[-300,
        // 0]`, the other `[300, 0]`.
        std::string b = button;
        b.replace(b.find('X'), 1, x);
        return b;
    };
    // Anchors in opposite corners and no extra size stretch the overlay over the whole canvas, and
    // as the last child it lies above both buttons. The text begins with a comma because it
    // follows the Panel entry in the list.
    std::string overlay =
        covered
            ? R"(, {"name": "Overlay", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]})"
            : "";
    // The probe names the panel and the buttons by path although they come later in the file, so
    // references have to be resolved once the objects exist. Keep the probe as the first component
    // of the first child: the dump test reaches it by index.
    return R"({"screen": "Probe", "objects": [{"name": "Canvas", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
        {"name": "Probe", "components": [{"type": ")" +
           probeType + R"(", "panel": "Canvas/Panel",
            "prizes": [{"coins": 250, "name": "first"}, {"coins": 7500, "name": "last"}],
            "buttons": ["Canvas/Add", "Canvas/Off"]}]},
        {"name": "Add", "components": [)" +
           at("-300") +
           R"(, {"type": "Button", "onClick": [{"target": "Canvas/Probe:RunnerProbe", "method": "Add", "arg": 5}]}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "add"}]}]},
        {"name": "Off", "components": [)" +
           at("300") + R"(, {"type": "Button", "interactable": false}]},
        {"name": "Panel", "active": false, "components": [{"type": "Text", "text": "hidden"}]})" +
           overlay + R"(
    ]}]})";
}

// gtest makes a new fixture for each test, so the folder, the settings and the output start
// afresh. Between two runs a test may add screens or replace Probe.json, and the next run picks up
// the new content.
class RunnerTest : public ::testing::Test {
protected:
    tools::TempDir content{"throttle-runner-test"};
    std::string output;

    void SetUp() override {
        content.write("Probe.json", probeScreen());
        content.write("Other.json", R"({"screen": "Other", "objects": [{"name": "Marker"}]})");
        // Splash is the screen that `launch` and `relaunch` bring up. Its single probe lets a
        // script use RunnerProbe right after launching, without a `load`.
        content.write(
            "Splash.json",
            R"({"screen": "Splash", "objects": [{"name": "First", "components": [{"type": "RunnerProbe"}]}]})");
    }

    bool diskStore = false;  // each script over a store file in a folder of its own, as `throttle run` does
    std::string dataDir;     // or in this one, as `throttle run --data-dir` does

    // Built again for each run from the two members above, so a test can change the kind of store
    // between runs.
    tools::RunOptions options() const {
        tools::RunOptions o;
        o.contentDirs = {content.path()};
        o.dataDir = dataDir;
        if (diskStore)
            o.openStore = [](const std::string& dir, DebugLog& log) -> tools::OpenedStore {
                return services_impl::SqlitePrefs::open(dir, log);
            };
        return o;
    }
    // Runs a script; true when it passed. The output is kept in `output`.
    bool run(const std::string& script) {
        std::ostringstream out;
        // The script is named t.run, which is why the messages checked below begin with `t.run:`
        // and a line number. The content folder serves twice: in the options as the source of
        // screens, and here as the script's own folder, against which `content more` is resolved.
        bool passed = tools::runScript("t.run", script, content.path(), options(), out).passed();
        output = out.str();
        return passed;
    }
    // Runs script files as `throttle run` does; the exit status. The output is kept in `output`.
    int runFiles(const std::vector<std::string>& files) {
        std::ostringstream out;
        // The messages carry the files' own names here, and one summary covers the whole list. The
        // status is 0 when the scripts passed and 1 when one of them failed.
        int status = tools::runScripts(files, options(), out);
        output = out.str();
        return status;
    }
};

TEST_F(RunnerTest, ReportsFailedExpectationWithLineExpectedAndObserved) {
    EXPECT_FALSE(run("fresh\nload Probe\n\n# a comment\nexpect field RunnerProbe.count == 3\n"));
    EXPECT_NE(output.find("t.run:5: expect field RunnerProbe.count == 3: expected == 3, observed 0"), std::string::npos)
        << output;
}

TEST_F(RunnerTest, ExpectationFailureGoesOnButCommandFailureStops) {
    EXPECT_FALSE(
        run("load Probe\nexpect field RunnerProbe.count == 1\nexpect field RunnerProbe.count == 2\n"
            "tap Canvas/Nothing\nexpect field RunnerProbe.count == 3\n"));
    EXPECT_NE(output.find("t.run:2:"), std::string::npos) << output;
    EXPECT_NE(output.find("t.run:3:"), std::string::npos) << output;
    EXPECT_NE(output.find("t.run:4: tap Canvas/Nothing: no object at \"Canvas/Nothing\""), std::string::npos) << output;
    EXPECT_EQ(output.find("t.run:5:"), std::string::npos) << output;
}

TEST_F(RunnerTest, WaitForStopsTheScriptWhenItTimesOut) {
    EXPECT_FALSE(run("load Probe\nwait-for screen Other 0.5\nexpect screen Nope\n"));
    EXPECT_NE(output.find("t.run:2: wait-for screen Other 0.5: expected screen Other within 0.5 s, observed Probe"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("t.run:3:"), std::string::npos) << output;
    // A limit of 0 seconds passes when the condition already holds, so the state has to be looked
    // at before the time is.
    EXPECT_TRUE(run("load Probe\ncall RunnerProbe.Ping\nwait-for active Canvas/Probe 0\n"));
}

// A script line that cannot be carried out, with the part of the message that must say why.
struct BadLine {
    const char* name;
    std::string script;
    const char* message;
};

// gtest finds this overload through the argument's type and prints the case by name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class RunnerBadLineTest : public RunnerTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(RunnerBadLineTest, FailsAndStopsWithAClearMessage) {
    const BadLine& c = GetParam();
    EXPECT_FALSE(run("load Probe\n" + c.script + "\nexpect screen Nope\n")) << c.name;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.name << "\n" << output;
    EXPECT_EQ(output.find("t.run:3:"), std::string::npos) << c.name << ": the script went on\n" << output;
}

// The limits are tried one step past the edge. Eight days are 8 * 86400 = 691200 s, so 691201 is
// refused, and at 60 frames a second they are 41472000 frames, so 41472001 is refused. The screen
// is 1280 wide, so x = 1281 is off it. An `expect` line belongs in this table when it is malformed
// or asks for a comparison that has no meaning, such as `<` on a text; one that merely turns out
// false does not stop the script.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunnerBadLineTest,
    ::testing::Values(
        BadLine{"unknown command", "jump 3", "unknown command \"jump\""},
        BadLine{"unclosed quote", "expect text Canvas/Panel == \"hidden", "a quoted text is not closed"},
        BadLine{"ads with a wrong word", "ads primary full", "expected: ads primary|secondary fill|empty|error"},
        BadLine{"net with a wrong word", "net http://x/y maybe", "expected: net URL ok \"BODY\", or net URL error"},
        BadLine{"unknown screen", "load Nowhere", "no screen is registered under the name \"Nowhere\""},
        BadLine{"launch twice", "launch", "already running"},
        BadLine{"tap a hidden object", "tap Canvas/Panel", "Canvas/Panel is hidden"},
        BadLine{"tap without a button", "tap Canvas/Probe", "Canvas/Probe has no Button"},
        BadLine{"tap a button not interactable", "tap Canvas/Off", "Canvas/Off is not interactable"},
        BadLine{"unknown type", "call NoSuchType.Ping", "no component type is named \"NoSuchType\""},
        BadLine{"unknown method", "call RunnerProbe.Jump", "RunnerProbe has no bound method \"Jump\" (methods:"},
        BadLine{"missing argument", "call RunnerProbe.Add", "the method takes an argument: an integer"},
        BadLine{"argument of the wrong kind", "call RunnerProbe.Add 1.5", "expected an integer argument"},
        BadLine{"int field refuses a fraction", "set RunnerProbe.count 1.5", "expected an integer, got \"1.5\""},
        BadLine{"enum by member name only", "set RunnerProbe.target Garage", "expected a member of Scenes"},
        BadLine{"unknown field", "set RunnerProbe.cuont 1", "RunnerProbe has no field \"cuont\" (fields: count"},
        BadLine{"index past the end", "set RunnerProbe.prizes[2].coins 1", "index 2 is outside the list of 2 entries"},
        BadLine{"step into a plain value", "set RunnerProbe.count.x 1", "\".x\" steps into a int"},
        BadLine{"order on text", "expect field RunnerProbe.label < \"b\"", "does not apply to a text"},
        BadLine{"bad clock", "clock set 2026-02-30T10:00:00", "expected a date and time"},
        BadLine{"negative wait", "wait -1", "usage: wait SECONDS"},
        BadLine{"a wait past eight days", "wait 691201", "a span of 691201 s is longer than eight days"},
        BadLine{"frames past eight days", "frames 41472001", "is longer than eight days of game time"},
        BadLine{"a wait-for past eight days", "wait-for screen Other 1e9", "is longer than eight days"},
        BadLine{"a misspelt key", "key down Esc", "no key is named \"Esc\" (keys: Back Escape LeftArrow"},
        BadLine{"a key in the wrong case", "key down leftshift", "no key is named \"leftshift\""},
        BadLine{"an axis that is not there", "axis hold \"Mouse Z\" 1", "no axis is named \"Mouse Z\""},
        BadLine{"a tilt past the edge", "axis hold Tilt 1.5", "a tilt runs from -1 to 1"},
        BadLine{"a pointer off the screen", "pointer down 1281 10", "the point 1281 10 is off the screen"},
        BadLine{"a pointer let go that is not down", "pointer up 10 10", "the left button is not down"},
        BadLine{"a pointer button that is not there", "pointer down 10 10 thumb",
                "no pointer button is named \"thumb\""},
        BadLine{"a pointer without a place", "pointer down", "usage: pointer down|move|up X Y"},
        BadLine{"a negative time scale", "timescale -1", "a time scale runs from 0 to 100, not -1"},
        BadLine{"a time scale that is no number", "timescale fast", "usage: timescale S"},
        BadLine{"a log count that is no number", "expect log-count \"x\" many", "usage: expect log-count"},
        BadLine{"a colour that is no colour", "expect material Canvas/Probe colour == \"red\"",
                "usage: expect material OBJECT[:INDEX] colour"},
        BadLine{"a banner anchor that is not there", "expect banner shown Middle",
                "no banner anchor is named \"Middle\""}),
    [](const auto& info) {
        // gtest takes letters, digits and underscores in these names, so other characters become
        // underscores: `tap a hidden object` gives `tap_a_hidden_object`. The results must stay
        // unique, so two cases may not differ in punctuation alone.
        std::string n = info.param.name;
        // The cast matters because isalnum is undefined for a negative char.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(RunnerTest, SetCallAndExpectFieldThroughEveryKindOfStep) {
    // Setting `count` to 4 runs the hook once, and Add 3 makes it 7, which is then compared with a
    // fraction as well. A float cannot hold 0.45 exactly, so its equality has to allow for
    // rounding. In the last lines `@RunnerProbe.panel` stands for the object the field refers to,
    // by then Canvas/Add, whose text is found on its child Label. A reference to a Button stands
    // for the button's object in the same way.
    EXPECT_TRUE(run(R"(load Probe
set RunnerProbe.count 4
expect field RunnerProbe.count == 4
# the field's changed hook runs after a write
expect field RunnerProbe.redraws == 1
call RunnerProbe.Add 3
expect field RunnerProbe.count >= 7
expect field RunnerProbe.count < 7.5
set RunnerProbe.ratio 0.45
expect field RunnerProbe.ratio == 0.45
set RunnerProbe.target Gameplay
expect field RunnerProbe.target == Gameplay
expect field RunnerProbe.target != MainMenu
call RunnerProbe.Say "two words"
expect field RunnerProbe.label == "two words"
expect field RunnerProbe.prizes[1].coins == 7500
set RunnerProbe.prizes[0].name "big one"
expect field RunnerProbe.prizes[0].name == "big one"
expect field RunnerProbe.buttons[0].interactable == true
expect field RunnerProbe.buttons[1].interactable == false
expect field RunnerProbe.panel == Canvas/Panel
set RunnerProbe.panel null
expect field RunnerProbe.panel == null
set RunnerProbe.panel Canvas/Add
expect text @RunnerProbe.panel == "add"
expect active @RunnerProbe.buttons[1]
)")) << output;
}

TEST_F(RunnerTest, TypeNamesOneLiveComponentOfTheClassOrASubclass) {
    // The screen now holds the subclass. The base name still finds it and both names lead to the
    // same component, so what Add 2 wrote through one is read through the other.
    content.write("Probe.json", probeScreen("RunnerProbeChild"));
    EXPECT_TRUE(run("load Probe\ncall RunnerProbe.Add 2\nexpect field RunnerProbeChild.count == 2\n")) << output;

    // A has the base class, B the subclass, and C sits on a hidden object. The base name fits A
    // and B, so it is ambiguous and the call is refused, while the subclass name fits B alone.
    content.write("Two.json", R"({"screen": "Two", "objects": [{"name": "A", "components": [{"type": "RunnerProbe"}]},
        {"name": "B", "components": [{"type": "RunnerProbeChild"}]},
        {"name": "C", "active": false, "components": [{"type": "RunnerProbe"}]}]})");
    EXPECT_FALSE(run("load Two\ncall RunnerProbe.Ping\n"));
    EXPECT_NE(output.find("2 live RunnerProbe components, expected one: A:RunnerProbe B:RunnerProbeChild"),
              std::string::npos)
        << output;
    // A hidden object's component does not count, nor does a disabled one.
    EXPECT_TRUE(run("load Two\ncall RunnerProbeChild.Ping\nexpect field RunnerProbeChild.count == 1\n")) << output;

    content.write(
        "None.json",
        R"({"screen": "None", "objects": [{"name": "C", "active": false, "components": [{"type": "RunnerProbe"}]}]})");
    // With the hidden probe as the sole one, the message has to say that none is live and what
    // that means, not that the type is unknown.
    EXPECT_FALSE(run("load None\ncall RunnerProbe.Ping\n"));
    EXPECT_NE(output.find("no live RunnerProbe (enabled, on an active object)"), std::string::npos) << output;
}

TEST_F(RunnerTest, TapPressesThroughTheHitTest) {
    // A tap adds the button's argument of 5, so a count of 10 shows that the tap on the label
    // reached the button it belongs to.
    EXPECT_TRUE(run("load Probe\ntap Canvas/Add\ntap Canvas/Add/Label\nexpect field RunnerProbe.count == 10\n"))
        << output;
    // The same button at the same place, now below the overlay. The tap has to fail and name what
    // is in the way, as calling the button directly would hide that a player cannot reach it.
    content.write("Probe.json", probeScreen("RunnerProbe", true));
    EXPECT_FALSE(run("load Probe\ntap Canvas/Add\n"));
    EXPECT_NE(output.find("Canvas/Add is covered by Canvas/Overlay"), std::string::npos) << output;
}

TEST_F(RunnerTest, StoreCommandsAndExpectations) {
    // A key that was not written is `absent`, which is a state of its own and not 0. Stored
    // numbers compare by value, and an int of 1 also answers to `true`.
    EXPECT_TRUE(run(R"(fresh
expect prefs coins == absent
prefs coins int 500
prefs volume float 0.25
prefs name text "Red Car"
expect prefs coins == 500
expect prefs coins != absent
expect prefs coins > 499
expect prefs volume == 0.25
expect prefs name == "Red Car"
expect prefs name != "Blue"
prefs owned int 1
expect prefs owned == true
)")) << output;
    EXPECT_FALSE(
        run("prefs coins int 5\nexpect prefs coins == \"5\"\nexpect prefs name == 0\nexpect prefs coins == absent\n"));
    EXPECT_NE(output.find("t.run:2: expect prefs coins == \"5\": expected == \"5\", observed 5"), std::string::npos)
        << output;
    EXPECT_NE(output.find("t.run:3: expect prefs name == 0: expected == 0, observed absent"), std::string::npos)
        << output;
    EXPECT_NE(output.find("t.run:4:"), std::string::npos) << output;
}

TEST_F(RunnerTest, RelaunchKeepsTheStoreAndFreshEmptiesIt) {
    // `relaunch` starts the app again over the same store, so both values are still there and
    // Splash is back on screen. `fresh` gives up the store as well.
    const char* script = R"(launch
prefs coins int 40
prefs name text "Red"
relaunch
expect prefs coins == 40
expect prefs name == "Red"
expect screen Splash
fresh
expect prefs coins == absent
)";
    EXPECT_TRUE(run(script)) << output;
    // The same script has to hold over a database file, so the two kinds of store cannot drift
    // apart unnoticed.
    diskStore = true;
    EXPECT_TRUE(run(script)) << output;
}

TEST_F(RunnerTest, DumpListsADiskStore) {
    diskStore = true;
    EXPECT_TRUE(run("prefs coins int 9\nprefs volume float 0.5\nprefs car text \"Purchased\"\ndump\n")) << output;
    // Parses from the first brace to the end of the output, so the dump has to be the last thing
    // the script prints. The whole store is compared: an extra key would fail the test, as would a
    // value that came back as another kind.
    auto whole = nlohmann::json::parse(output.substr(output.find('{')));
    EXPECT_EQ(whole["store"], nlohmann::json({{"car", "Purchased"}, {"coins", 9}, {"volume", 0.5}}));
}

TEST_F(RunnerTest, LogAndEventsCountFromTheLatestLaunch) {
    // The label tells the lines apart, so `second` is not found while `first` is. After the
    // relaunch the search for `first` finds nothing, because that line belongs to the launch
    // before.
    EXPECT_TRUE(run(R"(launch
set RunnerProbe.label first
call RunnerProbe.Note
call RunnerProbe.Send
expect log "probe noted first"
expect event "probe_first"
expect no-log "probe noted second"
relaunch
expect no-log "probe noted first"
)")) << output;
    // Both expectations fail in one run. The probe still has its initial label `start`, hence
    // `probe noted start`. Send() was not called, so the second message has to say that there were
    // no events.
    EXPECT_FALSE(run("launch\ncall RunnerProbe.Note\nexpect no-log \"noted\"\nexpect event \"probe_start\"\n"));
    EXPECT_NE(output.find("expected no log line containing \"noted\", observed \"probe noted start\""),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("expected event \"probe_start\", observed no events since launch"), std::string::npos)
        << output;
}

TEST_F(RunnerTest, BackKeyIsTheSystemBackKey) {
    // The script presses Back while the probe asks for Escape. A frame has to run after either
    // change, because the probe reads the key in onFrame().
    EXPECT_TRUE(
        run("launch\nkey down Back\nframes 1\nexpect field RunnerProbe.flag == true\nkey up Back\nframes 1\n"
            "expect field RunnerProbe.flag == false\n"))
        << output;
}

TEST_F(RunnerTest, DeviceClockRunsOnWithFramesAndInTheBackground) {
    // 90 s of frames take 10:00:00 to 10:01:30, the hour in the background to 11:01:30, and the
    // advance of 30 s to 11:02:00. The single frame adds a sixtieth of a second, which does not
    // show in whole seconds. framesRun is cleared right before the pause, so a frame run by the
    // wait or by `resume` would be seen.
    EXPECT_TRUE(run(R"(launch
clock set 2026-05-01T10:00:00
wait 90
call RunnerProbe.ReadClock
expect field RunnerProbe.label == "2026-05-01T10:01:30"
frames 1
set RunnerProbe.framesRun 0
pause
wait 3600
resume
expect field RunnerProbe.away == "PR"
# no frame runs in the background
expect field RunnerProbe.framesRun == 0
clock advance 30
call RunnerProbe.ReadClock
expect field RunnerProbe.label == "2026-05-01T11:02:00"
)")) << output;
    // Without a pause before it, `resume` is refused instead of being passed over.
    EXPECT_FALSE(run("launch\nresume\n"));
    EXPECT_NE(output.find("the app is not in the background"), std::string::npos) << output;
}

TEST_F(RunnerTest, InfinityAndNanEqualNoNumber) {
    // The largest float is about 3.4e38, so 1e38 is a large finite number here, and infinity has
    // to differ from it and lie above it.
    EXPECT_TRUE(run(R"(load Probe
call RunnerProbe.Overflow
expect field RunnerProbe.ratio != 0
expect field RunnerProbe.ratio != 1e38
expect field RunnerProbe.ratio > 1e38
call RunnerProbe.Undefined
expect field RunnerProbe.ratio != 0
)")) << output;
    for (const char* line : {"expect field RunnerProbe.ratio == 0", "expect field RunnerProbe.ratio >= 0",
                             "expect field RunnerProbe.ratio <= 0"}) {
        // Infinity passes `>= 0` and fails the other two, but a failed expectation does not stop
        // the script, so the line comes round again with NaN. That one has to fail in the three
        // cases, and `observed nan` shows that it did.
        EXPECT_FALSE(run(std::string("load Probe\ncall RunnerProbe.Overflow\n") + line +
                         "\ncall RunnerProbe.Undefined\n" + line + "\n"))
            << line;
        EXPECT_NE(output.find("observed nan"), std::string::npos) << output;
    }
    EXPECT_FALSE(run("load Probe\ncall RunnerProbe.Overflow\nexpect field RunnerProbe.ratio == 0\n"));
    EXPECT_NE(output.find("expected == 0, observed inf"), std::string::npos) << output;
}

TEST_F(RunnerTest, ColoursCompareAsHexWithinOneStepAndEntryByEntry) {
    // A step is 1/255 of a channel. FE0101 is one step off in red, green and blue and still equal,
    // while FD is two steps off in red and is not. Six digits mean full alpha. Green at 0.5 is
    // 127.5 steps, halfway between 7F (127) and 80 (128), so both spellings match. Channels are
    // reached by letter or by index, with alpha at 3.
    EXPECT_TRUE(run(R"(load Probe
expect field RunnerProbe.tint == "#FF0000FF"
expect field RunnerProbe.tint == "#ff0000"
expect field RunnerProbe.tint == "#FE0101FF"
expect field RunnerProbe.tint != "#FD0000FF"
expect field RunnerProbe.tint != "#FF000080"
expect field RunnerProbe.tint.r == 1
expect field RunnerProbe.tint[1] == 0
set RunnerProbe.tint.g 0.5
expect field RunnerProbe.tint == "#FF8000FF"
expect field RunnerProbe.tint == "#FF7F00FF"
set RunnerProbe.tint[3] 0
expect field RunnerProbe.tint.a == 0
expect field RunnerProbe.offset.z == 3
expect field RunnerProbe.offset[1] == 2
)")) << output;
    // The observed colour is printed in the same hex form as the expected one, with its alpha, so
    // it can be copied into a script.
    EXPECT_FALSE(run("load Probe\nexpect field RunnerProbe.tint == \"#00FF00FF\"\n"));
    EXPECT_NE(output.find("expected == \"#00FF00FF\", observed #FF0000FF"), std::string::npos) << output;
    // A colour is no number and has no order; a word that is no colour is a bad line.
    for (const char* bad : {"expect field RunnerProbe.tint == 1", "expect field RunnerProbe.tint < \"#FF0000FF\"",
                            "expect field RunnerProbe.tint == \"#GG0000FF\"", "expect field RunnerProbe.tint.q == 1"}) {
        EXPECT_FALSE(run(std::string("load Probe\n") + bad + "\n")) << bad;
    }
}

TEST_F(RunnerTest, AxisFeedsOneFrameOrHoldsUntilReleased) {
    // The probe copies the axes in onFrame(), so the checks follow a `frames` step. The plain
    // value of 2.5 is gone after the second frame, while the held -1 is still there after three.
    EXPECT_TRUE(run(R"(launch
axis "Mouse X" 2.5
frames 1
expect field RunnerProbe.mouseX == 2.5
frames 1
expect field RunnerProbe.mouseX == 0
axis hold "Mouse Y" -1
frames 3
expect field RunnerProbe.mouseY == -1
# a one-frame value rides over a held one, which comes back after it
axis "Mouse Y" 4
frames 1
expect field RunnerProbe.mouseY == 4
frames 1
expect field RunnerProbe.mouseY == -1
axis release "Mouse Y"
frames 1
expect field RunnerProbe.mouseY == 0
)")) << output;
    // The last line would pass, so it is the unknown axis that fails the run, and the output has
    // to say that the script ended there.
    EXPECT_FALSE(run("launch\naxis \"Mouse Z\" 1\nexpect field RunnerProbe.mouseX == 0\n"));
    EXPECT_NE(output.find("no axis is named \"Mouse Z\""), std::string::npos) << output;
    EXPECT_NE(output.find("the script stops here"), std::string::npos) << output;
    EXPECT_FALSE(run("launch\naxis \"Mouse X\" fast\n"));
}

// A screen "Look": a button and a slider to work with the pointer, a
// drag-to-look rotator, a painted box; RunnerProbe.Spawn makes two movers of
// one name at run time, as the traffic does.
const char* const kLookScreen = R"({"screen": "Look", "objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [
        {"name": "Probe", "components": [{"type": "RunnerProbe", "panel": "Canvas/Panel"}]},
        {"name": "Go", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
            "sizeDelta": [200, 80], "anchoredPosition": [0, 200]}, {"type": "Image"},
            {"type": "Button", "onClick": [{"target": "Canvas/Probe:RunnerProbe", "method": "Add", "arg": 5}]}]},
        {"name": "Volume", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
            "sizeDelta": [400, 40], "anchoredPosition": [0, -200]}, {"type": "Image"},
            {"type": "Slider", "minValue": 0, "maxValue": 10}]},
        {"name": "Panel"}]},
    {"name": "Eye", "components": [{"type": "rotationCamera"}]},
    {"name": "Box", "components": [{"type": "MeshRenderer", "material": "Paint", "color": "#FF0000"}]},
    {"name": "Bare"}
]})";

// A case without an expected message: its script holds the checks, and the printed output names
// the line that failed.
struct Passing {
    const char* name;
    std::string script;
};

void PrintTo(const Passing& c, std::ostream* os) { *os << c.name; }

class RunnerLookTest : public RunnerTest, public ::testing::WithParamInterface<Passing> {};

// Each script holds from start to end: what the pointer, the tilt, the time
// scale and the new expectations do when they work.
TEST_P(RunnerLookTest, Holds) {
    content.write("Look.json", kLookScreen);
    EXPECT_TRUE(run("load Look\nframes 1\n" + GetParam().script)) << GetParam().name << "\n" << output;
}

// Pointer positions are pixels on a 1280 by 720 screen with y running down, while anchoredPosition
// runs up from the centre. The button at (0, 200) is thus centred on 640 160. The slider at (0,
// -200) is 400 wide and covers x from 440 to 840: at 740 it stands at 300/400 of its range of 10,
// which is 7.5, and at 1000 it is held at 10. An index after # counts from 1, a material index
// after the colon from 0. The pointer starts at the centre, 640 360.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RunnerLookTest,
    ::testing::Values(
        Passing{"a drag turns the rotator; a move without the button does not",
                "pointer down 640 360\nexpect field RunnerProbe.primaryHeld == false\nframes 1\n"
                "expect field RunnerProbe.primaryHeld == true\n"
                // 60 units right and 30 up: a tenth of it, y up
                "pointer move 700 330\nframes 1\nexpect field RunnerProbe.mouseX == 6\n"
                "expect field RunnerProbe.mouseY == 3\nexpect rotation Eye 0 6 0\n"
                // the axes are a frame's movement only
                "frames 1\nexpect field RunnerProbe.mouseX == 0\nexpect rotation Eye 0 6 0\n"
                // down 50: the pitch comes off its lower limit
                "pointer move 700 380\nframes 1\nexpect rotation Eye 5 6 0\n"
                "pointer up 700 380\nframes 1\nexpect field RunnerProbe.primaryHeld == false\n"
                "pointer move 100 100\nframes 1\nexpect field RunnerProbe.mouseX == -60\nexpect rotation Eye 5 6 0\n"},
        Passing{"moves before one frame add up",
                "pointer move 650 360\npointer move 660 340\nframes 1\n"
                "expect field RunnerProbe.mouseX == 2\n"
                "expect field RunnerProbe.mouseY == 2\n"},
        Passing{
            "a press and release on a button clicks it; let go elsewhere it does not",
            "pointer down 640 160\nexpect field RunnerProbe.count == 0\npointer up 640 160\n"
            "expect field RunnerProbe.count == 5\n"
            "pointer down 640 160\npointer move 640 400\npointer up 640 400\nexpect field RunnerProbe.count == 5\n"
            "pointer down 640 400\npointer move 640 160\npointer up 640 160\nexpect field RunnerProbe.count == 5\n"},
        Passing{"a pressed slider follows the drag",
                "pointer down 440 560\nexpect field Slider.value == 0\n"
                "pointer move 740 570\nexpect field Slider.value == 7.5\n"
                "pointer move 1000 300\nexpect field Slider.value == 10\n"
                "pointer up 1000 300\npointer move 440 560\n"
                "expect field Slider.value == 10\n"},
        Passing{"the middle and right buttons are held on their own",
                "pointer down 10 10 middle\npointer down 10 10 right\npointer up 10 10 middle\n"
                "pointer down 20 20\npointer up 20 20\npointer up 20 20 right\n"},
        Passing{"the tilt is the sideways share of gravity, for a frame or held",
                "axis Tilt 0.5\nframes 1\nexpect field RunnerProbe.tiltX == 0.5\nframes 1\n"
                "expect field RunnerProbe.tiltX == 0\naxis hold Tilt -0.25\nframes 2\n"
                "expect field RunnerProbe.tiltX == -0.25\naxis Tilt 1\nframes 1\nexpect field RunnerProbe.tiltX == 1\n"
                "frames 1\nexpect field RunnerProbe.tiltX == -0.25\naxis release Tilt\nframes 1\n"
                "expect field RunnerProbe.tiltX == 0\n"},
        Passing{"the time scale scales game time",
                "set RunnerProbe.played 0\ntimescale 0.5\nframes 60\n"
                "expect field RunnerProbe.played == 0.5\ntimescale 0\nframes 60\n"
                "expect field RunnerProbe.played == 0.5\ntimescale 2\nframes 30\n"
                "expect field RunnerProbe.played == 1.5\n"
                // a new process runs at the normal pace
                "relaunch\nload Look\nset RunnerProbe.played 0\nframes 60\n"
                "expect field RunnerProbe.played == 1\n"},
        Passing{"an index tells same-named objects apart",
                "call RunnerProbe.Spawn\nexpect material Mover#1 colour == \"#FF0000\"\n"
                "expect material Mover#2 colour == \"#00FF0080\"\n"
                "expect material Mover#2:0 colour != \"#00FF00\"\n"
                "expect active Mover#2\nexpect absent Mover#3\n"},
        Passing{"a shared material's colour is read where it is drawn",
                "expect material Box:Paint colour == \"#FF0000FF\"\nexpect material Box:0 colour == \"#FF0000\"\n"},
        Passing{"a destroyed object is absent at once",
                "expect active Canvas/Panel\ncall RunnerProbe.Drop\n"
                "expect absent Canvas/Panel\nframes 1\n"
                "expect absent Canvas/Panel\nexpect absent Nowhere/At/All\n"},
        Passing{"log lines are counted since the latest launch",
                "expect log-count \"probe noted\" 0\ncall RunnerProbe.Note\ncall RunnerProbe.Note\n"
                "expect log-count \"probe noted start\" 2\nexpect log-count \"probe noted\" >= 1\n"
                "expect log-count \"probe noted\" != 3\nrelaunch\nexpect log-count \"probe noted\" 0\n"},
        Passing{"no banner until the game makes one", "expect banner absent\n"},
        Passing{"known keys are held",
                "key down LeftShift\nkey down TouchGas\nkey down Back\nframes 1\n"
                "expect field RunnerProbe.flag == true\nkey up Back\nkey up LeftShift\n"}),
    [](const auto& info) {
        // Commas, semicolons and apostrophes become underscores like the spaces, since gtest would
        // reject them in a name.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// An expectation that is well formed but false on the Look screen, with the text that must say
// what was seen instead.
struct Failing {
    const char* name;
    std::string script;
    const char* message;
};

void PrintTo(const Failing& c, std::ostream* os) { *os << c.name; }

class RunnerLookFailTest : public RunnerTest, public ::testing::WithParamInterface<Failing> {};

// Each line fails as an expectation (the script goes on to the next) with what was expected and seen.
TEST_P(RunnerLookFailTest, FailsWithWhatItSaw) {
    content.write("Look.json", kLookScreen);
    EXPECT_FALSE(run("load Look\nframes 1\n" + GetParam().script + "\nexpect screen Nope\n")) << GetParam().name;
    EXPECT_NE(output.find(GetParam().message), std::string::npos) << GetParam().name << "\n" << output;
    // The reverse of the check for bad lines: the last line has to show up as failed, which proves
    // that the failure before it did not stop the script.
    EXPECT_NE(output.find(": expect screen Nope: expected screen Nope"), std::string::npos)
        << GetParam().name << ": the script should go on\n"
        << output;
}

// A missing or ambiguous object counts as a failed expectation here, while a `tap` on a missing
// one stops the script. After Spawn two objects are called Mover, so the bare name is refused even
// by `expect absent`. `#00FF00` means full alpha and so differs from the spawned #00FF0080. A log
// count without an operator means ==, as its message shows.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunnerLookFailTest,
    ::testing::Values(
        Failing{"a name that fits two objects", "call RunnerProbe.Spawn\nexpect active Mover",
                "\"Mover\" names 2 objects; say which with an index: Mover#1 Mover#2"},
        Failing{"an index past the siblings", "call RunnerProbe.Spawn\nexpect active Mover#3",
                "no object at \"Mover#3\" (the screen has 2 objects named \"Mover\")"},
        Failing{"a colour that differs", "call RunnerProbe.Spawn\nexpect material Mover#2 colour == \"#00FF00\"",
                "expected == \"#00FF00\", observed \"#00FF0080\" (material 0 (its own colour))"},
        Failing{"an object with nothing drawn", "expect material Bare colour == \"#FFFFFF\"",
                "Bare has no MeshRenderer or ModelRenderer"},
        Failing{"a material that is not there", "expect material Box:Body colour == \"#FFFFFF\"",
                "Box has no material Body (materials: 0 Paint)"},
        Failing{"an object that is there is not absent", "expect absent Canvas/Go",
                "expected absent, observed Canvas/Go is there"},
        Failing{"two objects are not absent", "call RunnerProbe.Spawn\nexpect absent Mover",
                "\"Mover\" names 2 objects"},
        Failing{"a log count that differs", "call RunnerProbe.Note\nexpect log-count \"probe noted\" 2",
                "expected == 2 log lines containing \"probe noted\", observed 1: \"probe noted start\""},
        Failing{"no banner to be shown", "expect banner shown", "expected a banner shown, observed no banner"}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(RunnerTest, PoseExpectationsAreInWorldSpace) {
    content.write("Pose.json", R"({"screen": "Pose", "objects": [{"name": "Base", "position": [10, 0, 0],
        "rotation": [0, 90, 0], "children": [{"name": "Arm", "position": [0, 0, 2], "rotation": [30, 0, 0]}]}]})");
    // The base's quarter turn takes the arm's local z to world x, so (10, 0, 0) and 2 m along x
    // give (12, 0, 0). 450 degrees is 90 plus a full turn, so rotations compare as orientations
    // and not number by number. The last line brings its own tolerance of 0.5, which covers the
    // 0.4 it is off.
    EXPECT_TRUE(run(R"(load Pose
expect position Base 10 0 0
expect rotation Base 0 90 0
# the child's local offset turns with its parent: 2 m forward of a base facing +x
expect position Base/Arm 12 0 0
expect rotation Base/Arm 30 90 0
expect rotation Base/Arm 30 450 0
expect position Base/Arm 12 0 0.4 0.5
)")) << output;
    // (10, 0, 2) is what adding the local offset without the parent's turn would give. This line
    // names no tolerance and gets 0.01, while the rotation asks for 1 degree. Both are reported,
    // as a failed expectation lets the script go on.
    EXPECT_FALSE(run("load Pose\nexpect position Base/Arm 10 0 2\nexpect rotation Base 0 0 0 1\n"));
    EXPECT_NE(output.find("expected position 10 0 2 within 0.01, observed 12 0 0"), std::string::npos) << output;
    EXPECT_NE(output.find("expected rotation 0 0 0 within 1 degrees, observed 0 90 0 (90 degrees apart)"),
              std::string::npos)
        << output;
    EXPECT_FALSE(run("load Pose\nexpect position Nowhere 0 0 0\n"));
    EXPECT_NE(output.find("no object at \"Nowhere\""), std::string::npos) << output;
}

TEST_F(RunnerTest, ContentCommandAddsAFolderBesideTheScript) {
    content.write("more/Extra.json", R"({"screen": "Extra", "objects": [{"name": "Here"}]})");
    // The folder is given relative to the script's own, which run() sets to the content folder.
    // Extra lies one level down and is loaded after the command has added its folder.
    EXPECT_TRUE(run("content more\nload Extra\nexpect screen Extra\nexpect active Here\n")) << output;
}

TEST_F(RunnerTest, BrokenScreenFileIsReportedOnceAndOnlyScriptsThatNeedItFail) {
    // The list and the object are left open, so this file cannot be parsed.
    content.write("Broken.json", R"({"screen": "Broken", "objects": [)");
    // The script stays with Other, which is intact, so it passes in spite of the broken file.
    // `fresh` starts the app a second time, where the same report could come again.
    EXPECT_TRUE(run("load Other\nfresh\nload Other\n")) << output;
    auto first = output.find("t.run: bad screen data: ");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("Broken.json", first), std::string::npos) << output;
    // The phrase searched for ends 22 characters after `first`, behind the script's name. Starting
    // at 30 therefore skips this report and finds a second one if there is one.
    EXPECT_EQ(output.find("bad screen data", first + 30), std::string::npos) << "reported once\n" << output;
    EXPECT_FALSE(run("load Broken\n"));
}

TEST_F(RunnerTest, DumpPrintsTheStateAsJson) {
    EXPECT_TRUE(run("load Probe\nprefs coins int 9\ndump\ndump Canvas/Panel\n")) << output;
    auto start = output.find("t.run:3: dump\n");
    ASSERT_NE(start, std::string::npos) << output;
    auto end = output.find("t.run:4: dump\n");
    ASSERT_NE(end, std::string::npos) << output;
    // A dump is headed by its line number and the word dump, without the argument, and this
    // heading is 14 characters long with its newline. The first JSON text lies between the two
    // headings, the second runs from the later heading to the end of the output.
    auto whole = nlohmann::json::parse(output.substr(start + 14, end - start - 14));
    EXPECT_EQ(whole["screen"], "Probe");
    EXPECT_EQ(whole["store"]["coins"], 9);
    // Canvas is the first object, Probe its first child and RunnerProbe the first component there,
    // so this path ends at the second prize.
    EXPECT_EQ(whole["objects"][0]["children"][0]["components"][0]["prizes"][1]["coins"], 7500);
    // A path limits the dump to one object, and a hidden one can be printed too.
    auto panel = nlohmann::json::parse(output.substr(end + 14));
    EXPECT_EQ(panel["name"], "Panel");
    EXPECT_EQ(panel["active"], false);
}

TEST_F(RunnerTest, RegisteredCommandServesItsName) {
    std::vector<std::string> seen;
    // The host's own handler comes back afterwards.
    const tools::ScriptCommand* installed = tools::findScriptCommand("net");
    // The handler is copied before the table changes, and is null when the command has none. The
    // table outlives the test, so a handler left in it would also serve the tests that run later
    // in this process.
    tools::ScriptCommandHandler previous = installed ? installed->handler : nullptr;
    // The handler gets the words after the command's name with their quotes removed, so `the body`
    // arrives as one word. It refers to `seen`, a local of this test, so it has to be out of the
    // table before the test returns.
    tools::registerScriptCommand("net",
                                 [&](tools::HeadlessHost&, const std::vector<tools::Word>& args, std::string& failure) {
                                     for (auto& w : args) seen.push_back(w.text);
                                     if (args.size() > 1 && args[1].text == "error") {
                                         // A command reports that it could not be done by filling
                                         // `failure` and returning false. The runner prints the
                                         // text after the script line and stops.
                                         failure = "refused";
                                         return false;
                                     }
                                     return true;
                                 });
    bool passed = run("net http://example.test/a ok \"the body\"\nnet http://example.test/b error\nexpect screen X\n");
    // Put back before the checks, so the table is restored whatever they find.
    tools::registerScriptCommand("net", previous);
    EXPECT_FALSE(passed);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"http://example.test/a", "ok", "the body", "http://example.test/b", "error"}));
    EXPECT_NE(output.find("t.run:2: net http://example.test/b error: refused"), std::string::npos) << output;
    EXPECT_EQ(output.find("t.run:3:"), std::string::npos) << output;
}

TEST_F(RunnerTest, CommandOfASubsystemNotYetRegisteredFailsTheScript) {
    const tools::ScriptCommand* installed = tools::findScriptCommand("ads");
    tools::ScriptCommandHandler previous = installed ? installed->handler : nullptr;
    // With a null handler the name stays known. The script has to stop with `not available yet`, a
    // different answer from the one for an unknown command.
    tools::registerScriptCommand("ads", nullptr);
    bool passed = run("ads primary fill\nexpect screen X\n");
    tools::registerScriptCommand("ads", previous);
    EXPECT_FALSE(passed);
    EXPECT_NE(output.find("t.run:1: ads primary fill: not available yet"), std::string::npos) << output;
    EXPECT_EQ(output.find("t.run:2:"), std::string::npos) << output;
}

TEST_F(RunnerTest, SummaryCountsScriptsAndSetsTheExitStatus) {
    std::string good = content.write("good.run", "load Other\nexpect screen Other\n");
    std::string bad = content.write("bad.run", "load Other\nexpect screen Probe\n");
    // A file listed twice is run and counted twice, and the failure in the middle does not keep
    // the last one from running.
    EXPECT_EQ(runFiles({good, bad, good}), 1);
    EXPECT_NE(output.find("\n2 passed, 1 failed\n"), std::string::npos) << output;
    EXPECT_EQ(runFiles({good}), 0);
    EXPECT_NE(output.find("1 passed, 0 failed"), std::string::npos) << output;
    // A file that cannot be read counts as a failed script, so a mistyped path cannot give a
    // status of 0.
    EXPECT_EQ(runFiles({content.path() + "/missing.run"}), 1);
    EXPECT_NE(output.find("missing.run: cannot read the script"), std::string::npos) << output;
}

// What is not a script fails the run with its reason, never "passes".
TEST_F(RunnerTest, AFolderAnEmptyFileOrAFileWithoutCommandsIsNoScript) {
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    // The folder's name ends like a script's, so the name alone does not tell the two apart.
    fs::create_directories(content.path() + "/scripts.run");
    // content.write() returns the path of the file it writes, so the files are made while this
    // table is filled.
    const Case cases[] = {
        {"a folder", content.path() + "/scripts.run", "a folder, not a script"},
        {"an empty file", content.write("empty.run", ""), "an empty file, not a script"},
        {"only comments and blank lines", content.write("comments.run", "# nothing to do\n\n   \n"),
         "no command in the file"},
    };
    std::string good = content.write("good.run", "load Other\nexpect screen Other\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good script comes first and still counts as passed, so the summary has one of each.
        EXPECT_EQ(runFiles({good, c.path}), 1);
        EXPECT_NE(output.find(c.path + ": " + c.message), std::string::npos) << output;
        EXPECT_NE(output.find("1 passed, 1 failed"), std::string::npos) << output;
    }
}

// With a data folder the store outlives the run and is shared: a saved state
// to come back to, which `fresh` does not erase.
TEST_F(RunnerTest, ADataFolderKeepsTheStoreAcrossScriptsAndRuns) {
    diskStore = true;
    tools::TempDir data("throttle-runner-data");
    dataDir = data.path();
    // The 3 is written before `fresh` and checked after it. b.run then has to find it too, and
    // leaves 4 behind.
    std::string first = content.write("a.run", "load Probe\nprefs coins int 3\nfresh\nexpect prefs coins == 3\n");
    std::string second = content.write("b.run", "expect prefs coins == 3\nprefs coins int 4\n");
    EXPECT_EQ(runFiles({first, second}), 0) << output;
    EXPECT_TRUE(fs::exists(data.path() + "/progress.db"));
    // This script goes into a call of its own, so the 4 can reach it through the data folder alone
    // and not through anything the first call kept in memory.
    std::string third = content.write("c.run", "expect prefs coins == 4\n");
    EXPECT_EQ(runFiles({third}), 0) << output;
}

TEST_F(RunnerTest, EachScriptStartsFromAFreshProcessAndStore) {
    std::string first = content.write("a.run", "load Probe\nprefs coins int 3\ncall RunnerProbe.Add 1\n");
    std::string second = content.write("b.run", "expect prefs coins == absent\nexpect screen Probe\n");
    EXPECT_EQ(runFiles({first, second}), 1);
    EXPECT_NE(output.find("b.run:2: expect screen Probe: expected screen Probe, observed (no screen)"),
              std::string::npos)
        << output;
    // A failure would carry its line number, so the absence of this text shows that the store was
    // found empty.
    EXPECT_EQ(output.find("b.run:1:"), std::string::npos) << output;
}

}  // namespace
