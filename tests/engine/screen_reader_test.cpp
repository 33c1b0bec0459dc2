/*
 * Builds worlds from screen and prefab JSON and checks the result: values, references and prefab
 * merges of good data, the wording of errors for bad data, and the refusal of data past the caps.
 * The components declared first are what the data fills in: TestReaderHolder has fields of many
 * value kinds, TestReaderTarget records the calls that wired events make, and TestReaderTriple has
 * a validate hook. Many tests write files to a temporary folder and pass one to readScreenFile,
 * which fills roots and errors; others go through registered screens, checkContent or the command
 * line.
 */
#include "engine/screen_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/object.h"
#include "platform/component.h"
#include "platform/scene_event.h"
#include "platform/ui_widgets.h"
#include "tests/support/fixture.h"
#include "tools/temp_dir.h"

enum class TestReaderMode { Easy, Hard };
// The parameter only picks the overload; its value is not used. The names in the table are the
// text a screen file may give, matched by case: "Hard" is read, while "hard" and the number 1 are
// refused with the list "Easy, Hard".
const EnumInfo& enumInfo(TestReaderMode) {
    // Static, so the reference returned stays valid after the call, and the table is built once.
    static const EnumInfo e = makeEnumInfo<TestReaderMode>(
        "TestReaderMode", {{"Easy", TestReaderMode::Easy}, {"Hard", TestReaderMode::Hard}});
    return e;
}

namespace {

// A record is plain data inside a component's list, not a component: it has no registration of its
// own and is reached through the type of TestReaderHolder::levels.
struct TestReaderLevel {
    int reward = 0;
    std::string objective;
    // Not zero, so that a start left out of the data, which keeps 9, 9, 9, can be told from one
    // read as 0, 0, 0.
    Vector3 start{9, 9, 9};
    Ref<SceneObject> content;
    static void declare(RecordDecl<TestReaderLevel>& d) {
        // This name appears in errors, as in "no such field on TestReaderLevel", and the field
        // names below are the keys the JSON may use.
        d.named("TestReaderLevel")
            .field("reward", &TestReaderLevel::reward)
            .field("objective", &TestReaderLevel::objective)
            .field("start", &TestReaderLevel::start)
            .field("content", &TestReaderLevel::content);
    }
};

// Declared ahead because the two components refer to each other: the target has a Ref back to the
// holder, and the holder has one to the target.
class TestReaderHolder;

// The receiving end of wired events. Its methods take a whole number, text, an object, nothing and
// a float, and each leaves its mark in a different field, so a test can tell which ran and with
// what. picked, scaled, pings and creates are not declared as fields, so a screen file cannot set
// them and a value there comes from a call.
class TestReaderTarget : public Component {
public:
    int total = 0;
    std::string said;
    Ref<SceneObject> picked;
    float scaled = 0;
    int pings = 0;
    int creates = 0;
    Ref<TestReaderHolder> back;
    void Add(int n) { total += n; }
    void Say(const std::string& s) { said = s; }
    void Pick(SceneObject* o) { picked = o; }
    void Ping() { ++pings; }
    void Scale(float f) { scaled = f; }
    // Tells an object that was only built from one whose lifecycle has run: readScreenFile leaves
    // this at 0, and a switch to a registered screen brings it to 1 on an active object.
    void onCreate() override { ++creates; }
    static void declare(ClassDecl<TestReaderTarget>& d) {
        // The methods appear in errors in the order declared here: "their methods: Add, Say, Pick,
        // Ping, Scale". Adding or moving one changes the text that the bad data table expects.
        d.field("total", &TestReaderTarget::total)
            .field("said", &TestReaderTarget::said)
            .field("back", &TestReaderTarget::back)
            .method("Add", &TestReaderTarget::Add)
            .method("Say", &TestReaderTarget::Say)
            .method("Pick", &TestReaderTarget::Pick)
            .method("Ping", &TestReaderTarget::Ping)
            .method("Scale", &TestReaderTarget::Scale);
    }
};

// One component with many kinds of field, so that a single object in a file can try them: plain
// values, an enum, vectors, a rotation, a colour, references to an object and to components, lists
// of records and of numbers, and an event.
class TestReaderHolder : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    // Not empty, so a label that was never read does not look like one read as empty text.
    std::string label = "unset";
    TestReaderMode mode = TestReaderMode::Easy;
    Vector2 offset;
    Quaternion spin;
    Color tint;
    Ref<SceneObject> panel;
    Ref<Text> title;
    Ref<TestReaderTarget> target;
    std::vector<TestReaderLevel> levels;
    std::vector<int> numbers;
    SceneEvent onDone;
    static void declare(ClassDecl<TestReaderHolder>& d) {
        // The names given here are the JSON keys, and also the words a misspelt key is compared
        // with: "cuont" brings up "did you mean count?".
        d.field("flag", &TestReaderHolder::flag)
            .field("count", &TestReaderHolder::count)
            .field("speed", &TestReaderHolder::speed)
            .field("label", &TestReaderHolder::label)
            .field("mode", &TestReaderHolder::mode)
            .field("offset", &TestReaderHolder::offset)
            .field("spin", &TestReaderHolder::spin)
            .field("tint", &TestReaderHolder::tint)
            .field("panel", &TestReaderHolder::panel)
            .field("title", &TestReaderHolder::title)
            .field("target", &TestReaderHolder::target)
            .field("levels", &TestReaderHolder::levels)
            .field("numbers", &TestReaderHolder::numbers)
            .field("onDone", &TestReaderHolder::onDone);
    }
};

// Needs exactly three entries, as a three-stat vehicle record would.
class TestReaderTriple : public Component {
public:
    // The default has the three entries check() wants, so a component whose data leaves items out
    // passes.
    std::vector<int> items{1, 2, 3};
    // Names the field and says what was wanted; the reader puts the rest around it. With items [1,
    // 2] the pair is "items" and "three entries, got 2", and the error reads "Canvas:
    // TestReaderTriple.items: expected three entries, got 2". The word "expected" is therefore
    // left out of the text here.
    void check(DataProblems& out) const {
        if (items.size() != 3) out.push_back({"items", "three entries, got " + std::to_string(items.size())});
    }
    static void declare(ClassDecl<TestReaderTriple>& d) {
        d.field("items", &TestReaderTriple::items).validate(&TestReaderTriple::check);
    }
};

// Registration is what makes these class names usable as "type" in the JSON.
THROTTLE_COMPONENT(TestReaderTarget)
THROTTLE_COMPONENT(TestReaderHolder)
THROTTLE_COMPONENT(TestReaderTriple)

