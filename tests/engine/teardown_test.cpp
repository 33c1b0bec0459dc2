// Destroying many objects at once (a screen, check-content's scratch
// screens): every call in order, each object's once, and the lists whole.
#include <string>
#include <vector>

#include "platform/services.h"
#include "tests/support/fixture.h"

namespace {
std::vector<std::string> ended;

// Notes its end; one of them makes a new root as it goes.
class Ending : public Component {
public:
    void onDisable() override { ended.push_back(objectName() + ":disable"); }
    void onDestroy() override {
        ended.push_back(objectName() + ":destroy");
        if (spawn && services().scene) services().scene->createObject("Spawned", nullptr);
    }
    static void declare(ClassDecl<Ending>&) {}
    bool spawn = false;
};
THROTTLE_COMPONENT(Ending)

class TeardownTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ended.clear();
    }
};

TEST_F(TeardownTest, ABatchCallsEachObjectOnceInOrderAndKeepsWhatItsCallsMake) {
    auto* a = object("A");
    add<Ending>(a);
    auto* child = object("Child", a);
    add<Ending>(child);
    auto* b = object("B");
    add<Ending>(b)->spawn = true;
    auto* keep = object("Keep");
    start();
    const std::size_t before = world().objectCount();

    // The child named before its parent, and twice: still one end each.
    world().destroyObjects({child, a, b, child});
    EXPECT_EQ(ended, (std::vector<std::string>{"Child:disable", "Child:destroy", "A:disable", "A:destroy", "B:disable",
                                               "B:destroy"}))
        << "the child ends first as it was named first; A then has only its own calls";
    ASSERT_EQ(world().screenRoots().size(), 2u);
    EXPECT_EQ(world().screenRoots()[0], keep);
    EXPECT_EQ(world().screenRoots()[1]->name(), "Spawned");
    EXPECT_EQ(world().objectCount(), before - 3 + 1);
}

}  // namespace
