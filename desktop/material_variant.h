// Which build of the lit shader a surface draws with, decided from its
// material in one place. A software rasteriser runs every branch of a
// shader for every pixel, so what a surface does not use is left out of
// its program altogether; the programs are built on first use and kept,
// keyed by these bits and the shadow taps.
#pragma once

#include <cstdint>
#include <string>

namespace desktop {

namespace variant {
inline constexpr std::uint32_t Rough = 1u << 0;       // diffuse light only: no highlight, no mirrored sky
inline constexpr std::uint32_t Textured = 1u << 1;    // a base colour texture
inline constexpr std::uint32_t Shadowed = 1u << 2;    // reads the sun's shadow map
inline constexpr std::uint32_t AlphaMask = 1u << 3;   // cut out where alpha falls below the cutoff
inline constexpr std::uint32_t Instanced = 1u << 4;   // model matrices per instance, from a buffer
inline constexpr std::uint32_t SeeThrough = 1u << 5;  // blended over the world, drawn after it
}  // namespace variant

// Asphalt, grass, concrete, bark: their highlight is a few per cent of
// their diffuse light at its brightest, and they mirror no sky. Glossy
// surfaces rougher than this mirror no sky either.
inline constexpr float kRoughFinish = 0.7f;

struct MaterialTraits {
    float roughness = 1, metallic = 0;
    bool textured = false;
    bool alphaMask = false;
    bool blend = false;  // the file asks for blending, or the colour is see-through
    float opacity = 1;   // the object's own see-through share (1: solid)
};

inline std::uint32_t variantOf(const MaterialTraits& m) {
    std::uint32_t v = 0;
    if (m.roughness >= kRoughFinish && m.metallic < 0.2f) v |= variant::Rough;
    if (m.textured) v |= variant::Textured;
    if (m.alphaMask && !m.blend && m.opacity >= 1) v |= variant::AlphaMask;
    if (m.blend || m.opacity < 1) v |= variant::SeeThrough;
    return v;
}

// The program a variant draws with in a pass that has this many shadow
// taps (0: no shadow map). See-through only changes the pass, not the shader.
inline std::uint32_t programKey(std::uint32_t v, int shadowTaps) {
    const int taps = (v & variant::Shadowed) && shadowTaps > 0 ? shadowTaps : 0;
    v &= ~variant::SeeThrough;
    if (taps == 0) v &= ~variant::Shadowed;
    return v | (static_cast<std::uint32_t>(taps) << 8);
}

// The preprocessor lines that build a key's program.
inline std::string definesFor(std::uint32_t key) {
    std::string d = "#define SHADOW_TAPS " + std::to_string((key >> 8) & 0xff) + "\n";
    d += "#define ROUGH_FINISH " + std::to_string(kRoughFinish) + "\n";
    if (key & variant::Rough) d += "#define ROUGH\n";
    if (key & variant::Textured) d += "#define TEXTURED\n";
    if (key & variant::AlphaMask) d += "#define ALPHA_MASK\n";
    if (key & variant::Instanced) d += "#define INSTANCED\n";
    return d;
}

}  // namespace desktop
