#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/gl.h"
#include "desktop/material_variant.h"
#include "desktop/render_maths.h"
#include "desktop/scene_shaders.h"
#include "engine/model.h"
#include "engine/render_components.h"
#include "engine/world.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/vehicle_controller.h"

namespace desktop {
namespace {

// Light levels in linear units: a sun of intensity 1 and the content's
// ambient colour, scaled so that the tone curve puts a lit mid-grey near
// the middle of the display's range.
constexpr float kSunScale = 2.6f;
constexpr float kAmbientScale = 3.2f;
constexpr Color kPlaceholder{1.0f, 0.05f, 0.75f, 1};
// Frames a model must stand still after it is registered before it joins
// its cell's static batch: what a screen places at load has settled by then.
constexpr int kStillFrames = 30;
// Texture units: the material's colour, the sun's shadow map.
constexpr int kColourUnit = 0, kShadowUnit = 1;

unsigned compile(unsigned kind, const std::string& src) {
    unsigned s = glCreateShader(kind);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "throttle: shader: %s\n", log);
    }
    return s;
}

Vector3 toVec(Color c) { return {c.r, c.g, c.b}; }

// The vehicle an object belongs to is braking: the brake held while moving forward.
bool braking(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* car = p->getComponent<VehicleController>()) return car->feel().brake > 0.05f && car->speed() > 0.5f;
    return false;
}

bool underVehicle(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p->getComponent<VehicleController>()) return true;
    return false;
}

bool sameMatrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

std::uint32_t variantFor(const GpuMaterial& m, float opacity) {
    MaterialTraits t;
    t.roughness = m.roughness;
    t.metallic = m.metallic;
    t.textured = m.texture != 0;
    t.alphaMask = m.mask;
    t.blend = m.blend;
    t.opacity = opacity;
    return variantOf(t);
}

// The pass states of a frame. Each says all it needs; nothing is inherited.
PassState shadowPass(unsigned fbo, int size, unsigned program) {
    PassState s;
    s.framebuffer = fbo;
    s.viewportWidth = s.viewportHeight = size;
    s.program = program;
    // Single-sided materials drop their back faces here too (each item sets
    // its own); the light's view is not mirrored as the camera's is, so its
    // fronts wind counter-clockwise.
    s.cull = Cull::None;
    s.frontClockwise = false;
    s.offsetFactor = 1.5f;
    s.offsetUnits = 3.0f;
    return s;
}
PassState opaquePass(unsigned fbo, int w, int h) {
    PassState s;
    s.framebuffer = fbo;
    s.viewportWidth = w, s.viewportHeight = h;
    return s;
}
PassState skyPass(unsigned fbo, int w, int h, unsigned program) {
    PassState s = opaquePass(fbo, w, h);
    s.program = program;
    s.depth = DepthTest::LessEqual;
    s.depthWrite = false;
    s.cull = Cull::None;
    // One sample a pixel, tested against each sample's depth: where the
    // world's edge crosses a pixel its samples keep the world, so the
    // skyline stays smooth, and a software rasteriser fills the dome faster.
    s.multisample = false;
    return s;
}
PassState blendedPass(unsigned fbo, int w, int h) {
    PassState s = opaquePass(fbo, w, h);
    s.depth = DepthTest::LessEqual;
    s.depthWrite = false;
    s.blend = Blend::Alpha;
    return s;
}

}  // namespace

Mat4 worldMatrix(const SceneObject& o) {
    Mat4 local = Mat4::translate(o.localPosition()) * Mat4::rotate(o.localRotation()) * Mat4::scale(o.localScale());
    return o.parent() ? worldMatrix(*o.parent()) * local : local;
}

bool SceneRenderer::build(Program& p, const char* vs, const char* fs, bool withSky, const std::string& defines) {
    std::string fragment = std::string("#version 330 core\n") + defines +
                           (withSky ? std::string(shaders::kDisplay) + shaders::kSky : std::string()) + fs;
    std::string vertex = std::string("#version 330 core\n") + defines + shaders::kSky + vs;
    p.id = glCreateProgram();
    unsigned v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        std::fprintf(stderr, "throttle: shader program: %s\n", log);
        glDeleteProgram(p.id);
        p.id = 0;
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProj = at("uViewProj"), p.model = at("uModel"), p.normalMat = at("uNormalMat"), p.base = at("uBase");
    p.emissive = at("uEmissive"), p.roughness = at("uRoughness"), p.metallic = at("uMetallic");
    p.texture = at("uTexture"), p.alphaCutoff = at("uAlphaCutoff"), p.skyAmbient = at("uSkyAmbient");
    p.groundAmbient = at("uGroundAmbient"), p.eye = at("uEye"), p.fogDensity = at("uFogDensity");
    p.fogStart = at("uFogStart");
    p.shadowMap = at("uShadowMap0"), p.shadowMat = at("uShadowMat");
    p.shadowTexel = at("uShadowTexel"), p.shadowBias = at("uShadowBias"), p.fadeStart = at("uShadowFadeStart");
    p.fadeEnd = at("uShadowFadeEnd"), p.zenith = at("uZenith"), p.horizon = at("uHorizon");
    p.groundSky = at("uGroundSky"), p.sunDir = at("uSunDir"), p.sunColor = at("uSunColor");
    p.outdoor = at("uOutdoor");
    glUseProgram(p.id);
    if (p.texture >= 0) glUniform1i(p.texture, kColourUnit);
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, kShadowUnit);
    gl_.forget();
    return true;
}