const std::string kFixtures = THROTTLE_SOURCE_DIR "/tests/content";

// Takes a null object and gives null back, so the result of at() can be passed straight in. A
// caller that goes on to read a field has to know that both the object and its component are
// there.
template <class T>
T* only(engine::Object* o) {
    return o ? o->getComponent<T>() : nullptr;
}

class ScreenReaderTest : public RuntimeTest {
protected:
    // Gives null when find() does, so a path that leads nowhere can be tested with
    // EXPECT_EQ(at(...), nullptr).
    engine::Object* at(const std::string& path) { return dynamic_cast<engine::Object*>(world().find(path)); }
};

// The numbers and names below follow reader/Sample.json, so the two change together. Assertions
// that later lines depend on, such as a pointer or a count used as an index, are ASSERTs; the
// plain comparisons are EXPECTs, which lets one run show several mismatches.
TEST_F(ScreenReaderTest, ReadsEveryValueKindReferencePrefabAndTemplate) {
    std::vector<engine::Object*> roots;
    std::vector<std::string> errors;
    // A failed read should come with an error, but the text after << must not call front() on an
    // empty list when it does not.
    ASSERT_TRUE(engine::readScreenFile(world(), kFixtures + "/reader/Sample.json", roots, errors))
        << (errors.empty() ? "" : errors.front());
    ASSERT_EQ(roots.size(), 3u);  // Canvas, Level1, then the templates' holder
    EXPECT_EQ(roots[2]->name(), "Templates");
    EXPECT_FALSE(roots[2]->activeSelf());

    engine::Object* holderObj = at("Canvas/Holder");
    auto* h = only<TestReaderHolder>(holderObj);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(holderObj->tag(), "Player");
    EXPECT_EQ(holderObj->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(holderObj->localScale(), (Vector3{2, 2, 2}));
    // Rotations are compared by the angle between them, which allows for rounding in the
    // trigonometry that comparing part by part would not.
    EXPECT_LT(Quaternion::angle(holderObj->localRotation(), Quaternion::euler(0, 90, 0)), 0.01f);

    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, 7);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "hello");
    EXPECT_EQ(h->mode, TestReaderMode::Hard);
    EXPECT_EQ(h->offset, (Vector2{3, 4}));
    EXPECT_LT(Quaternion::angle(h->spin, Quaternion::euler(0, 90, 0)), 0.01f);
    EXPECT_FLOAT_EQ(h->tint.r, 1.0f);
    EXPECT_FLOAT_EQ(h->tint.g, 0.0f);
    // A byte of 128 over 255 is about 0.50196. Dividing by 256 instead would give 0.5, far outside
    // the tolerance of 1e-6.
    EXPECT_NEAR(h->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(h->numbers, (std::vector<int>{1, 2, 3}));

    // References forward (the panel and the prefab root come later) and backward.
    engine::Object* panel = at("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(h->panel.get(), panel);
    EXPECT_EQ(h->title.get(), only<Text>(at("Canvas/Panel/Title")));
    EXPECT_EQ(h->title->text, "Hi");
    EXPECT_EQ(h->title->color, (Color{0, 0.5f, 1, 1}));
    auto* target = only<TestReaderTarget>(panel);
    EXPECT_EQ(h->target.get(), target);
    // holder and target point at each other, so whichever is read first names something that does
    // not exist yet. That is why references are resolved once the whole tree is built.
    EXPECT_EQ(target->back.get(), h);

    // Records in a list; a field not given keeps the C++ default.
    ASSERT_EQ(h->levels.size(), 2u);
    EXPECT_EQ(h->levels[0].reward, 100);
    EXPECT_EQ(h->levels[0].objective, "Reach the gate");
    EXPECT_EQ(h->levels[0].start, (Vector3{0, 0, 5}));
    EXPECT_EQ(h->levels[0].content.get(), at("Level1"));
    EXPECT_EQ(h->levels[1].start, (Vector3{9, 9, 9}));
    EXPECT_EQ(h->levels[1].content.get(), nullptr);

    // The prefab: its data under the referring object's overrides.
    engine::Object* crate = at("Level1");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag(), "Crate");
    EXPECT_EQ(crate->localPosition(), (Vector3{0, 0, 9}));
    // The target was the prefab's (its fields set), the text is added, placed disabled.
    ASSERT_EQ(crate->componentCount(), 2);
    // total comes from one layer of the data and said, checked below, from another, yet both sit
    // on one TestReaderTarget: the component count of 2 is that one and the added Text.
    EXPECT_EQ(only<TestReaderTarget>(crate)->total, 5);
    EXPECT_EQ(only<Text>(crate)->text, "added");
    EXPECT_FALSE(only<Text>(crate)->enabled());
    EXPECT_EQ(only<TestReaderTarget>(crate)->said, "crate");
    ASSERT_EQ(crate->childCount(), 2);
    EXPECT_EQ(crate->child(0)->name(), "Lid");
    EXPECT_EQ(crate->child(1)->name(), "Extra");

    // Templates are built but stay out of the running screen.
    engine::Object* coin = at("Templates/Coin");
    ASSERT_NE(coin, nullptr);
    // The template's root is inactive, so the coin is inactive through its parent, which is why no
    // lifecycle call reaches it.
    EXPECT_FALSE(coin->activeInHierarchy());
    EXPECT_EQ(only<TestReaderTarget>(coin)->total, 1);

    // The wired event calls each method with its argument kind.
    h->onDone.invoke(CallArg::ofFloat(0.25f));
    EXPECT_EQ(target->total, 3);
    EXPECT_EQ(target->said, "well done");
    EXPECT_EQ(target->picked.get(), crate);
    EXPECT_EQ(target->pings, 1);
    // Scale is the dynamic call and gets the invoker's 0.25. The calls checked above keep the
    // arguments written in the data, so total is 3 whatever value invoke() is given.
    EXPECT_FLOAT_EQ(target->scaled, 0.25f);

    // Nothing ran yet: the loader runs the lifecycle after building.
    EXPECT_EQ(only<TestReaderTarget>(crate)->creates, 0);
}

