// What each graphics quality level draws, in one table. The level is an int
// because that is how the settings store it (services().quality, the
// player's choice); everything that draws reads the preset made from it,
// never the int.
#pragma once

namespace desktop {

struct RenderPreset {
    enum Tier { Low, Medium, High } tier = High;
    int msaaSamples = 4;        // 0: drawn straight into the window, no multisampled target
    int shadowMapSize = 2048;   // 0: no shadow map (blob shadows under the cars instead)
    int shadowTaps = 4;         // hardware 2x2 comparisons a pixel: 1 (hard) or 4 (soft, a 3x3 texel footprint)
    float shadowDistance = 70;  // metres of the view the shadow map covers; shadows fade out before it
    float drawDistance = 350;   // nothing farther is drawn (the camera's far may be nearer)
    float particleShare = 1;    // share of the particles an effect emits

    bool shadowed() const { return shadowMapSize > 0 && shadowTaps > 0; }
    bool operator==(const RenderPreset&) const = default;
};

// Levels as the settings' presets store them: up to 1 Low, 2-3 Medium, 4
// and above High.
//
// High keeps one 2048 map (4 cm texels over its 70 m) with four filtered
// taps and 4x multisampling: cheaper shading does not buy a software
// rasteriser much, and post-process anti-aliasing breaks up thin parts.
// Multisampling is most of what High's raster costs (a software
// rasteriser pays about the same for 2x as for 4x), so Medium leaves it
// out and draws straight into the window, keeping the soft shadow on a
// quarter of the texels over a shorter reach: the cars stay grounded and
// the world keeps its depth. Low has no shadow map (blobs under the cars)
// and a quarter of the particles.
constexpr RenderPreset presetFor(int qualityLevel) {
    if (qualityLevel <= 1) return {RenderPreset::Low, 0, 0, 0, 0, 150, 0.25f};
    if (qualityLevel <= 3) return {RenderPreset::Medium, 0, 1024, 4, 50, 300, 0.6f};
    return {RenderPreset::High, 4, 2048, 4, 70, 350, 1};
}

}  // namespace desktop