const SceneRenderer::Program* SceneRenderer::lit(std::uint32_t key) {
    auto found = lit_.find(key);
    if (found == lit_.end()) {
        Program p;
        if (!build(p, shaders::kLitVertex, shaders::kLitFragment, true, definesFor(key)))
            std::fprintf(stderr, "throttle: the lit shader's variant %#x did not build\n", key);
        found = lit_.emplace(key, p).first;
    }
    return found->second.id ? &found->second : nullptr;
}

const SceneRenderer::Program* SceneRenderer::depthProgram(std::uint32_t key) {
    auto found = depth_.find(key);
    if (found == depth_.end()) {
        Program p;
        if (!build(p, shaders::kDepthVertex, shaders::kDepthFragment, false, definesFor(key)))
            std::fprintf(stderr, "throttle: the shadow shader's variant %#x did not build\n", key);
        found = depth_.emplace(key, p).first;
    }
    return found->second.id ? &found->second : nullptr;
}

bool SceneRenderer::init() {
    // The programs every level draws with are built now; the rest as a material first asks.
    const std::uint32_t common[] = {variant::Rough, 0, variant::Rough | variant::Textured, variant::Textured};
    bool ok = true;
    for (int taps : {0, 4})
        for (std::uint32_t v : common) ok = lit(programKey(v | (taps ? variant::Shadowed : 0), taps)) && ok;
    ok = depthProgram(0) && ok;
    ok = build(sky_, shaders::kSkyVertex, shaders::kSkyFragment, true, "") && ok;
    // Without it the resolve is a blit.
    if (!build(resolve_, shaders::kResolveVertex, shaders::kResolveFragment, false, ""))
        std::fprintf(stderr, "throttle: the resolve shader did not build; resolving by blit\n");
    glGenVertexArrays(1, &emptyVao_);
    if (!ok) return false;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy_);
    if (glGetError() != GL_NO_ERROR || anisotropy_ < 1) anisotropy_ = 1;
    // A software rasteriser takes every anisotropic sample on the CPU: on
    // llvmpipe it more than doubles the frame of a grass-covered level.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                     std::strstr(renderer, "SwiftShader")))
        anisotropy_ = 1;
    meshes_.init(std::min(anisotropy_, 8.0f));
    buildDome();
    glUseProgram(0);
    gl_.forget();
    return true;
}