// A prefab's children are reached by name: an instance sets what differs in
// a child (or a grandchild) without writing the rest of it out again.
TEST_F(ScreenReaderTest, ChildNamedLikeAPrefabsChildMergesIntoIt) {
    tools::TempDir content("throttle-reader");
    content.write("prefabs/label.json",
                  R"({"name": "Label", "components": [{"type": "Text", "text": "?", "fontSize": 20}]})");
    // A prefab path starts at the folder of the screen file, not at that of the file it is written
    // in: tile.json lies in prefabs/ itself and still writes "prefabs/label.json".
    content.write("prefabs/tile.json", R"({"name": "Tile", "components": [{"type": "TestReaderTarget", "total": 1}],
        "children": [
          {"name": "Number", "position": [0, 1, 0], "prefab": "prefabs/label.json",
           "components": [{"type": "Text", "fontSize": 30}]},
          {"name": "Frame", "children": [{"name": "Corner", "components": [{"type": "TestReaderTarget", "said": "tl"}]}]}
        ]})");
    // Two instances of one prefab. Plain changes nothing and serves as the control; Seven sets a
    // field in a child, a position in a grandchild, and adds a child the prefab does not have.
    std::string file = content.write("Grid.json", R"({"screen": "Grid", "objects": [
        {"name": "Plain", "prefab": "prefabs/tile.json"},
        {"name": "Seven", "prefab": "prefabs/tile.json", "children": [
          {"name": "Number", "components": [{"type": "Text", "text": "7"}]},
          {"name": "Frame", "children": [{"name": "Corner", "position": [2, 0, 0]}]},
          {"name": "Badge"}
        ]}
    ]})");
    std::vector<engine::Object*> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::readScreenFile(world(), file, roots, errors)) << (errors.empty() ? "" : errors.front());

    struct Case {
        const char* path;
        std::string text;
        int fontSize;
        Vector3 position;
    };
    const Case cases[] = {
        // The label's own prefab, the tile's override of it, then the instance's.
        {"Seven/Number", "7", 30, {0, 1, 0}},
        // The other instance of the same prefab keeps the prefab's data.
        {"Plain/Number", "?", 30, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::Object* label = at(c.path);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(only<Text>(label), nullptr);
        // The layers are laid over each other field by field. For Seven/Number, text is "?" in the
        // label, not set by the tile, and "7" in the instance; fontSize is 20 in the label, 30 in
        // the tile, and not set by the instance. The result is "7" at 30.
        EXPECT_EQ(only<Text>(label)->text, c.text);
        EXPECT_EQ(only<Text>(label)->fontSize, c.fontSize);
        EXPECT_EQ(label->localPosition(), c.position);
        // A Text written in an outer layer goes into the Text that is there already. Were it added
        // as a new component, the count would be 2 or 3.
        EXPECT_EQ(label->componentCount(), 1);
    }
    // A grandchild is reached through its parent's name; what it does not set stays.
    engine::Object* corner = at("Seven/Frame/Corner");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->localPosition(), (Vector3{2, 0, 0}));
    EXPECT_EQ(only<TestReaderTarget>(corner)->said, "tl");
    // Seven moved its own corner. Had the merge written into the prefab's shared data, this one
    // would stand at 2, 0, 0 too.
    EXPECT_EQ(at("Plain/Frame/Corner")->localPosition(), (Vector3{0, 0, 0}));
    // Merged children keep the prefab's order; a new name is appended.
    engine::Object* seven = at("Seven");
    ASSERT_EQ(seven->childCount(), 3);
    EXPECT_EQ(seven->child(0)->name(), "Number");
    EXPECT_EQ(seven->child(1)->name(), "Frame");
    EXPECT_EQ(seven->child(2)->name(), "Badge");
    // Badge belongs to Seven alone, so the other instance still has the prefab's two children.
    EXPECT_EQ(at("Plain")->childCount(), 2);
}

// Prefab files are kept parsed between loads; a prefab rewritten, replaced
// or removed on disk is what the next load sees.
TEST_F(ScreenReaderTest, APrefabChangedOnDiskIsReadAgainOnTheNextLoad) {
    tools::TempDir content("throttle-reader");
    std::string file = content.write(
        "Crates.json", R"({"screen": "Crates", "objects": [{"name": "A", "prefab": "prefabs/box.json"}]})");
    // Loads the screen, notes A's total and destroys what was built, so that the next step's
    // at("A") cannot find an object left from this one. A load that fails gives -1, a value none
    // of the files contain, and leaves roots empty.
    auto totalAfterLoad = [&](int& total) {
        std::vector<engine::Object*> roots;
        std::vector<std::string> errors;
        bool ok = engine::readScreenFile(world(), file, roots, errors);
        total = ok ? only<TestReaderTarget>(at("A"))->total : -1;
        world().destroyObjects(roots);
        return ok;
    };
    const std::string box = R"({"name": "Box", "components": [{"type": "TestReaderTarget", "total": 1}]})";
    struct Step {
        const char* what;
        std::function<void()> change;
        bool loads;
        int total;
    };
    // The steps share one folder and run in order, each on the disk as the one before left it, so
    // a step cannot be moved or dropped without looking at its neighbours.
    const Step steps[] = {
        {"first read", [&] { content.write("prefabs/box.json", box); }, true, 1},
        {"read again unchanged", [] {}, true, 1},
        // A second later, as an author's edit would be: within one tick of the
        // file system's clock only the inode's change time may tell.
        {"rewritten in place, the same size",
         [&] {
             // total goes from 1 to 7, one digit for another, so the file's size stays the same
             // and cannot give the change away.
             std::string path = content.write(
                 "prefabs/box.json", R"({"name": "Box", "components": [{"type": "TestReaderTarget", "total": 7}]})");
             std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
         },
         true, 7},
        {"replaced by another file",
         [&] {
             content.write("prefabs/next.json",
                           R"({"name": "Box", "components": [{"type": "TestReaderTarget", "total": 42}]})");
             // The rename puts another file at the old path in place of rewriting the old one, so
             // what was remembered about box.json now belongs to a file that is gone from there.
             std::rename((content.path() + "/prefabs/next.json").c_str(),
                         (content.path() + "/prefabs/box.json").c_str());
         },
         true, 42},
        {"removed", [&] { std::remove((content.path() + "/prefabs/box.json").c_str()); }, false, -1},
        {"written back", [&] { content.write("prefabs/box.json", box); }, true, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Set to 0, which no step expects, so a total that was never written would fail the check.
        int total = 0;
        EXPECT_EQ(totalAfterLoad(total), step.loads);
        EXPECT_EQ(total, step.total);
    }
}

TEST_F(ScreenReaderTest, RegisteredScreenStartsFromItsDataOnEveryVisit) {
    std::vector<std::string> errors;
    // Registration takes the screen's name from inside the file: Sample.json is known as
    // "ReaderSample", and that is the name to switch to.
    ASSERT_TRUE(engine::registerContentScreens(rt->screens(), kFixtures + "/reader", errors));
    ASSERT_TRUE(rt->screens().hasScreen("ReaderSample"));
    ASSERT_TRUE(rt->screens().switchTo("ReaderSample"));
    auto* crate = only<TestReaderTarget>(at("Level1"));
    ASSERT_NE(crate, nullptr);
    // Unlike a bare readScreenFile, switchTo runs the lifecycle: onCreate ran once on the active
    // crate and not at all on the coin under the inactive Templates root.
    EXPECT_EQ(crate->creates, 1);
    EXPECT_EQ(only<TestReaderTarget>(at("Templates/Coin"))->creates, 0);
    // Spoils the live object. Switching to the screen that is already showing has to build it
    // anew, which brings total back to the 5 in the data.
    crate->total = 99;

    ASSERT_TRUE(rt->screens().switchTo("ReaderSample"));
    EXPECT_EQ(only<TestReaderTarget>(at("Level1"))->total, 5);
    // Canvas, Level1 and Templates again. Roots of the first visit left standing would make it
    // six.
    EXPECT_EQ(world().screenRoots().size(), 3u);
}

TEST_F(ScreenReaderTest, EachLoadReadsTheFileAgain) {
    tools::TempDir content("throttle-reader");
    // The raw string stops just after the opening quote of the value; said follows as it is, and
    // the tail closes the quote and the brackets. said must therefore hold nothing that JSON would
    // need to escape.
    auto screen = [](const char* said) {
        return std::string(
                   R"({"screen": "Edit", "objects": [{"name": "T", "components": [{"type": "TestReaderTarget", "said": ")") +
               said + "\"}]}]}";
    };
    content.write("Edit.json", screen("one"));
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::registerContentScreens(rt->screens(), content.path(), errors));
    ASSERT_TRUE(rt->screens().switchTo("Edit"));
    EXPECT_EQ(only<TestReaderTarget>(at("T"))->said, "one");
    // Rewritten after registration and after a first visit, so text kept from either would still
    // say "one".
    content.write("Edit.json", screen("two"));
    ASSERT_TRUE(rt->screens().switchTo("Edit"));
    EXPECT_EQ(only<TestReaderTarget>(at("T"))->said, "two");
}

