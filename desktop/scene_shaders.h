// GLSL 3.30 sources of the world's passes. Lighting is linear; the sky
// function is shared by the sky pass and the lit pass, so fog takes the
// colour the sky has at the horizon in the direction looked at.
#pragma once

namespace desktop::shaders {

// What a pixel shows: a filmic curve (the usual fit of the ACES reference)
// over the linear light, then the sRGB encoding. Every pass that draws the
// world writes it this way into an 8-bit target, and the window takes that
// target as it is (its samples averaged where it is multisampled): a
// software rasteriser writes a 4-byte colour to each of four samples far
// faster than a packed float one, and no full-screen pass is left to read
// them back. Blending (glass, smoke, flames) happens on what is shown.
inline constexpr const char* kDisplay = R"(
vec3 filmic(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
// The sRGB curve from three square roots (within a fraction of a step of
// the exact one); pow costs a software rasteriser far more.
vec3 encodeSrgb(vec3 c) {
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return clamp(0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c, 0.0, 1.0);
}
vec3 display(vec3 linear) { return encodeSrgb(filmic(linear)); }
)";

// Sky colour by direction: zenith to a pale horizon, haze round the sun,
// the sun's disc, and a ground tone below the horizon.
inline constexpr const char* kSky = R"(
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGroundSky;
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColor;   // linear, already scaled by intensity
uniform float uOutdoor;   // 1: the sun disc and its haze are drawn
vec3 skyColor(vec3 d, float disc) {
    // Powers by squaring: a software rasteriser pays for every pow.
    float up = d.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(sqrt(clamp(up, 0.0, 1.0))))
                       : mix(uHorizon, uGroundSky, clamp(-up * 6.0, 0.0, 1.0));
    float s = max(dot(d, uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s64 = s8 * s8;
    s64 *= s64;
    s64 *= s64;
    c += uOutdoor * uSunColor * (0.10 * s4 * s2 + 0.25 * s64);
    c += disc * uOutdoor * uSunColor * 12.0 * smoothstep(0.99935, 0.99965, s);
    return c;
}
// The sky's colour at the horizon towards d, as the fog takes it: the
// horizon band and the haze round the sun. A far thing is near the
// horizon, so the zenith's share and the sun's disc are left out: a
// software rasteriser pays for every square root of every pixel.
vec3 fogColor(vec3 d) {
    float s = max(dot(d, uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s64 = s8 * s8;
    s64 *= s64;
    s64 *= s64;
    return uHorizon + uOutdoor * uSunColor * (0.10 * s4 * s2 + 0.25 * s64);
}
)";

// The sky is a dome round the eye whose colours are worked out at its
// vertices; only the sun's disc is decided per pixel, and only near it.
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;   // the view's rotation and projection, without its position
out vec3 vColor;
out vec3 vDir;
void main() {
    vDir = aDir;
    vColor = skyColor(normalize(aDir), 0.0);
    vec4 p = uViewProj * vec4(aDir, 1.0);
    gl_Position = p.xyww;   // on the far plane
})";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
in vec3 vDir;
out vec4 frag;
void main() {
    vec3 c = vColor;
    float s = dot(normalize(vDir), uSunDir);
    if (s > 0.9993) c += uOutdoor * uSunColor * 12.0 * smoothstep(0.99935, 0.99965, s);
    frag = vec4(display(c), 1.0);
})";

// The lit pass is built per material variant (desktop/material_variant.h):
// SHADOW_TAPS 0 (no shadow map), 1 or 4 hardware 2x2 comparisons; ROUGH
// (no highlight, no mirrored sky); TEXTURED; ALPHA_MASK (cut out below
// uAlphaCutoff); INSTANCED (the model matrix comes per instance).
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
#ifdef INSTANCED
layout(location = 4) in mat4 aModel;
#else
uniform mat4 uModel;
uniform mat3 uNormalMat;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#if SHADOW_TAPS > 0
// Where the point lies in the shadow map: the map is orthographic, so
// this is linear over a triangle and needs no work per pixel. Moved off the
// surface by a texel or two towards the sun, so that faces turned to it
// have no acne (back faces are never lit, so their side does not matter).
uniform mat4 uShadowMat;
uniform float uShadowBias;  // metres along the normal
out vec3 vShadow;
#endif
void main() {
#ifdef INSTANCED
    mat4 model = aModel;
    mat3 normalMat = transpose(inverse(mat3(aModel)));
#else
    mat4 model = uModel;
    mat3 normalMat = uNormalMat;
#endif
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
#if SHADOW_TAPS > 0
    vec3 n = normalize(vNormal);
    vec3 lift = n * (dot(n, uSunDir) < 0.0 ? -1.0 : 1.0);
    vShadow = (uShadowMat * vec4(w.xyz + lift * uShadowBias, 1.0)).xyz;
#endif
    gl_Position = uViewProj * w;
})";

inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uBase;        // linear
uniform vec3 uEmissive;    // linear
uniform float uRoughness;
uniform float uMetallic;
#ifdef TEXTURED
uniform sampler2D uTexture;   // sRGB storage: sampling returns linear
#endif
#ifdef ALPHA_MASK
uniform float uAlphaCutoff;
#endif
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform float uFogDensity;
uniform float uFogStart;     // metres of clear air before the fog begins
#if SHADOW_TAPS > 0
in vec3 vShadow;
uniform sampler2DShadow uShadowMap0;
uniform float uShadowTexel;   // one texel, in shadow map coordinates
uniform float uShadowFadeStart;
uniform float uShadowFadeEnd;
#endif
out vec4 frag;

