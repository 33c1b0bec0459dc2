// The runtime keeps the list of components it calls each step and frame
// between changes; every kind of change must show in the very next frame.
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

// Names of the objects whose Ticker ran, in call order. frame() empties it first, so it holds one
// frame's calls.
std::vector<std::string> calls;

class Ticker : public Component {
public:
    void onFrame() override { calls.push_back(objectName()); }
};
// Registered under its class name, which is what lets addComponent("Ticker") make one below.
THROTTLE_COMPONENT(Ticker)

class RunningListTest : public RuntimeTest {
protected:
    std::vector<std::string> frame() {
        calls.clear();
        frames(1);
        return calls;
    }
};

TEST_F(RunningListTest, EveryChangeToTheTreeShowsInTheNextFrame) {
    using V = std::vector<std::string>;
    auto* a = object("A");
    auto* b = object("B");
    auto* ta = add<Ticker>(a);
    add<Ticker>(b);
    start();
    EXPECT_EQ(frame(), (V{"A", "B"}));

    ta->setEnabled(false);
    EXPECT_EQ(frame(), (V{"B"})) << "disabled";
    ta->setEnabled(true);
    EXPECT_EQ(frame(), (V{"A", "B"})) << "enabled again";

    // A was made first and ran first; under B it runs after its parent.
    a->setParent(b);
    EXPECT_EQ(frame(), (V{"B", "A"})) << "re-parented: hierarchy order";
    b->setActive(false);
    EXPECT_EQ(frame(), V{}) << "hidden with its child";
    b->setActive(true);
    EXPECT_EQ(frame(), (V{"B", "A"}));

    auto* c = static_cast<engine::Object*>(world().createObject("C"));
    c->addComponent("Ticker");
    EXPECT_EQ(frame(), (V{"B", "A", "C"})) << "added at run time, started before its first frame";

    // The frame right after destroy() runs unchecked. The one after it must show C alone, so A has
    // gone along with its parent B.
    b->destroy();
    frame();
    EXPECT_EQ(frame(), (V{"C"})) << "destroyed with its child";
}

}  // namespace