TEST_F(ScreenReaderTest, BadScreenLeavesTheCurrentOneStanding) {
    tools::TempDir content("throttle-reader");
    content.write("Good.json", R"({"screen": "Good", "objects": [{"name": "Stay"}]})");
    // Registration needs only a screen name it can read, so this file is accepted there. Its
    // unknown component type comes out when the screen is switched to, which is the moment this
    // test is about.
    content.write("Bad.json", R"({"screen": "Bad", "objects": [{"name": "Gone", "components": [{"type": "Nope"}]}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::registerContentScreens(rt->screens(), content.path(), errors));
    ASSERT_TRUE(rt->screens().switchTo("Good"));
    // Taken while Good is up. The same count after the failed switch means that Good lost nothing
    // and that no part of Bad stayed behind.
    std::size_t objects = world().objectCount();

    EXPECT_FALSE(rt->screens().switchTo("Bad"));
    EXPECT_EQ(rt->screens().activeSceneName(), "Good");
    EXPECT_NE(at("Stay"), nullptr);
    EXPECT_EQ(at("Gone"), nullptr);
    EXPECT_EQ(world().objectCount(), objects);
    // switchTo answers with just false, so the reason has to be found in the log.
    EXPECT_TRUE(log.contains("unknown component type \"Nope\""));
}

TEST_F(ScreenReaderTest, FilesThatCannotNameAScreenAreNotRegistered) {
    tools::TempDir content("throttle-reader");
    content.write("A.json", R"({"screen": "Same", "objects": []})");
    content.write("B.json", R"({"screen": "Same", "objects": []})");
    content.write("C.json", R"({"objects": []})");
    content.write("D.json", "{ \"screen\": ");
    // A file in the prefabs folder is not taken for a screen, so its lack of a "screen" key is no
    // error. That leaves three errors, for B, C and D.
    content.write("prefabs/p.json", R"({"name": "NotAScreen"})");
    std::vector<std::string> errors;
    EXPECT_FALSE(engine::registerContentScreens(rt->screens(), content.path(), errors));
    // A false return means that some file was refused, not that nothing was registered: A.json
    // came first and keeps the name Same, and B.json is refused for repeating it.
    EXPECT_EQ(rt->screens().screenNames(), std::vector<std::string>{"Same"});
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("B.json: the screen Same is already defined by"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("C.json: \"screen\": expected the screen's name as text"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("D.json: invalid JSON at line 1, column"), std::string::npos) << errors[2];
}

// One object "Canvas" holding `components`, beside an inactive "Canvas/Panel" with a target.
std::string screenWith(const std::string& components, const std::string& extraRoots = "") {
    // The text of components goes between the brackets of an array, so it may hold several objects
    // parted by commas. Panel and its TestReaderTarget are there to give references and event
    // calls something to find, or to miss by one detail.
    return R"({"screen": "Bad", "objects": [{"name": "Canvas", "components": [)" + components +
           R"(], "children": [{"name": "Panel", "active": false, "components": [{"type": "TestReaderTarget"}]}]})" +
           extraRoots + "]}";
}

// fields is the inside of a JSON object and follows the type after a comma, so it cannot be empty:
// that would leave a comma before the closing brace.
std::string holderWith(const std::string& fields) {
    return screenWith(R"({"type": "TestReaderHolder", )" + fields + "}");
}

// onDone is a list with this one call in it, which is why errors about the call name
// TestReaderHolder.onDone[0].
std::string callOf(const std::string& call) { return holderWith(R"("onDone": [)" + call + "]"); }

// error may stop early: a row such as "A: prefab " fixes the place and the kind of error and
// leaves the rest of the message open.
struct BadCase {
    const char* what;
    std::string file;
    std::string error;  // the first error, after "<file>: "
};

TEST_F(ScreenReaderTest, BadDataNamesObjectFieldAndWhatWasExpected) {
    const std::vector<BadCase> cases = {
        {"unknown type", screenWith(R"({"type": "TestReaderHoldr"})"),
         "Canvas: unknown component type \"TestReaderHoldr\"; did you mean TestReaderHolder?"},
        {"unknown field", holderWith(R"("cuont": 3)"),
         "Canvas: TestReaderHolder.cuont: no such field on TestReaderHolder; did you mean count?"},
        {"enum member", holderWith(R"("mode": "hard")"),
         "Canvas: TestReaderHolder.mode: expected one of Easy, Hard, got \"hard\""},
        {"enum by number", holderWith(R"("mode": 1)"),
         "Canvas: TestReaderHolder.mode: expected one of Easy, Hard, got 1"},
        {"int given a fraction", holderWith(R"("count": 1.5)"),
         "Canvas: TestReaderHolder.count: expected a whole number (int), got 1.5"},
        {"bool given a number", holderWith(R"("flag": 1)"),
         "Canvas: TestReaderHolder.flag: expected true or false, got 1"},
        {"float beyond any float", holderWith(R"("speed": 1e40)"),
         "Canvas: TestReaderHolder.speed: expected a number from -10000000 to 10000000, got 1e40"},
        {"text given a number", holderWith(R"("label": 3)"),
         "Canvas: TestReaderHolder.label: expected text in double quotes, got 3"},
        {"vector of the wrong size", holderWith(R"("offset": [1])"),
         "Canvas: TestReaderHolder.offset: expected [x, y], got an array of 1"},
        {"colour out of range", holderWith(R"("tint": [255, 0, 0])"),
         "Canvas: TestReaderHolder.tint: expected a colour: [r, g, b] or [r, g, b, a] from 0 to 1, or \"#RRGGBB\" or "
         "\"#RRGGBBAA\", got an array of 3"},
        {"colour bad hex", holderWith(R"("tint": "#GG0000")"),
         "Canvas: TestReaderHolder.tint: expected a colour: [r, g, b] or [r, g, b, a] from 0 to 1, or \"#RRGGBB\" or "
         "\"#RRGGBBAA\", got \"#GG0000\""},
        {"list given a scalar", holderWith(R"("numbers": 3)"),
         "Canvas: TestReaderHolder.numbers: expected an array (list of int), got 3"},
        {"list element", holderWith(R"("numbers": [1, "two"])"),
         "Canvas: TestReaderHolder.numbers[1]: expected a whole number (int), got \"two\""},
        {"record field", holderWith(R"("levels": [{"rewrd": 5}])"),
         "Canvas: TestReaderHolder.levels[0].rewrd: no such field on TestReaderLevel; did you mean reward?"},
        {"record given a scalar", holderWith(R"("levels": [5])"),
         "Canvas: TestReaderHolder.levels[0]: expected a TestReaderLevel record { \"field\": value, ... }, got 5"},
        {"broken object reference", holderWith(R"("panel": "Canvas/Pause")"),
         "Canvas: TestReaderHolder.panel: no object at Canvas/Pause"},
        {"reference in a record", holderWith(R"("levels": [{"content": "Nowhere"}])"),
         "Canvas: TestReaderHolder.levels[0].content: no object at Nowhere"},
        {"object reference given a component", holderWith(R"("panel": "Canvas/Panel:TestReaderTarget")"),
         "Canvas: TestReaderHolder.panel: expected an object path, got the component path "
         "\"Canvas/Panel:TestReaderTarget\""},
        {"no component of the field's type", holderWith(R"("target": "Canvas")"),
         "Canvas: TestReaderHolder.target: Canvas has no TestReaderTarget component"},
        {"named component of another type", holderWith(R"("target": "Canvas:TestReaderHolder")"),
         "Canvas: TestReaderHolder.target: expected a TestReaderTarget, got TestReaderHolder at Canvas"},
        {"named component absent", holderWith(R"("title": "Canvas/Panel:Text")"),
         "Canvas: TestReaderHolder.title: Canvas/Panel has no Text component"},
        {"event method unknown", callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Ad", "arg": 1})"),
         "Canvas: TestReaderHolder.onDone[0]: Canvas/Panel:TestReaderTarget has no method \"Ad\"; did you mean Add?"},
        {"event method on no component", callOf(R"({"target": "Canvas/Panel", "method": "Jump"})"),
         "Canvas: TestReaderHolder.onDone[0]: no component at Canvas/Panel has a method \"Jump\"; their methods: Add, "
         "Say, Pick, Ping, Scale"},
        {"event argument kind",
         callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Add", "arg": "three"})"),
         "Canvas: TestReaderHolder.onDone[0]: TestReaderTarget.Add takes an integer argument, got \"three\""},
        {"event argument missing", callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Say"})"),
         "Canvas: TestReaderHolder.onDone[0]: TestReaderTarget.Say takes a text argument, got none"},
        {"event argument not wanted",
         callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Ping", "arg": 2})"),
         "Canvas: TestReaderHolder.onDone[0]: TestReaderTarget.Ping takes no argument, got 2"},
        {"event object argument",
         callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Pick", "arg": {"object": "Lost"}})"),
         "Canvas: TestReaderHolder.onDone[0]: no object at Lost"},
        {"event object argument naming a component",
         callOf(
             R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Pick", "arg": {"object": "Canvas:TestReaderHolder"}})"),
         "Canvas: TestReaderHolder.onDone[0]: TestReaderTarget.Pick takes an object, got the component path "
         "\"Canvas:TestReaderHolder\""},
        {"dynamic call with its own argument",
         callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Scale", "dynamic": true, "arg": 2})"),
         "Canvas: TestReaderHolder.onDone[0]: a dynamic call takes the invoker's value, so it cannot also give "
         "\"arg\""},
        {"event target missing", callOf(R"({"target": "Canvas/Lost:TestReaderTarget", "method": "Ping"})"),
         "Canvas: TestReaderHolder.onDone[0]: no object at Canvas/Lost"},
        {"dynamic call to a no-argument method",
         callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "method": "Ping", "dynamic": true})"),
         "Canvas: TestReaderHolder.onDone[0]: TestReaderTarget.Ping takes no argument, so it cannot be dynamic"},
        {"event key misspelt", callOf(R"({"target": "Canvas/Panel:TestReaderTarget", "methd": "Ping"})"),
         "Canvas: TestReaderHolder.onDone[0]: unknown key \"methd\" in a call; a call has target, method, arg and "
         "dynamic"},
        {"validate hook", screenWith(R"({"type": "TestReaderTriple", "items": [1, 2]})"),
         "Canvas: TestReaderTriple.items: expected three entries, got 2"},
        {"object key misspelt", R"({"screen": "Bad", "objects": [{"name": "A", "childs": []}]})",
         "A: unknown key \"childs\"; did you mean children?"},
        // A key the reader once used for itself is an author's unknown key like any other.
        {"reader's own marker written by hand", R"({"screen": "Bad", "objects": [{"name": "A", "__prefab": 5}]})",
         "A: unknown key \"__prefab\""},
        {"object without a name", R"({"screen": "Bad", "objects": [{"name": "A", "children": [{"active": true}]}]})",
         "A/?: \"name\": expected the object's name as text, got nothing"},
        {"pose of the wrong shape", R"({"screen": "Bad", "objects": [{"name": "A", "position": [1, 2]}]})",
         "A: position: expected [x, y, z], got an array of 2"},
        {"ambiguous template names", R"({"screen": "Bad", "objects": [], "templates": [{"name": "T"}, {"name": "T"}]})",
         "Templates/T: two templates share this name, so paths to it are ambiguous"},
        {"ambiguous sibling names",
         R"({"screen": "Bad", "objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}]}]})",
         "A/B: two children of A share this name, so paths to it are ambiguous"},
        {"missing prefab", R"({"screen": "Bad", "objects": [{"name": "A", "prefab": "prefabs/none.json"}]})",
         "A: prefab "},
        {"prefab outside the folder", R"({"screen": "Bad", "objects": [{"name": "A", "prefab": "../secret.json"}]})",
         "A: \"prefab\": expected a path inside the content folder, got \"../secret.json\""},
        {"prefab including itself", R"({"screen": "Bad", "objects": [{"name": "A", "prefab": "prefabs/loop.json"}]})",
         "A: prefab prefabs/loop.json includes itself"},
        {"prefab holding itself in a child",
         R"({"screen": "Bad", "objects": [{"name": "A", "prefab": "prefabs/nest.json"}]})",
         "A/Inner: prefab prefabs/nest.json includes itself"},
        {"field error inside a prefab", R"({"screen": "Bad", "objects": [{"prefab": "prefabs/broken.json"}]})",
         "Broken (prefab prefabs/broken.json): TestReaderHolder.count: expected a whole number (int), got \"x\""},
        {"screen key misspelt", R"({"screen": "Bad", "object": []})",
         "unknown key \"object\"; a screen has screen, objects and templates"},
        {"key given twice", holderWith(R"("count": 1, "count": 2)"), "the key \"count\" is given twice in one object"},
        {"invalid JSON", "{\n  \"screen\": \"Bad\",\n  \"objects\": [ { \"name\": \"A\" ] }\n",
         "invalid JSON at line 3, column 30: syntax error"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, with three faulty prefabs in each one. A case expects its
        // own error first, so a prefab that its screen does not name must not get in the way.
        tools::TempDir content("throttle-reader");
        // Names itself as its own prefab, so reading it never reaches an end; the reader has to
        // notice the repeat.
        content.write("prefabs/loop.json", R"({"name": "Loop", "prefab": "prefabs/loop.json"})");
        // The same circle by way of a child: A is made from nest.json, whose child Inner asks for
        // nest.json again, so the error is placed at A/Inner and not at A.
        content.write("prefabs/nest.json",
                      R"({"name": "Nest", "children": [{"name": "Inner", "prefab": "prefabs/nest.json"}]})");
        // Its one error lies inside the prefab, so the message has to name the prefab file beside
        // the object, while the line still begins with the screen file that was read.
        content.write("prefabs/broken.json",
                      R"({"name": "Broken", "components": [{"type": "TestReaderHolder", "count": "x"}]})");
        std::string file = content.write("Bad.json", c.file);
        std::size_t objects = world().objectCount();
        std::vector<engine::Object*> roots;
        std::vector<std::string> errors;
        EXPECT_FALSE(engine::readScreenFile(world(), file, roots, errors));
        EXPECT_TRUE(roots.empty());
        // An error may be found when part of the tree already stands, so the count is compared
        // with the one taken before the read: objects made on the way must be gone again.
        EXPECT_EQ(world().objectCount(), objects);
        ASSERT_FALSE(errors.empty());
        // Compares the start of the message only: the file, the two characters ": ", and c.error.
        // What follows is not looked at, so a row may give a whole message or just its beginning.
        EXPECT_EQ(errors.front().substr(0, file.size() + 2 + c.error.size()), file + ": " + c.error);
    }
}