void SceneRenderer::buildDome() {
    // Rings from the zenith to below the horizon, denser near the horizon
    // where the colour changes fastest, and round the sun's haze.
    const int segs = 64, rings = 32;
    std::vector<float> v;
    std::vector<std::uint32_t> idx;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / rings;
        const float elevation = 90.0f - 120.0f * (1 - (1 - t) * (1 - t));  // +90 (zenith) to -30 degrees
        const float e = elevation * mathf::degToRad;
        for (int s = 0; s <= segs; ++s) {
            const float a = 2 * 3.14159265f * static_cast<float>(s) / segs;
            v.insert(v.end(), {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            const auto a = static_cast<std::uint32_t>(r * (segs + 1) + s), b = a + segs + 1;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    // A cap below closes the dome under the horizon.
    const auto bottom = static_cast<std::uint32_t>(v.size() / 3);
    v.insert(v.end(), {0, -1, 0});
    for (int s = 0; s < segs; ++s) {
        const auto a = static_cast<std::uint32_t>(rings * (segs + 1) + s);
        idx.insert(idx.end(), {a, bottom, a + 1});
    }
    domeCount_ = static_cast<int>(idx.size());
    glGenVertexArrays(1, &domeVao_);
    glGenBuffers(1, &domeVbo_);
    glGenBuffers(1, &domeIbo_);
    glBindVertexArray(domeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, domeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

void SceneRenderer::releaseTargets() {
    glDeleteFramebuffers(1, &targets_.msFbo);
    glDeleteTextures(1, &targets_.msColor);
    glDeleteRenderbuffers(1, &targets_.msDepth);
    targets_ = {};
}

void SceneRenderer::shutdown() {
    releaseTargets();
    for (auto& [size, map] : shadowMaps_) {
        glDeleteFramebuffers(1, &map.first);
        glDeleteTextures(1, &map.second);
    }
    shadowMaps_.clear();
    shadowFbo_ = shadowTex_ = 0;
    glDeleteVertexArrays(1, &domeVao_);
    glDeleteBuffers(1, &domeVbo_);
    glDeleteBuffers(1, &domeIbo_);
    for (auto& [key, b] : batches_) {
        glDeleteBuffers(1, &b.mesh.vbo);
        glDeleteBuffers(1, &b.mesh.ibo);
        glDeleteVertexArrays(1, &b.mesh.vao);
    }
    batches_.clear();
    standing_.clear();
    instances_.clear();
    meshes_.shutdown();
    for (auto* cache : {&lit_, &depth_})
        for (auto& [key, p] : *cache) glDeleteProgram(p.id);
    lit_.clear();
    depth_.clear();
    glDeleteProgram(sky_.id);
    glDeleteProgram(resolve_.id);
    resolve_ = {};
    glDeleteVertexArrays(1, &emptyVao_);
    emptyVao_ = 0;
    glDeleteBuffers(1, &instanceVbo_);
    instanceVbo_ = 0;
    instanceCapacity_ = 0;
}

void SceneRenderer::ensureTargets(int width, int height, int samples) {
    // Without multisampling the world is drawn into the window itself: no
    // copy. A multisampled target once made is kept while the window keeps
    // its size, so a change of preset costs nothing.
    useTarget_ = samples > 0;
    if (!useTarget_ || (targets_.width == width && targets_.height == height && targets_.samples == samples)) return;
    releaseTargets();
    targets_.width = width, targets_.height = height, targets_.samples = samples;
    // Shown colour, 8 bits a channel: the passes write it tone mapped and encoded.
    glGenTextures(1, &targets_.msColor);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, targets_.msColor);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glGenRenderbuffers(1, &targets_.msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, targets_.msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &targets_.msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.msFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, targets_.msColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targets_.msDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "throttle: no %dx multisampled target; drawing without multisampling\n", samples);
        glDeleteFramebuffers(1, &targets_.msFbo);
        targets_.msFbo = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.forget();
}

void SceneRenderer::ensureShadowMap(int size) {
    // One map per size asked for (a preset has one), kept: presets may change every frame.
    shadowSize_ = size;
    if (auto found = shadowMaps_.find(size); found != shadowMaps_.end()) {
        shadowFbo_ = found->second.first, shadowTex_ = found->second.second;
        return;
    }
    shadowFbo_ = shadowTex_ = 0;
    if (size > 0) {
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        // Hardware comparison with bilinear filtering: each tap is already a 2x2 PCF.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    shadowMaps_[size] = {shadowFbo_, shadowTex_};
    gl_.forget();
}

void SceneRenderer::registerInstances(const Scene& scene) {
    // The list is the world's tree as last seen: while the world reports no
    // change to it, every component on it is alive and as enabled as it was.
    const auto* world = dynamic_cast<const engine::World*>(&scene);
    const std::uint64_t epoch = world ? world->structureEpoch() : 0;
    if (world && &scene == scene_ && epoch == epoch_) return;
    scene_ = &scene;
    epoch_ = epoch;
    instances_.clear();
    components_.clear();
    scene.allComponents(components_, false);
    for (auto& [c, st] : standing_) st.seen = false;
    for (Component* c : components_) {
        if (!c->enabled()) continue;
        Instance in;
        in.component = c;
        in.object = &c->gameObject();
        if (dynamic_cast<engine::MeshRenderer*>(c))
            in.kind = Instance::Mesh;
        else if (dynamic_cast<engine::ModelRenderer*>(c))
            in.kind = Instance::Model;
        else if (dynamic_cast<VehicleController*>(c))
            in.kind = Instance::Vehicle;
        else
            continue;
        for (const SceneObject* p = in.object->parent(); p; p = p->parent()) {
            const Vector3 s = p->localScale();
            if (s.x != 1 || s.y != 1 || s.z != 1) in.unitParents = false;
        }
        if (in.kind == Instance::Model) {
            auto [at, made] = standing_.try_emplace(c);
            Standing& st = at->second;
            if (made || st.alive.get() != c) {
                // New, or a new component where a destroyed one was.
                if (!made && st.merged) dirtyCells_.push_back(st.cell);
                st = Standing{};
                st.alive = Ref<Component>(c);
                st.moved = underVehicle(*in.object);  // cars and what they carry are never merged
                st.world = worldMatrix(*in.object);
            }
            st.seen = true;
        }
        instances_.push_back(in);
    }
    // What left the list (destroyed, hidden, disabled) leaves its batch.
    for (auto it = standing_.begin(); it != standing_.end();) {
        if (!it->second.seen) {
            if (it->second.merged) dirtyCells_.push_back(it->second.cell);
            it = standing_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::pushItem(const Mat4& model, const GpuPart& part) {
    items_.emplace_back();
    Item& it = items_.back();
    it.model = model;
    it.part = &part;
    it.centre = model.transformPoint(part.centre);
    it.radius = part.radius * model.maxScale();
    it.reach = detailReach(it.radius);
}

void SceneRenderer::addModel(Instance& in, const Mat4& world) {
    const auto& mr = static_cast<const engine::ModelRenderer&>(*in.component);
    const engine::Model* model = mr.loaded();
    if (!model) {
        // A visible stand-in where the model should be: a metre-sized magenta box on the ground.
        pushItem(world * Mat4::translate({0, 0.5f, 0}), meshes_.shape(Shape::Box));
        Item& it = items_.back();
        it.base[0] = kPlaceholder.r, it.base[1] = kPlaceholder.g, it.base[2] = kPlaceholder.b;
        it.emissive[0] = 0.25f, it.emissive[2] = 0.18f;
        it.castShadow = mr.castShadows;
        it.variant = variantOf({0.6f, 0, false, false, false, 1});
        return;
    }
    Color paint;
    const bool painted = mr.paint(paint);
    const int node = mr.nodeIndex();
    const float opacity = std::clamp(mr.opacity, 0.0f, 1.0f);

    // Still since it was registered and solid: it joins its cell's static batch.
    Standing& st = standing_[in.component];
    const bool same = sameMatrix(st.world, world) && st.model == model && st.node == node && st.painted == painted &&
                      (!painted || (st.paint.r == paint.r && st.paint.g == paint.g && st.paint.b == paint.b &&
                                    st.paint.a == paint.a)) &&
                      st.castShadows == mr.castShadows && opacity >= 1;
    if (!same) {
        if (st.merged) dirtyCells_.push_back(st.cell);
        st.merged = false;
        if (st.model && !sameMatrix(st.world, world)) st.moved = true;
        st.world = world;
        st.model = model, st.node = node, st.painted = painted, st.paint = paint, st.castShadows = mr.castShadows;
        st.stillFrames = 0;
    } else if (!st.merged && !st.moved && ++st.stillFrames >= kStillFrames) {
        const MergedModel& merged = meshes_.merged(*model, node);
        bool mergeable = false;
        float size = 0;
        Vector3 centre;
        for (std::size_t k = 0; k < merged.parts.size(); ++k) {
            // See-through parts stay out of the batch: they are drawn in order, one by one.
            if (!merged.looks[k].blend) mergeable = true;
            if (merged.parts[k].radius * world.maxScale() > size) {
                size = merged.parts[k].radius * world.maxScale();
                centre = world.transformPoint(merged.parts[k].centre);
            }
        }
        if (mergeable) {
            st.merged = true;
            st.cell = packKey(batchKeyFor(centre, size));
            dirtyCells_.push_back(st.cell);
        } else {
            st.moved = true;  // never to be merged: stop asking
        }
    }

    const GpuModel& gpu = meshes_.of(*model);
    const Color paintLinear = painted ? linearColor(paint) : Color{};
    const float brake = gpu.hasBrakeLight && braking(*in.object) ? 4.0f : 1.0f;
    // Drawn merged by material: a vehicle is a handful of draws instead of dozens.
    // The object's pose replaces its node's own transform.
    const MergedModel& merged = meshes_.merged(*model, node);
    const std::size_t first = items_.size();
    for (std::size_t k = 0; k < merged.parts.size(); ++k) {
        const GpuPart& part = merged.parts[k];
        const GpuMaterial& mat = merged.looks[k];
        if (part.count <= 0 || (st.merged && !mat.blend)) continue;
        pushItem(world, part);
        Item& it = items_.back();
        std::copy_n(mat.base, 4, it.base);
        if (mat.body && painted) it.base[0] = paintLinear.r, it.base[1] = paintLinear.g, it.base[2] = paintLinear.b;
        it.base[3] *= opacity;
        const float glow = mat.brakeLight ? brake : 1.0f;
        for (int i = 0; i < 3; ++i) it.emissive[i] = mat.emissive[i] * glow;
        it.roughness = mat.roughness;
        it.metallic = mat.metallic;
        it.alphaCutoff = mat.alphaCutoff;
        it.texture = mat.texture;
        it.cull = mat.cull;
        it.variant = variantFor(mat, opacity);
        // A see-through model casts no shadow: a ghost, a wall looked through.
        it.castShadow = mr.castShadows && opacity >= 1;
    }
    // The whole object stops being drawn at once, at the reach of its biggest part.
    float size = 0;
    for (const GpuPart& part : merged.parts) size = std::max(size, part.radius * world.maxScale());
    for (std::size_t k = first; k < items_.size(); ++k) items_[k].reach = detailReach(size);
}

void SceneRenderer::gather() {
    items_.clear();
    blobs_.clear();
    blobTurns_.clear();
    for (Instance& in : instances_) {
        const SceneObject& o = *in.object;
        if (in.kind == Instance::Vehicle) {
            blobs_.push_back(o.position());
            Vector3 ahead = o.rotation() * Vector3::forward();
            ahead.y = 0;  // a car on its nose still casts its shadow along the ground
            blobTurns_.push_back(Quaternion::lookRotation(ahead.length() > 1e-3f ? ahead : Vector3::forward()));
            continue;
        }
        // The engine keeps world poses between moves; only a scaled parent needs the whole chain.
        const Mat4 world =
            in.unitParents ? Mat4::translate(o.position()) * Mat4::rotate(o.rotation()) * Mat4::scale(o.localScale())
                           : worldMatrix(o);
        if (in.kind == Instance::Mesh) {
            const auto& mr = static_cast<const engine::MeshRenderer&>(*in.component);
            pushItem(world, meshes_.shape(static_cast<Shape>(static_cast<int>(mr.mesh))));
            const Color col = linearColor(mr.drawColor());
            Item& it = items_.back();
            it.base[0] = col.r, it.base[1] = col.g, it.base[2] = col.b, it.base[3] = col.a;
            it.variant = variantOf({0.6f, 0, false, false, col.a < 0.99f, 1});
            it.castShadow = col.a >= 0.99f;
        } else {
            const auto& mr = static_cast<const engine::ModelRenderer&>(*in.component);
            if (mr.visible()) addModel(in, world);
        }
    }
    mergeStatic();
    for (const auto& [key, b] : batches_)
        for (std::size_t k = 0; k < b.mesh.parts.size(); ++k) {
            pushItem(Mat4::identity(), b.mesh.parts[k]);
            Item& it = items_.back();
            const GpuMaterial& mat = b.mesh.looks[k];
            std::copy_n(mat.emissive, 3, it.emissive);
            it.roughness = mat.roughness;
            it.metallic = mat.metallic;
            it.alphaCutoff = mat.alphaCutoff;
            it.texture = mat.texture;
            it.cull = mat.cull;
            it.variant = b.variant[k];
            it.castShadow = b.castShadow[k];
            it.reach = b.reach[k];
        }
}

void SceneRenderer::mergeStatic() {
    if (dirtyCells_.empty()) return;
    std::sort(dirtyCells_.begin(), dirtyCells_.end());
    dirtyCells_.erase(std::unique(dirtyCells_.begin(), dirtyCells_.end()), dirtyCells_.end());
    for (std::uint64_t cell : dirtyCells_) {
        if (auto old = batches_.find(cell); old != batches_.end()) {
            glDeleteBuffers(1, &old->second.mesh.vbo);
            glDeleteBuffers(1, &old->second.mesh.ibo);
            glDeleteVertexArrays(1, &old->second.mesh.vao);
            batches_.erase(old);
        }
        // Every merged model of the cell, baked into world space by look:
        // colours into the vertices (the paint too: a standing car is not
        // repainted without leaving the batch), so each look draws once.
        struct Group {
            GpuMaterial look;
            bool cast = true;
            std::vector<engine::ModelVertex> vertices;
            std::vector<std::uint32_t> indices;
        };
        std::vector<Group> groups;
        const int reachClass = static_cast<int>(cell & 3);
        for (const auto& [c, st] : standing_) {
            if (!st.merged || st.cell != cell || !st.model) continue;
            const MergedModel& merged = meshes_.merged(*st.model, st.node);
            const Color paint = st.painted ? linearColor(st.paint) : Color{};
            for (std::size_t k = 0; k < merged.parts.size(); ++k) {
                const GpuPart& part = merged.parts[k];
                if (part.count <= 0) continue;
                GpuMaterial look = merged.looks[k];
                if (look.blend) continue;  // drawn one by one, in order
                float tint[4] = {look.base[0], look.base[1], look.base[2], look.base[3]};
                if (look.body && st.painted) tint[0] = paint.r, tint[1] = paint.g, tint[2] = paint.b;
                std::fill_n(look.base, 4, 1.0f);
                look.body = look.brakeLight = false;
                const bool cast = st.castShadows && !part.flat;
                auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
                    return x.cast == cast && x.look.texture == look.texture && x.look.cull == look.cull &&
                           x.look.mask == look.mask && x.look.alphaCutoff == look.alphaCutoff &&
                           x.look.roughness == look.roughness && x.look.metallic == look.metallic &&
                           std::equal(look.emissive, look.emissive + 3, x.look.emissive);
                });
                if (g == groups.end()) {
                    groups.push_back({look, cast, {}, {}});
                    g = groups.end() - 1;
                }
                appendTransformed(part, st.world, tint, g->vertices, g->indices);
            }
        }
        if (groups.empty()) continue;
        Batch b;
        for (Group& g : groups) {
            b.mesh.parts.push_back(appendPart(g.vertices, g.indices, b.mesh.vertices, b.mesh.indices));
            b.mesh.looks.push_back(g.look);
            b.castShadow.push_back(g.cast);
            b.reach.push_back(reachOfClass(reachClass));
            b.variant.push_back(variantFor(g.look, 1));
        }
        b.mesh.vao = makeBuffers(b.mesh.vertices, b.mesh.indices, b.mesh.vbo, b.mesh.ibo);
        gl_.forget();
        // Uploaded, the batch needs no copy of its own on the CPU.
        b.mesh.vertices = {};
        b.mesh.indices = {};
        for (GpuPart& part : b.mesh.parts) {
            part.vao = b.mesh.vao;
            part.vertices = nullptr;
            part.indices = nullptr;
            part.flat = false;  // a batch casts as its looks say, whatever its overall shape
        }
        batches_.emplace(cell, std::move(b));
    }
    dirtyCells_.clear();
}

void SceneRenderer::setFrameUniforms(Program& p, const Lighting& light, const Shadows& shadows) {
    // Once a frame per program, the first time it draws.
    if (p.frame == frame_) return;
    p.frame = frame_;
    const Sky& s = light.sky;
    glUniform3f(p.zenith, s.zenith.x, s.zenith.y, s.zenith.z);
    glUniform3f(p.horizon, s.horizon.x, s.horizon.y, s.horizon.z);
    glUniform3f(p.groundSky, s.ground.x, s.ground.y, s.ground.z);
    glUniform3f(p.sunDir, s.sunDir.x, s.sunDir.y, s.sunDir.z);
    glUniform3f(p.sunColor, s.sunColor.x, s.sunColor.y, s.sunColor.z);
    glUniform1f(p.outdoor, s.outdoor);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj_.m);
    glUniform3f(p.skyAmbient, light.skyAmbient.x, light.skyAmbient.y, light.skyAmbient.z);
    glUniform3f(p.groundAmbient, light.groundAmbient.x, light.groundAmbient.y, light.groundAmbient.z);
    glUniform3f(p.eye, eye_.x, eye_.y, eye_.z);
    glUniform1f(p.fogDensity, light.fogDensity);
    glUniform1f(p.fogStart, light.fogStart);
    if (shadows.drawn && p.shadowMat >= 0) {
        glUniformMatrix4fv(p.shadowMat, 1, GL_FALSE, shadows.lookup.m);
        glUniform1f(p.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
        glUniform1f(p.shadowBias, shadows.texelWorld * 1.5f);
        glUniform1f(p.fadeStart, shadows.far * 0.8f);
        glUniform1f(p.fadeEnd, shadows.far);
    }
}

void SceneRenderer::drawItems(std::span<const Item* const> list, bool depthOnly, const Lighting* light,
                              const Shadows* shadows) {
    unsigned texture = ~0u;
    const Item* last = nullptr;
    const Program* p = nullptr;
    const bool shadowed = !depthOnly && shadows && shadows->drawn;
    for (const Item* it : list) {
        const Program* want = nullptr;
        if (depthOnly) {
            // Cut-outs need their texture's alpha; everything else is position alone.
            std::uint32_t key = it->variant & variant::Instanced;
            if (it->variant & variant::AlphaMask) key |= it->variant & (variant::AlphaMask | variant::Textured);
            want = depthProgram(key);
        } else {
            want = lit(programKey(it->variant | (shadowed ? variant::Shadowed : 0), preset_.shadowTaps));
        }
        if (!want) continue;
        if (want != p) {
            p = want;
            gl_.useProgram(p->id);
            if (!depthOnly)
                setFrameUniforms(const_cast<Program&>(*p), *light, *shadows);
            else if (p->frame != frame_) {
                const_cast<Program*>(p)->frame = frame_;
                glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, lightViewProj_.m);
            }
            last = nullptr;
        }
        gl_.bindVertexArray(it->part->vao);
        if (it->instances > 0) {
            // The matrices, one per instance, as four columns from this draw's run of the buffer.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            for (int c = 0; c < 4; ++c) {
                const auto loc = static_cast<unsigned>(4 + c);
                glEnableVertexAttribArray(loc);
                glVertexAttribPointer(
                    loc, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                    reinterpret_cast<void*>(static_cast<std::size_t>(it->firstInstance) * sizeof(Mat4) +
                                            static_cast<std::size_t>(c) * 4 * sizeof(float)));
                glVertexAttribDivisor(loc, 1);
            }
        } else {
            glUniformMatrix4fv(p->model, 1, GL_FALSE, it->model.m);
        }
        gl_.setCull(it->cull ? Cull::Back : Cull::None);
        const bool masked = it->variant & variant::AlphaMask;
        if (!depthOnly && it->instances == 0) {
            float nm[9];
            it->model.normalMatrix(nm);
            glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, nm);
        }
        if ((!depthOnly || masked) && it->texture != texture) {
            texture = it->texture;
            glActiveTexture(GL_TEXTURE0 + kColourUnit);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        if (!depthOnly || masked) {
            if (!last || !std::equal(it->base, it->base + 4, last->base) ||
                !std::equal(it->emissive, it->emissive + 3, last->emissive) || it->roughness != last->roughness ||
                it->metallic != last->metallic || it->alphaCutoff != last->alphaCutoff) {
                glUniform4fv(p->base, 1, it->base);
                if (!depthOnly) {
                    glUniform3fv(p->emissive, 1, it->emissive);
                    glUniform1f(p->roughness, it->roughness);
                    glUniform1f(p->metallic, it->metallic);
                }
                if (masked) glUniform1f(p->alphaCutoff, it->alphaCutoff);
            }
            last = it;
        }
        const auto* first =
            reinterpret_cast<void*>(static_cast<std::size_t>(it->part->firstIndex) * sizeof(std::uint32_t));
        if (it->instances > 0)
            glDrawElementsInstanced(GL_TRIANGLES, it->part->count, GL_UNSIGNED_INT, first, it->instances);
        else
            glDrawElements(GL_TRIANGLES, it->part->count, GL_UNSIGNED_INT, first);
        ++drawn_;
    }
}

bool SceneRenderer::draw(const Scene& scene, int width, int height, const RenderPreset& preset) {
    preset_ = preset;
    drawn_ = 0;
    ++frame_;
    width_ = width, height_ = height;
    // The UI and anything else drew since the last frame: nothing is known of the state.
    gl_.forget();
    engine::Camera* cam = engine::Camera::drawn(scene);
    camera_ = cam ? &cam->gameObject() : nullptr;
    if (!cam || width <= 0 || height <= 0) {
        gl_.apply(opaquePass(0, std::max(width, 1), std::max(height, 1)));
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    }
    const View view = setUpView(*cam, width, height);
    const Lighting light = lightingFor(scene, *cam);
    registerInstances(scene);
    gather();
    cull();
    const Shadows shadows = drawShadowMap(view, light.sunTravel);

    if (!shadows.drawn) uploadInstances();
    ensureTargets(width, height, preset_.msaaSamples);
    drawWorld(light, shadows);
    drawSky(light.sky, view);
    if (!shadows.drawn) drawBlobs(light, shadows);
    if (overlay_) {
        gl_.apply(blendedPass(worldFbo(), width, height));
        ViewInfo info{viewProj_, view.view, view.proj, eye_, width, height, preset_};
        overlay_(info);
        gl_.forget();
    }
    if (!transparent_.empty()) {
        // Behind the opaque world stays hidden: depth tested, not written.
        gl_.apply(blendedPass(worldFbo(), width, height));
        drawItems(transparent_, false, &light, &shadows);
    }
    present();
    return true;
}

void SceneRenderer::beginUi(int width, int height) {
    PassState ui;
    ui.framebuffer = 0;
    ui.viewportWidth = width, ui.viewportHeight = height;
    ui.depth = DepthTest::Off;
    ui.blend = Blend::Alpha;
    ui.cull = Cull::None;
    gl_.apply(ui);
    gl_.bindVertexArray(0);
    // Dear ImGui sets what it needs on top of this.
    gl_.forget();
}

SceneRenderer::View SceneRenderer::setUpView(const engine::Camera& cam, int width, int height) {
    // The world is left-handed with +z forward; GL's eye space looks down -z.
    View v;
    v.aspect = static_cast<float>(width) / static_cast<float>(height);
    v.fieldOfView = cam.verticalFov(v.aspect);
    v.near = cam.near;
    v.farZ = std::max(cam.near + 1.0f, std::min(cam.far, preset_.drawDistance));
    eye_ = camera_->position();
    v.rotation = camera_->rotation();
    v.view = Mat4::scale({1, 1, -1}) * Mat4::rotate(v.rotation.inverse()) * Mat4::translate(-eye_);
    v.proj = Mat4::perspective(v.fieldOfView, v.aspect, cam.near, v.farZ);
    viewProj_ = v.proj * v.view;
    return v;
}

SceneRenderer::Lighting SceneRenderer::lightingFor(const Scene& scene, const engine::Camera& cam) const {
    // The sun: the first enabled light; a default one keeps a screen without a light readable.
    Lighting out;
    out.sunTravel = {0.4f, -1.0f, 0.3f};
    Color sunColor = Color::white(), ambient{0.35f, 0.38f, 0.45f, 1};
    float intensity = 1;
    if (engine::Light* light = scene.findObjectOfType<engine::Light>()) {
        out.sunTravel = light->gameObject().forward();
        sunColor = light->color;
        intensity = light->intensity;
        ambient = light->ambient;
    }
    Sky& sky = out.sky;
    sky.sunDir = (-out.sunTravel).normalized();
    sky.sunColor = toVec(linearColor(sunColor)) * (intensity * kSunScale);
    const bool outdoor = cam.fogDistance > 0;
    const Vector3 clear = toVec(linearColor(cam.clearColor));
    sky.outdoor = outdoor ? 1.0f : 0.0f;
    if (outdoor) {
        sky.zenith = clear * 0.6f;
        sky.horizon = toVec(linearColor(cam.fogColor)) * 1.05f;
        sky.ground = sky.horizon * 0.7f;
    } else {
        // Indoors (a showroom, a menu backdrop): a soft gradient of the clear colour.
        sky.zenith = clear * 0.7f;
        sky.horizon = clear * 1.5f + Vector3{0.004f, 0.004f, 0.006f};
        sky.ground = clear * 0.45f;
    }
    out.skyAmbient = toVec(linearColor(ambient)) * kAmbientScale;
    out.groundAmbient = {out.skyAmbient.x * 0.62f, out.skyAmbient.y * 0.55f, out.skyAmbient.z * 0.42f};
    const float fogEnd = std::min(cam.fogDistance, preset_.drawDistance);
    // Clear air near the camera, then thickening so that little shows through at the far end.
    out.fogDensity = outdoor ? 1.3f / std::max(fogEnd, 1.0f) : 0.0f;
    out.fogStart = 0.15f * fogEnd;
    return out;
}

void SceneRenderer::cull() {
    // Against the view and the draw distance.
    const Frustum frustum(viewProj_);
    opaque_.clear();
    transparent_.clear();
    for (Item& it : items_) {
        it.depth = (it.centre - eye_).length();
        const float reach = std::min(preset_.drawDistance, it.reach);
        if (it.depth - it.radius > reach || !frustum.sees(it.centre, it.radius)) continue;
        (it.variant & variant::SeeThrough ? transparent_ : opaque_).push_back(&it);
    }
    // Near to far, by the nearest point of each bound: on a software
    // rasteriser shading is the cost, and what is hidden behind a nearer
    // surface fails the depth test before it is shaded. Grouped by program
    // first (the glossy car in front of the camera among the first), so a
    // frame changes programs a handful of times.
    for (const Item* it : opaque_) const_cast<Item*>(it)->depth = std::max(it->depth - it->radius, 0.0f);
    auto order = [](const Item* a, const Item* b) {
        return a->variant != b->variant ? a->variant < b->variant : a->depth < b->depth;
    };
    std::sort(opaque_.begin(), opaque_.end(), order);
    instanced_.clear();
    instanceData_.clear();
    instance(opaque_);
    std::stable_sort(opaque_.begin(), opaque_.end(), order);
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Item* a, const Item* b) { return a->depth > b->depth; });
}

namespace {
bool sameLook(const auto& a, const auto& b) {
    return a.part == b.part && a.texture == b.texture && a.cull == b.cull && a.variant == b.variant &&
           a.roughness == b.roughness && a.metallic == b.metallic && a.alphaCutoff == b.alphaCutoff &&
           std::equal(a.base, a.base + 4, b.base) && std::equal(a.emissive, a.emissive + 3, b.emissive);
}
}  // namespace

void SceneRenderer::instance(std::vector<const Item*>& list) {
    // Groups by part and look; a group of one is drawn as it is.
    std::unordered_map<const GpuPart*, std::vector<std::size_t>> byPart;
    std::vector<std::vector<const Item*>> groups;
    std::vector<int> groupOf(list.size(), -1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto& candidates = byPart[list[i]->part];
        int g = -1;
        for (std::size_t c : candidates)
            if (sameLook(*groups[c].front(), *list[i])) g = static_cast<int>(c);
        if (g < 0) {
            g = static_cast<int>(groups.size());
            groups.emplace_back();
            candidates.push_back(static_cast<std::size_t>(g));
        }
        groups[static_cast<std::size_t>(g)].push_back(list[i]);
        groupOf[i] = g;
    }
    std::vector<bool> emitted(groups.size(), false);
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto g = static_cast<std::size_t>(groupOf[i]);
        if (groups[g].size() < 2) {
            list[out++] = list[i];
            continue;
        }
        if (emitted[g]) continue;
        emitted[g] = true;
        // Drawn where its nearest member would have been.
        Item merged = *list[i];
        merged.variant |= variant::Instanced;
        merged.firstInstance = static_cast<int>(instanceData_.size());
        merged.instances = static_cast<int>(groups[g].size());
        for (const Item* member : groups[g]) instanceData_.push_back(member->model);
        instanced_.push_back(merged);
        list[out++] = &instanced_.back();
    }
    list.resize(out);
}

void SceneRenderer::uploadInstances() {
    if (instanceData_.empty()) return;
    if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = instanceData_.size() * sizeof(Mat4);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

SceneRenderer::Shadows SceneRenderer::drawShadowMap(const View& view, const Vector3& sunTravel) {
    Shadows out;
    if (!preset_.shadowed()) return out;
    ensureShadowMap(preset_.shadowMapSize);
    if (!shadowFbo_) return out;
    out.far = std::min(preset_.shadowDistance, view.farZ);
    const ShadowFit fit = fitShadow(eye_, view.rotation * Vector3::forward(), view.near, out.far, view.fieldOfView,
                                    view.aspect, sunTravel, shadowSize_);
    out.drawn = true;
    out.lookup = fit.lookup;
    out.texelWorld = fit.texelWorld;
    lightViewProj_ = fit.lightViewProj;
    const Frustum lightFrustum(fit.lightViewProj);
    // A small thing's shadow stops showing at half the distance the thing
    // itself does: a prop's shadow past 30 m is a texel or two under fog.
    casters_.clear();
    for (Item& it : items_)
        if (it.castShadow && !(it.variant & variant::SeeThrough) && !it.part->flat &&
            (it.centre - eye_).length() - it.radius <= 0.5f * it.reach && lightFrustum.sees(it.centre, it.radius))
            casters_.push_back(&it);
    instance(casters_);
    std::sort(casters_.begin(), casters_.end(), [](const Item* a, const Item* b) {
        const std::uint32_t ka = a->variant & (variant::AlphaMask | variant::Instanced),
                            kb = b->variant & (variant::AlphaMask | variant::Instanced);
        return ka != kb ? ka < kb : a->part->vao < b->part->vao;
    });
    uploadInstances();
    const Program* depth = depthProgram(0);
    gl_.apply(shadowPass(shadowFbo_, shadowSize_, depth ? depth->id : 0));
    glClear(GL_DEPTH_BUFFER_BIT);
    const int before = drawn_;
    drawItems(casters_, true, nullptr, nullptr);
    drawn_ = before;  // the count is of what the camera sees
    return out;
}

void SceneRenderer::drawWorld(const Lighting& light, const Shadows& shadows) {
    // The opaque world, in linear light.
    gl_.apply(opaquePass(worldFbo(), width_, height_));
    glClear(GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadows.drawn ? shadowTex_ : 0);
    drawItems(opaque_, false, &light, &shadows);
}

void SceneRenderer::drawSky(const Sky& sky, const View& view) {
    // Last of the opaque world, at the far plane: only where nothing else was drawn.
    gl_.apply(skyPass(worldFbo(), width_, height_, sky_.id));
    glUniform3f(sky_.zenith, sky.zenith.x, sky.zenith.y, sky.zenith.z);
    glUniform3f(sky_.horizon, sky.horizon.x, sky.horizon.y, sky.horizon.z);
    glUniform3f(sky_.groundSky, sky.ground.x, sky.ground.y, sky.ground.z);
    glUniform3f(sky_.sunDir, sky.sunDir.x, sky.sunDir.y, sky.sunDir.z);
    glUniform3f(sky_.sunColor, sky.sunColor.x, sky.sunColor.y, sky.sunColor.z);
    glUniform1f(sky_.outdoor, sky.outdoor);
    const Mat4 skyViewProj = view.proj * Mat4::scale({1, 1, -1}) * Mat4::rotate(view.rotation.inverse());
    glUniformMatrix4fv(sky_.viewProj, 1, GL_FALSE, skyViewProj.m);
    gl_.bindVertexArray(domeVao_);
    glDrawElements(GL_TRIANGLES, domeCount_, GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::drawBlobs(const Lighting& light, const Shadows& shadows) {
    // Without a shadow map, a soft blob keeps each car on the ground: a little
    // wider than a car, turned with its heading, fainter the higher it flies.
    if (blobs_.empty()) return;
    gl_.apply(blendedPass(worldFbo(), width_, height_));
    single_.resize(1);
    Item blob;
    blob.part = &meshes_.shape(Shape::Disc);
    blob.base[0] = blob.base[1] = blob.base[2] = 0;
    blob.roughness = 1;
    blob.variant = variant::Rough | variant::SeeThrough;
    for (std::size_t i = 0; i < blobs_.size(); ++i) {
        const Vector3 p = blobs_[i];
        blob.base[3] = 0.45f * std::clamp(1.0f - p.y / 8.0f, 0.0f, 1.0f);
        blob.model = Mat4::translate({p.x, 0.03f, p.z}) * Mat4::rotate(blobTurns_[i]) * Mat4::scale({2.4f, 1, 4.8f});
        single_[0] = &blob;
        drawItems(single_, false, &light, &shadows);
    }
}

void SceneRenderer::present() {
    // The resolve: the world's samples averaged straight into the window.
    // Without multisampling the world is already there.
    if (worldFbo() && resolve_.id) {
        PassState r;
        r.framebuffer = 0;
        r.viewportWidth = width_, r.viewportHeight = height_;
        r.program = resolve_.id;
        r.depth = DepthTest::Off;
        r.cull = Cull::None;
        gl_.apply(r);
        if (resolveCount_ != targets_.samples) {
            resolveCount_ = targets_.samples;
            glUniform1i(glGetUniformLocation(resolve_.id, "uSamples"), kColourUnit);
            glUniform1i(glGetUniformLocation(resolve_.id, "uCount"), targets_.samples);
        }
        glActiveTexture(GL_TEXTURE0 + kColourUnit);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, targets_.msColor);
        gl_.bindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    } else if (worldFbo()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl_.forget();
    }
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + kColourUnit);
    beginUi(width_, height_);
}

}  // namespace desktop
