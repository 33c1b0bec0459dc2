/*
 * Draws the particles and skid marks that EffectsSim holds, as instanced billboards and ground
 * triangles in premultiplied colour. init() needs a current GL context and must succeed before
 * anything shows; draw() then advances the simulation, sets the blend and depth state, and draws
 * the marks before the particles so that smoke covers them. Both passes rebuild their vertices in
 * scratch_ and upload them afresh. The float layouts written there, 7 for a skid vertex and 16 for
 * a particle, must match the attribute pointers in init() and the shader inputs.
 */
#include "desktop/effects_renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "desktop/gl.h"
#include "desktop/scene_shaders.h"

namespace desktop {
namespace {

Color premultiplied(Color c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// The four corners come from gl_VertexID, so the buffer holds only per-particle data. Seen from
// straight above or below, the cross product with the up axis vanishes, and the x axis stands in
// for it. A streak lengthens with its speed: size 0.2, stretch 0.1 and speed 10 give a half length
// of 0.1 * (1 + 1) = 0.2. Other sprites are turned by their seed, and sprites 1 and 3 go on
// turning with age.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec4 iVelStretch;
layout(location = 3) in vec4 iMisc;  // sprite, seed, additive, age (s)
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec2 vUv;
out vec4 vColor;
flat out int vSprite;
out float vSeed;
flat out float vAdditive;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, (gl_VertexID & 2) == 0 ? -1.0 : 1.0);
    vec3 p = iPosSize.xyz;
    float hs = iPosSize.w * 0.5;
    vec3 toEye = normalize(uEye - p);
    vec3 side = cross(vec3(0.0, 1.0, 0.0), toEye);
    vec3 right = dot(side, side) > 1e-6 ? normalize(side) : vec3(1.0, 0.0, 0.0);
    vec3 up = cross(toEye, right);
    int sprite = int(iMisc.x + 0.5);
    float age = iMisc.w;
    vec2 ext = vec2(hs);
    vec3 ax = right, ay = up;
    vec3 v = iVelStretch.xyz;
    vec3 across = v - dot(v, toEye) * toEye;
    if (iVelStretch.w > 0.0 && dot(across, across) > 1e-4) {
        // A streak: its long side along the motion as seen from the eye.
        ay = normalize(across);
        ax = normalize(cross(ay, toEye));
        ext.y = hs * (1.0 + iVelStretch.w * length(v));
    } else {
        float turn = iMisc.y * 6.2831853;
        if (sprite == 1) turn += age * (iMisc.y - 0.5) * 2.0;
        if (sprite == 3) {
            turn += age * (2.0 + 6.0 * iMisc.y);
            ext.x *= 0.25 + 0.75 * abs(sin(age * (5.0 + 7.0 * iMisc.y) + iMisc.y * 20.0));
            ext.y *= 0.6;
        }
        float c = cos(turn), s = sin(turn);
        vec3 r2 = ax * c + ay * s, u2 = -ax * s + ay * c;
        ax = r2;
        ay = u2;
    }
    vUv = corner;
    vColor = iColor;
    vSprite = sprite;
    vSeed = iMisc.y;
    vAdditive = iMisc.z;
    gl_Position = uViewProj * vec4(p + ax * corner.x * ext.x + ay * corner.y * ext.y, 1.0);
})";

// This body has no version line of its own: init() puts one in front, together with the source
// that display() comes from. Each sprite kind shapes its coverage a from the distance to the
// centre or the edge, and nearly empty pixels are discarded. Additive sprites end with alpha 0, so
// the blend adds their light without dimming what is behind.
const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in int vSprite;
in float vSeed;
flat in float vAdditive;
out vec4 frag;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
    float r2 = dot(vUv, vUv);
    vec4 c = vColor;
    float a;
    if (vSprite == 1) {
        // A puff: a soft ball with a lumpy edge and a little self-shadow.
        vec2 o = vec2(vSeed * 37.0, vSeed * 91.0);
        float n = 0.6 * noise(vUv * 2.2 + o) + 0.4 * noise(vUv * 4.7 + o.yx);
        a = smoothstep(1.0, 0.15, r2 + (n - 0.5) * 0.8);
        c.rgb *= 0.82 + 0.18 * (0.5 + 0.5 * vUv.y) + 0.1 * (n - 0.5);
        a *= 0.9;
    } else if (vSprite == 2) {
        // Hot streak: white core, coloured rim.
        float k = max(0.0, 1.0 - r2);
        a = k * k;
        c.rgb = mix(c.rgb, vec3(c.a), k * k * k * k * 0.45);
    } else if (vSprite == 3) {
        vec2 d = abs(vUv);
        a = 1.0 - smoothstep(0.85, 1.0, max(d.x, d.y));
        c.rgb *= 0.86 + 0.14 * vUv.y;
    } else {
        float k = max(0.0, 1.0 - r2);
        a = k * sqrt(k);
    }
    if (a <= 0.003) discard;
    // The colour comes premultiplied by its own alpha: shown as it would be at full strength, then weighted again.
    if (c.a > 0.0) c.rgb = display(c.rgb / c.a) * c.a;
    c *= a;
    if (vAdditive > 0.5) c.a = 0.0;
    frag = c;
})";