TEST_F(ScreenReaderTest, EveryErrorOfAFileIsReported) {
    tools::TempDir content("throttle-reader");
    // Three wrong fields and one right one: 2 is a fair value for the float speed, so three errors
    // are expected, not four.
    std::string file =
        content.write("Bad.json", holderWith(R"("mode": "Medium", "panel": "Lost", "count": "seven", "speed": 2)"));
    std::vector<engine::Object*> roots;
    std::vector<std::string> errors;
    EXPECT_FALSE(engine::readScreenFile(world(), file, roots, errors));
    // Values in the order written; references once the whole tree is built.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("TestReaderHolder.mode"), std::string::npos);
    EXPECT_NE(errors[1].find("TestReaderHolder.count"), std::string::npos);
    EXPECT_NE(errors[2].find("TestReaderHolder.panel"), std::string::npos);

    // A component that could not be read is reported once, not again by
    // every reference and call that looks for it.
    file = content.write("Unknown.json", R"({"screen": "Bad", "objects": [
        {"name": "Canvas", "components": [{"type": "TestReaderHolder", "target": "Lost",
            "onDone": [{"target": "Lost", "method": "Ping"}]}]},
        {"name": "Lost", "components": [{"type": "TestReaderGone"}]}]})");
    // Emptied here, so the count below is that of this file alone.
    errors.clear();
    EXPECT_FALSE(engine::readScreenFile(world(), file, roots, errors));
    // One error, not three: the target field and the onDone call lead to Lost as well, and their
    // failure only follows from the component that could not be read.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Lost: unknown component type \"TestReaderGone\""), std::string::npos) << errors[0];
}