#if SHADOW_TAPS > 0
// Each tap is a hardware 2x2 comparison; four of them half a texel apart
// make a 3x3 texel footprint.
float sunShadow(float dist) {
    vec3 s = vShadow;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap0, s);
#else
    float t = 0.5 * uShadowTexel;
    float lit = 0.25 * (texture(uShadowMap0, vec3(s.x - t, s.y - t, s.z)) + texture(uShadowMap0, vec3(s.x + t, s.y - t, s.z)) +
                        texture(uShadowMap0, vec3(s.x - t, s.y + t, s.z)) + texture(uShadowMap0, vec3(s.x + t, s.y + t, s.z)));
#endif
    return mix(lit, 1.0, smoothstep(uShadowFadeStart, uShadowFadeEnd, dist));
}
#endif

void main() {
    vec4 base = uBase * vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
#ifdef ALPHA_MASK
    if (base.a < uAlphaCutoff) discard;
    base.a = 1.0;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    vec3 l = uSunDir;
    float ndl = max(dot(n, l), 0.0);
#if SHADOW_TAPS > 0
    float shadow = ndl > 0.0 ? sunShadow(dist) : 0.0;
#else
    float shadow = 1.0;
#endif

#ifdef ROUGH
    vec3 c = base.rgb * (1.0 - uMetallic) *
             (mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * ndl * shadow);
#else
    float rough = clamp(uRoughness, 0.05, 1.0);
    float a2 = rough * rough * rough * rough;
    vec3 h = normalize(l + v);
    float ndh = max(dot(n, h), 0.0);
    float ndv = max(dot(n, v), 1e-3);
    float dd = ndh * ndh * (a2 - 1.0) + 1.0;
    float D = a2 / (3.14159 * dd * dd);
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    float G = 1.0 / ((ndl * (1.0 - k) + k) * (ndv * (1.0 - k) + k));
    vec3 f0 = mix(vec3(0.04), base.rgb, uMetallic);
    float hv = 1.0 - max(dot(h, v), 0.0), hv2 = hv * hv;
    vec3 F = f0 + (1.0 - f0) * (hv2 * hv2 * hv);
    vec3 spec = D * G * F * 0.25;

    vec3 diffuse = base.rgb * (1.0 - uMetallic);
    vec3 hemi = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 c = diffuse * (hemi + uSunColor * ndl * shadow) + spec * uSunColor * ndl * shadow;
    // The sky mirrored in smooth surfaces (paint, glass, chrome); rough ones skip it.
    if (uRoughness < ROUGH_FINISH) {
        vec3 r = reflect(-v, n);
        float nv = 1.0 - ndv, nv2 = nv * nv;
        vec3 Fr = f0 + (1.0 - f0) * (nv2 * nv2 * nv) * (1.0 - rough);
        vec3 env = skyColor(normalize(vec3(r.x, abs(r.y) * sign(r.y + 0.2), r.z)), 0.0) * (1.0 - rough * 0.85);
        c += env * Fr * 0.6;
    }
#endif
    c += uEmissive;

    if (uFogDensity <= 0.0) {
        frag = vec4(display(c), base.a);
        return;
    }
    float fog = 1.0 - exp(-max(dist - uFogStart, 0.0) * uFogDensity);
    frag = vec4(display(mix(c, fogColor(-v), fog)), base.a);
})";

// The shadow map's pass: depth only, cut out like the lit pass where the
// material is alpha-masked.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
#ifdef INSTANCED
layout(location = 4) in mat4 aModel;
#else
uniform mat4 uModel;
#endif
#ifdef ALPHA_MASK
out vec2 vUv;
out float vAlpha;
#endif
void main() {
#ifdef INSTANCED
    mat4 model = aModel;
#else
    mat4 model = uModel;
#endif
#ifdef ALPHA_MASK
    vUv = aUv;
    vAlpha = aColor.a;
#endif
    gl_Position = uViewProj * (model * vec4(aPos, 1.0));
})";

inline constexpr const char* kDepthFragment = R"(
#ifdef ALPHA_MASK
in vec2 vUv;
in float vAlpha;
uniform vec4 uBase;
uniform float uAlphaCutoff;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
#endif
void main() {
#ifdef ALPHA_MASK
    float a = uBase.a * vAlpha;
#ifdef TEXTURED
    a *= texture(uTexture, vUv).a;
#endif
    if (a < uAlphaCutoff) discard;
#endif
})";

// The resolve: the multisampled world's four samples averaged into the
// window by one full-screen triangle. A software rasteriser does this
// quicker than its blit, and as exactly: the samples hold shown colour.
inline constexpr const char* kResolveVertex = R"(
void main() {
    vec2 v = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(v * 2.0 - 1.0, 0.0, 1.0);
})";

inline constexpr const char* kResolveFragment = R"(
uniform sampler2DMS uSamples;
uniform int uCount;
out vec4 frag;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < uCount; ++i) sum += texelFetch(uSamples, p, i);
    frag = sum / float(uCount);
})";

}  // namespace desktop::shaders