// vAcross is 0 at even vertex ids and 1 at odd ones, and is interpolated across the mark. It holds
// only while drawSkids() emits left and right points in that order and draws from vertex 0.
const char* kSkidVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out float vAcross;
void main() {
    vColor = aColor;
    vAcross = float(gl_VertexID % 2);
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// The colour is divided by its alpha for display() and weighted again afterwards; the test avoids
// dividing by zero. The edge factor scales colour and alpha together, which keeps the result
// premultiplied.
const char* kSkidFragment = R"(
in vec4 vColor;  // premultiplied
in float vAcross;
out vec4 frag;
void main() {
    // Tyre tread: darker in the middle, soft at the edges.
    float edge = smoothstep(0.0, 0.25, vAcross) * smoothstep(1.0, 0.75, vAcross);
    vec3 straight = vColor.a > 0.0 ? vColor.rgb / vColor.a : vColor.rgb;
    frag = vec4(display(straight) * vColor.a, vColor.a) * edge;
})";

// Prints the info log of a shader or program whose status is not ok.
template <class Status, class Log>
bool ok(unsigned id, unsigned which, Status status, Log log, const char* what) {
    // The status and log functions are passed in because shaders and programs have separate GL
    // queries of the same form.
    int good = 0;
    status(id, which, &good);
    if (good) return true;
    char text[1024];
    log(id, sizeof text, nullptr, text);
    std::fprintf(stderr, "throttle: effects %s: %s\n", what, text);
    return false;
}

// The id is returned even when compiling failed. The program then fails to link, and link()
// reports that with 0.
unsigned compile(unsigned type, const char* src) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    ok(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader");
    return s;
}

unsigned link(const char* vs, const char* fs) {
    unsigned p = glCreateProgram();
    unsigned v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; GL frees it along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    if (ok(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "program")) return p;
    glDeleteProgram(p);
    return 0;
}

// GL takes the byte offset into the bound buffer as a pointer: offset(3) is 12 bytes.
const void* offset(int floats) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(floats) * sizeof(float));
}

}  // namespace

bool EffectsRenderer::init() {
    // The fragments write what the window shows, as the world's passes do.
    const auto shown = [](const char* body) { return std::string("#version 330 core\n") + shaders::kDisplay + body; };
    particleProgram_ = link(kParticleVertex, shown(kParticleFragment).c_str());
    skidProgram_ = link(kSkidVertex, shown(kSkidFragment).c_str());
    // A program that did link stays in its member until shutdown() deletes it.
    if (!particleProgram_ || !skidProgram_) return false;
    uPartViewProj_ = glGetUniformLocation(particleProgram_, "uViewProj");
    uPartEye_ = glGetUniformLocation(particleProgram_, "uEye");
    uSkidViewProj_ = glGetUniformLocation(skidProgram_, "uViewProj");

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (int a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(static_cast<unsigned>(a));
        // Four vec4 attributes, 16 floats in all, at float offsets 0, 4, 8 and 12. The divisor of
        // 1 below advances them once per particle rather than per corner.
        glVertexAttribPointer(static_cast<unsigned>(a), 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float), offset(a * 4));
        glVertexAttribDivisor(static_cast<unsigned>(a), 1);
    }
    glGenVertexArrays(1, &skidVao_);
    glGenBuffers(1, &skidVbo_);
    glBindVertexArray(skidVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skidVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), offset(3));
    glBindVertexArray(0);
    return true;
}

// Ids are zeroed once deleted, so a second call does nothing. The GL context must still be
// current.
void EffectsRenderer::shutdown() {
    for (unsigned* p : {&particleProgram_, &skidProgram_})
        if (*p) glDeleteProgram(*p), *p = 0;
    for (unsigned* b : {&particleVbo_, &skidVbo_})
        if (*b) glDeleteBuffers(1, b), *b = 0;
    for (unsigned* a : {&particleVao_, &skidVao_})
        if (*a) glDeleteVertexArrays(1, a), *a = 0;
}