// The caps of the screen reader for one test, put back after it.
struct ScreenLimitsForTest {
    // screenLimits() gives access to one shared set of caps, so this takes a copy before a test
    // changes it.
    engine::ScreenLimits saved = engine::screenLimits();
    // Runs on a failed ASSERT's early return too, so a lowered cap does not reach the tests that
    // run later in the same process.
    ~ScreenLimitsForTest() { engine::screenLimits() = saved; }
};

// Screen data made to crash the game or stall its loading is refused with
// the file, the object and the field named, and nothing of it is built. The
// shipped caps refuse each of these after reading a handful of files.
TEST_F(ScreenReaderTest, HostileScreensAreRefusedByTheirCaps) {
    // Lives until the end of the test, past the last case. Its saved copy also serves to reset the
    // caps between cases.
    ScreenLimitsForTest restore;
    struct Case {
        const char* what;
        // Gets the case's own folder, and has to leave a Bad.json at its top, since the loop below
        // reads that path.
        std::function<void(const tools::TempDir&)> files;  // writes Bad.json and what it uses
        std::string error;                                 // found in the first error, after "<file>: "
        // Does nothing unless a case sets it, so a case without it runs under the shipped caps.
        std::function<void()> limits = [] {};
    };
    auto screenOf = [](const std::string& objects) { return R"({"screen": "Bad", "objects": [)" + objects + "]}"; };
    const std::vector<Case> cases = {
        {"a prefab chain 9 000 deep, each prefab made from the next",
         [&](const tools::TempDir& d) {
             // The last file names no prefab, so the chain does end and no file includes itself.
             // The check for circles cannot refuse it; the cap on depth has to.
             for (int i = 0; i < 9000; ++i)
                 d.write("prefabs/chain/p" + std::to_string(i) + ".json",
                         i + 1 < 9000
                             ? R"({"name": "P", "prefab": "prefabs/chain/p)" + std::to_string(i + 1) + R"(.json"})"
                             : R"({"name": "P"})");
             d.write("Bad.json", screenOf(R"({"name": "A", "prefab": "prefabs/chain/p0.json"})"));
         },
         "A: prefabs nested more than 16 deep"},
        {"a prefab chain 9 000 deep through children",
         [&](const tools::TempDir& d) {
             // Here each level also adds an object C, so the path in the error grows with the
             // depth and the expected text starts in the middle of it, at "/C/C". With p0 as level
             // 1, p15 is level 16, and p16 would be the seventeenth.
             for (int i = 0; i < 9000; ++i)
                 d.write("prefabs/nest/p" + std::to_string(i) + ".json",
                         i + 1 < 9000 ? R"({"name": "P", "children": [{"name": "C", "prefab": "prefabs/nest/p)" +
                                            std::to_string(i + 1) + R"(.json"}]})"
                                      : R"({"name": "P"})");
             d.write("Bad.json", screenOf(R"({"name": "A", "prefab": "prefabs/nest/p0.json"})"));
         },
         "/C/C: prefabs nested more than 16 deep (prefabs/nest/p16.json inside prefabs/nest/p15.json)"},
        {"100 000 overlapping box colliders from small prefab files",
         [&](const tools::TempDir& d) {
             d.write("prefabs/box/x0.json",
                     R"({"name": "Box", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})");
             // x0 holds one collider, and x1 to x5 hold ten copies of the level below, so x5
             // stands for 10 x 10 x 10 x 10 x 10 = 100 000 colliders in six small files. That is
             // six prefab levels, well under the cap of 16, so the count of colliders is what
             // stops it.
             for (int level = 1; level <= 5; ++level) {
                 std::string children;
                 for (int i = 0; i < 10; ++i)
                     children += std::string(i ? ", " : "") + R"({"name": "N)" + std::to_string(i) +
                                 R"(", "prefab": "prefabs/box/x)" + std::to_string(level - 1) + R"(.json"})";
                 d.write("prefabs/box/x" + std::to_string(level) + ".json",
                         R"({"name": "Group", "children": [)" + children + "]}");
             }
             d.write("Bad.json", screenOf(R"({"name": "A", "prefab": "prefabs/box/x5.json"})"));
         },
         "more than 5000 colliders (with those of its prefabs), the most a screen may have"},
        {"a 200 MB screen (sparse: its size is what is refused, before it is read)",
         [&](const tools::TempDir& d) {
             // 200 << 20 is 200 x 1 048 576 = 209 715 200, the number of bytes the error must
             // give. resize_file fills the added length with zeros.
             std::filesystem::resize_file(d.write("Bad.json", screenOf(R"({"name": "A"})")), 200u << 20);
         },
         "the file is 209715200 bytes, more than the 16 MiB a screen or prefab file may be"},
        {"a 20 MB prefab",
         [&](const tools::TempDir& d) {
             // 20 MiB against the cap of 16. The file at fault is the prefab, but the error is
             // placed at A, the object that asks for it.
             std::filesystem::resize_file(d.write("prefabs/big.json", R"({"name": "Big"})"), 20u << 20);
             d.write("Bad.json", screenOf(R"({"name": "A", "prefab": "prefabs/big.json"})"));
         },
         "A: prefab "},
        {"2 400 objects over an object cap lowered to 1 000",
         [&](const tools::TempDir& d) {
             std::string objects;
             // Each object gets a name of its own, O0 to O2399, so no error about shared names can
             // take the place of the one expected.
             for (int i = 0; i < 2400; ++i)
                 objects += std::string(i ? ", " : "") + R"({"name": "O)" + std::to_string(i) + R"("})";
             d.write("Bad.json", screenOf(objects));
         },
         "more than 1000 objects (with those of its prefabs), the most a screen may have",
         [] { engine::screenLimits().objects = 1000; }},
        {"objects nested 200 deep in one file",
         [&](const tools::TempDir& d) {
             // Built from the inside out: each round wraps what is there in a new parent, so 200
             // rounds make 201 levels with the leaf. No prefab takes part, so this meets the cap
             // of 128 on objects and not the one of 16 on prefabs.
             std::string o = R"({"name": "Leaf"})";
             for (int i = 0; i < 200; ++i) o = R"({"name": "N", "children": [)" + o + "]}";
             d.write("Bad.json", screenOf(o));
         },
         "objects nested more than 128 deep (with those of its prefabs), the most a screen may have"},
        {"1e400 in a position",
         [&](const tools::TempDir& d) { d.write("Bad.json", screenOf(R"({"name": "A", "position": [1e400, 0, 0]})")); },
         "A: position: expected [x, y, z] with each part a number from -10000000 to 10000000, got 1e400 at [0]"},
        {"a mass of 3e38",
         [&](const tools::TempDir& d) {
             // 3e38 still fits a float, whose largest value is about 3.4e38, so a test for
             // infinity alone would let it through; the range of 10 000 000 either way refuses it.
             d.write("Bad.json", screenOf(R"({"name": "A", "components": [{"type": "RigidBody", "mass": 3e38}]})"));
         },
         "A: RigidBody.mass: expected a number from -10000000 to 10000000, got 3e38"},
        {"an infinite box size",
         [&](const tools::TempDir& d) {
             // -1e400 is beyond even a double, yet the error has to quote it as the file wrote it
             // and say which part it is: [1], the second of three.
             d.write("Bad.json",
                     screenOf(R"({"name": "A", "components": [{"type": "BoxCollider", "size": [1, -1e400, 1]}]})"));
         },
         "A: BoxCollider.size: expected [x, y, z] with each part a number from -10000000 to 10000000, got -1e400 at "
         "[1]"},
        {"a scale of 1e30",
         [&](const tools::TempDir& d) { d.write("Bad.json", screenOf(R"({"name": "A", "scale": [1, 1e30, 1]})")); },
         "A: scale: expected [x, y, z] with each part a number from -10000000 to 10000000, got 1e30 at [1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back before each case, since a cap lowered for one case would otherwise hold for
        // those after it. The case's own limits() comes next.
        engine::screenLimits() = restore.saved;
        c.limits();
        tools::TempDir content("throttle-reader");
        c.files(content);
        const std::string file = content.path() + "/Bad.json";
        std::size_t objects = world().objectCount();
        std::vector<engine::Object*> roots;
        std::vector<std::string> errors;
        EXPECT_FALSE(engine::readScreenFile(world(), file, roots, errors));
        EXPECT_TRUE(roots.empty());
        EXPECT_EQ(world().objectCount(), objects) << "nothing of it is left built";
        ASSERT_FALSE(errors.empty());
        // rfind with a start position of 0 looks at the very beginning only, so this asks whether
        // the message starts with the file's name. The expected text may then stand anywhere in
        // it, since the object's path before it differs from case to case.
        EXPECT_EQ(errors.front().rfind(file + ": ", 0), 0u) << errors.front();
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
        EXPECT_EQ(errors.size(), 1u) << "a cap is said once, not for every object past it: " << errors.back();
    }
}

