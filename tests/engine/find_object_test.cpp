// The world keeps the answer of findObjectOfType between changes; every
// kind of change must show in the very next lookup, without a frame between.
#include "tests/support/fixture.h"

namespace {

class Marker : public Component {};
THROTTLE_COMPONENT(Marker)
class SpecialMarker : public Marker {};
THROTTLE_COMPONENT(SpecialMarker)

class FindObjectTest : public RuntimeTest {
protected:
    Marker* first() { return world().findObjectOfType<Marker>(); }
};

TEST_F(FindObjectTest, EveryChangeToTheTreeShowsInTheNextLookup) {
    auto* a = object("A");
    auto* b = object("B");
    auto* ma = add<Marker>(a);
    auto* mb = add<SpecialMarker>(b);
    start();
    EXPECT_EQ(first(), ma);
    EXPECT_EQ(world().findObjectOfType<SpecialMarker>(), mb) << "a subclass is found by its own type";

    ma->setEnabled(false);
    EXPECT_EQ(first(), mb) << "disabled; a subclass counts for its base";
    ma->setEnabled(true);
    EXPECT_EQ(first(), ma) << "enabled again";
    a->setActive(false);
    EXPECT_EQ(first(), mb) << "hidden";
    a->setActive(true);
    // A is active again here, so its marker qualifies, but the move puts A below B and the walk
    // meets B's SpecialMarker first. The same two components give another answer purely because of
    // their order.
    a->setParent(b);
    EXPECT_EQ(first(), mb) << "re-parented under B: hierarchy order";

    b->destroy();
    EXPECT_EQ(first(), nullptr) << "destroyed with its child: gone for lookups at once";
    // B and A still wait for the end of the frame here, so the lookup has to skip them and yet see
    // the new object.
    auto* c = static_cast<engine::Object*>(world().createObject("C"));
    auto* mc = c->addComponent("Marker");
    EXPECT_EQ(first(), mc) << "added at run time";
    // The frame removes B and A for good, and the answer must stay on the new marker.
    frames(1);
    EXPECT_EQ(first(), mc);
}

}  // namespace