void EffectsRenderer::draw(const Scene& scene, const Mat4& viewProj, Vector3 eye, int width, int height,
                           float particleShare, float dt, float unscaledDt) {
    // Runs before the early return, so effects keep ageing while the window has no area.
    sim_.update(scene, particleShare, dt, unscaledDt);
    if (!particleProgram_ || width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Sprites are tested against the world but write no depth; otherwise a translucent one could
    // cut holes in those drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Premultiplied colour: covering sprites carry alpha, glowing ones none, so one pass draws both.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawSkids(viewProj);
    drawParticles(viewProj, eye);
    // Leave the state as the world pass does for the UI over it.
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void EffectsRenderer::drawSkids(const Mat4& viewProj) {
    const auto& skids = sim_.skids();
    if (skids.empty()) return;
    // The simulation drops marks at this same life, so a mark has faded to nothing by the time it
    // is removed.
    const float life = EffectsSim::skidLife(sim_.share()), now = sim_.now();
    scratch_.clear();
    scratch_.reserve(skids.size() * 6 * 7);
    auto vertex = [&](Vector3 p, float alpha) {
        const float rubber = 0.035f;
        scratch_.insert(scratch_.end(), {p.x, p.y, p.z, rubber * alpha, rubber * alpha, rubber * alpha, alpha});
    };
    for (const auto& q : skids) {
        const float age = now - q.born;
        // Full for most of its life, then gone over the last 40 %.
        const float fade = 1.0f - std::clamp((age - 0.6f * life) / (0.4f * life), 0.0f, 1.0f);
        // With a life of 16 s the fade starts at 9.6 s; at 12.8 s it is 0.5, and a mark of
        // strength 1 has alpha 0.31.
        const float a = 0.62f * q.strength * fade;
        if (a <= 0.004f) continue;
        // Even vertex ids on the left edge, odd on the right (the tread shading reads that).
        vertex(q.a0, a), vertex(q.a1, a), vertex(q.b0, a);
        // The second triangle starts at an odd id, so it begins with a right-hand point. The two
        // share the diagonal from a1 to b0.
        vertex(q.b1, a), vertex(q.b0, a), vertex(q.a1, a);
    }
    if (scratch_.empty()) return;
    glUseProgram(skidProgram_);
    glUniformMatrix4fv(uSkidViewProj_, 1, GL_FALSE, viewProj.m);
    glBindVertexArray(skidVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skidVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the marks towards the viewer in depth, so they do not flicker against the road they
    // lie almost level with.
    glPolygonOffset(-1.0f, -4.0f);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch_.size() / 7));
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void EffectsRenderer::drawParticles(const Mat4& viewProj, Vector3 eye) {
    order_.clear();
    for (const auto& [pe, e] : sim_.emitters())
        for (const auto& p : e.particles) {
            Vector3 at = EffectsSim::worldPosition(e, p);
            // The squared distance sorts the same as the distance and saves a root. The pointers
            // hold only until the simulation next changes its particles, so the list is rebuilt on
            // each draw.
            order_.push_back({(at - eye).sqrLength(), at, &p, &e});
        }
    if (order_.empty()) return;
    // Far to near, so nearer smoke covers farther.
    std::sort(order_.begin(), order_.end(), [](const Order& a, const Order& b) { return a.distance > b.distance; });
    scratch_.clear();
    scratch_.reserve(order_.size() * 16);
    for (const Order& o : order_) {
        const EffectsSim::Particle& p = *o.p;
        const EffectsSim::Look& l = o.emitter->look;
        // The shader lays streaks along a world-space direction, so a local velocity is rotated by
        // its emitter first.
        const Vector3 v = l.localSpace ? o.emitter->rotation * p.velocity : p.velocity;
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // Blending premultiplied colours keeps a transparent end colour from tinting the fade:
        // opaque red to fully transparent green is, halfway, (0.5, 0, 0, 0.5), still pure red.
        const Color a = premultiplied(l.color), b = premultiplied(l.endColor);
        // Covering sprites swell in over the first moments instead of popping.
        const float in = l.additive ? 1.0f : std::min(1.0f, t * 10.0f);
        // sizeGrowth is the final size relative to the first: a growth of 3 doubles the size at
        // half life.
        const float size = p.size * (1.0f + (l.sizeGrowth - 1.0f) * t);
        // Four groups of four, in the order of the shader's iPosSize, iColor, iVelStretch and
        // iMisc.
        scratch_.insert(scratch_.end(),
                        {o.at.x, o.at.y, o.at.z, size, (a.r + (b.r - a.r) * t) * in, (a.g + (b.g - a.g) * t) * in,
                         (a.b + (b.b - a.b) * t) * in, (a.a + (b.a - a.a) * t) * in, v.x, v.y, v.z, l.stretch,
                         static_cast<float>(l.sprite), p.seed, l.additive ? 1.0f : 0.0f, p.age});
    }
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(uPartViewProj_, 1, GL_FALSE, viewProj.m);
    glUniform3f(uPartEye_, eye.x, eye.y, eye.z);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    // Instances are drawn in buffer order, which carries the far-to-near sort through to the
    // blending.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(order_.size()));
}

}  // namespace desktop