// The caps leave room for what the game ships and what it is growing into:
// a level file included from the Gameplay screen as a prefab, made of
// pieces that are prefabs of prefabs, sixteen prefab levels in all.
TEST_F(ScreenReaderTest, PrefabsUpToTheDepthCapStillLoad) {
    tools::TempDir content("throttle-reader");
    // piece0 is made from piece1 and so on to piece13, which names no prefab and holds the one
    // collider. Reading piece0 therefore goes through all fourteen files.
    for (int i = 0; i < 14; ++i)
        content.write("prefabs/piece" + std::to_string(i) + ".json",
                      i + 1 < 14
                          ? R"({"name": "Piece", "prefab": "prefabs/piece)" + std::to_string(i + 1) + R"(.json"})"
                          : R"({"name": "Piece", "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]})");
    // 9999999 is the last whole number inside the limit of 10 000 000, so a valid position near
    // the edge of the range is tried here too.
    content.write("levels/level1.json",
                  R"({"name": "Level1", "children": [{"name": "Ramp", "prefab": "prefabs/piece0.json",
                      "position": [0, 0, 9999999]}]})");
    const std::string file = content.write(
        "Gameplay.json", R"({"screen": "Gameplay", "objects": [{"name": "Level", "prefab": "levels/level1.json"}]})");
    std::vector<engine::Object*> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::readScreenFile(world(), file, roots, errors)) << ::testing::PrintToString(errors);
    // The path starts with Level, the name given in Gameplay.json, and not with the prefab's own
    // name Level1: the object that asks for a prefab has the last word on its name.
    EXPECT_TRUE(at("Level/Ramp"));
    world().destroyObjects(roots);
}

