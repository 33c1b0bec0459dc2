// The GL state a pass draws with, as data: each pass of a frame (shadow,
// opaque, sky, effects, transparent, resolve, UI) says which framebuffer,
// viewport, program and depth, blend and cull state it wants, and
// `GlStateCache::apply` makes it so, calling GL only for what differs from
// what it last set. No pass relies on what the one before it left; code
// that draws behind the cache's back (Dear ImGui, the effects) is followed
// by `forget()`, after which the next apply sets everything.
#pragma once

#include <cstdint>

namespace desktop {

enum class DepthTest : std::uint8_t { Off, Less, LessEqual };
enum class Blend : std::uint8_t { Off, Alpha, Additive };
// Which faces are dropped; fronts are the ones that wind as `frontClockwise` says.
enum class Cull : std::uint8_t { None, Back };

struct PassState {
    unsigned framebuffer = 0;
    int viewportWidth = 0, viewportHeight = 0;
    unsigned program = 0;
    DepthTest depth = DepthTest::Less;
    bool depthWrite = true;
    Blend blend = Blend::Off;
    Cull cull = Cull::Back;
    // The engine's frame is left-handed; the flip into GL's eye space makes
    // the camera's fronts wind clockwise, the light's (not mirrored) counter-clockwise.
    bool frontClockwise = true;
    bool multisample = true;
    // Depth pushed away from the light (a shadow map's slope and constant offset), 0: none.
    float offsetFactor = 0, offsetUnits = 0;

    bool operator==(const PassState&) const = default;
};

class GlStateCache {
public:
    void apply(const PassState& s);
    // A material's own sidedness inside a pass; kept until the next apply.
    void setCull(Cull c);
    void useProgram(unsigned program);
    void bindVertexArray(unsigned vao);
    // Something drew with GL directly: nothing the cache believes is known any more.
    void forget() { known_ = false; }
    // GL calls that changed state since construction (for tests of the cache itself).
    int calls() const { return calls_; }

private:
    PassState now_;
    unsigned vao_ = 0;
    bool known_ = false;
    int calls_ = 0;
};

}  // namespace desktop