// A plain TEST without the runtime fixture: checkContent needs only a folder and hands back its
// errors as a list.
TEST(CheckContentTest, ListsTheErrorsOfEveryScreen) {
    tools::TempDir content("throttle-reader");
    content.write("One.json", holderWith(R"("count": 1.5)"));
    content.write("Two.json", R"({"screen": "Two", "objects": [{"name": "X", "components": [{"type": "Imag"}]}]})");
    content.write("Three.json", R"({"screen": "Three", "objects": [{"name": "Fine", "prefab": "prefabs/used.json"}]})");
    content.write("prefabs/used.json", R"({"name": "Used"})");
    // Gives the key "name" twice, which only a check of the file on its own can find, since no
    // screen here leads to it.
    content.write("prefabs/unused.json", R"({"name": "Unused", "name": "Twice"})");
    content.write("prefabs/list.json", "[]");
    // A broken prefab a screen uses is reported where it is used, and only there.
    content.write("Four.json", R"({"screen": "Four", "objects": [{"name": "Bad", "prefab": "prefabs/outer.json"}]})");
    // A link between screen and fault: Four.json uses outer.json, which uses broken.json, so the
    // error has to come up through two prefabs to the screen's object.
    content.write("prefabs/outer.json", R"({"name": "Outer", "prefab": "prefabs/broken.json"})");
    content.write("prefabs/broken.json", R"({"name": )");
    auto errors = engine::checkContent(content.path());
    // Screens come first, by file name: Four, One and Two give one error each, and Three gives
    // none. The unused prefabs list.json and unused.json follow with one each, while used, outer
    // and broken are reached from a screen and are not listed again.
    ASSERT_EQ(errors.size(), 5u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Four.json: Bad: prefab "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("prefabs/broken.json: invalid JSON"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("One.json: Canvas: TestReaderHolder.count"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("Two.json: X: unknown component type \"Imag\"; did you mean Image"), std::string::npos)
        << errors[2];
    // Prefabs no screen uses are checked on their own.
    EXPECT_NE(errors[3].find("prefabs/list.json: expected one object, got an array of 0"), std::string::npos)
        << errors[3];
    EXPECT_NE(errors[4].find("prefabs/unused.json: the key \"name\" is given twice"), std::string::npos) << errors[4];

    EXPECT_TRUE(engine::checkContent(kFixtures + "/reader").empty());
    // A folder that does not exist is an error of its own. An empty list would read as if the
    // content had been checked and nothing found.
    EXPECT_EQ(engine::checkContent(content.path() + "/none"),
              std::vector<std::string>{content.path() + "/none: no such content folder"});
}

// Runs the command through the shell and returns what it wrote to standard output. When popen
// fails, out is empty and status keeps the caller's value; the first call below starts it at -1,
// so its check for 0 then fails as it should.
std::string runCommand(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    // fgets takes up to 511 characters at a time; a longer line arrives in pieces, which the loop
    // joins again.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose gives a wait status, not the bare exit code, so the callers only compare it with 0.
    status = ::pclose(p);
    return out;
}

TEST(CheckContentTest, CommandExitsNonZeroOnlyWhenSomethingIsWrong) {
    int status = -1;
    std::string out =
        runCommand(std::string(THROTTLE_BINARY) + " check-content --content " + kFixtures + "/example", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("no errors"), std::string::npos) << out;

    tools::TempDir content("throttle-reader");
    content.write("Bad.json", R"({"screen": "Bad", "objects": [{"name": "X", "active": "yes"}]})");
    // status still holds 0 from the first command, so the check after this needs a command that
    // really ran and failed.
    out = runCommand(std::string(THROTTLE_BINARY) + " check-content --content " + content.path(), status);
    EXPECT_NE(status, 0);
    // The newline is part of the text looked for: the error must end its line right after what was
    // found, ahead of the summary with the count.
    EXPECT_NE(out.find("Bad.json: X: active: expected true or false, got \"yes\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("check-content: 1 error in"), std::string::npos) << out;
}

}  // namespace
