#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/gl.h"
#include "desktop/scene_shaders.h"
#include "engine/model.h"
#include "engine/render_components.h"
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

// Frustum planes (a, b, c, d with a normal pointing inwards) of a clip matrix.
struct Frustum {
    float p[6][4];
    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 6; ++i) {
            const int axis = i / 2;
            const float sign = i % 2 ? -1.0f : 1.0f;
            float len = 0;
            for (int k = 0; k < 4; ++k) {
                p[i][k] = m.m[k * 4 + 3] + sign * m.m[k * 4 + axis];
                if (k < 3) len += p[i][k] * p[i][k];
            }
            len = std::sqrt(len);
            if (len > 0)
                for (float& v : p[i]) v /= len;
        }
    }
    bool sees(Vector3 c, float r) const {
        for (const auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

// How far away a thing of this radius is still drawn: a few pixels across
// at the far end, where the fog has all but hidden it.
float detailReach(float radius) { return std::max(60.0f, 60.0f * radius); }

Vector3 toVec(Color c) { return {c.r, c.g, c.b}; }

// The vehicle an object belongs to is braking: the brake held while moving forward.
bool braking(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* car = p->getComponent<VehicleController>()) return car->feel().brake > 0.05f && car->speed() > 0.5f;
    return false;
}

}  // namespace

RenderQuality qualityFor(int level) {
    // tier, samples, shadow map, maps, near map's reach, taps, shadow distance, draw distance, particles.
    // High keeps one map of 2048 (4 cm texels over its 70 m), its edges
    // softened by 2x2 filtered taps: a second, nearer map cost a software
    // rasteriser a sixth of its frame with its taps (every branch of a
    // shader runs for every pixel, so both maps were read everywhere) for
    // a car shadow that looks much the same from the chase camera.
    static const RenderQuality kTiers[3] = {{RenderQuality::Low, 0, 0, 0, 0, 0, 0, 150, 0.35f},
                                            {RenderQuality::Medium, 2, 1024, 1, 0, 1, 50, 300, 0.7f},
                                            {RenderQuality::High, 4, 2048, 1, 0, 2, 70, 350, 1}};
    return kTiers[level <= 1 ? 0 : level <= 3 ? 1 : 2];
}

Mat4 worldMatrix(const SceneObject& o) {
    Mat4 local = Mat4::translate(o.localPosition()) * Mat4::rotate(o.localRotation()) * Mat4::scale(o.localScale());
    return o.parent() ? worldMatrix(*o.parent()) * local : local;
}

bool SceneRenderer::build(Program& p, const char* vs, const char* fs, bool withSky, const char* defines) {
    std::string fragment = fs, vertex = vs;
    if (withSky) fragment = std::string(shaders::kDisplay) + shaders::kSky + fs;
    if (fragment.rfind("#version", 0) != 0) fragment = std::string("#version 330 core\n") + defines + fragment;
    if (vertex.rfind("#version", 0) != 0)
        vertex = std::string("#version 330 core\n") + defines + shaders::kSky + vertex;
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
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProj = at("uViewProj"), p.model = at("uModel"), p.normalMat = at("uNormalMat"), p.base = at("uBase");
    p.emissive = at("uEmissive"), p.roughness = at("uRoughness"), p.metallic = at("uMetallic");
    p.hasTexture = at("uHasTexture"), p.texture = at("uTexture"), p.skyAmbient = at("uSkyAmbient");
    p.groundAmbient = at("uGroundAmbient"), p.eye = at("uEye"), p.fogDensity = at("uFogDensity");
    p.fogStart = at("uFogStart");
    p.shadowMap = at("uShadowMap0"), p.shadowMap1 = at("uShadowMap1"), p.shadowMat = at("uShadowMat");
    p.cascadeSplit = at("uCascadeSplit");
    p.shadowTexel = at("uShadowTexel"), p.shadowBias = at("uShadowBias"), p.fadeStart = at("uShadowFadeStart");
    p.fadeEnd = at("uShadowFadeEnd"), p.zenith = at("uZenith"), p.horizon = at("uHorizon"),
    p.groundSky = at("uGroundSky");
    p.sunDir = at("uSunDir"), p.sunColor = at("uSunColor"), p.outdoor = at("uOutdoor"),
    p.invViewProj = at("uInvViewProj");
    return true;
}

bool SceneRenderer::init() {
    bool ok = true;
    for (int rough = 0; rough <= 1; ++rough)
        for (int taps = 0; taps <= 2; ++taps)
            for (int cascades = 1; cascades <= 2; ++cascades) {
                const std::string defines = "#define SHADOW_TAPS " + std::to_string(taps) + "\n#define CASCADES " +
                                            std::to_string(cascades) + "\n" + (rough ? "#define ROUGH\n" : "");
                Program& p = lit_[rough][taps][cascades - 1];
                ok = ok && build(p, shaders::kLitVertex, shaders::kLitFragment, true, defines.c_str());
                glUseProgram(p.id);
                glUniform1i(p.texture, 0);
                glUniform1i(p.shadowMap, 1);
                glUniform1i(p.shadowMap1, 2);
            }
    ok = ok && build(sky_, shaders::kSkyVertex, shaders::kSkyFragment, true) &&
         build(depth_, shaders::kDepthVertex, shaders::kDepthFragment, false);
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
    glDeleteFramebuffers(1, &targets_.fbo);
    glDeleteTextures(1, &targets_.color);
    glDeleteRenderbuffers(1, &targets_.depth);
    targets_ = {};
}

void SceneRenderer::shutdown() {
    releaseTargets();
    glDeleteFramebuffers(2, shadowFbo_);
    glDeleteTextures(2, shadowTex_);
    glDeleteVertexArrays(1, &domeVao_);
    glDeleteBuffers(1, &domeVbo_);
    glDeleteBuffers(1, &domeIbo_);
    meshes_.shutdown();
    for (auto& byFinish : lit_)
        for (auto& byTaps : byFinish)
            for (Program& p : byTaps) glDeleteProgram(p.id);
    for (Program* p : {&sky_, &depth_}) glDeleteProgram(p->id);
}

void SceneRenderer::ensureTargets(int width, int height, int samples) {
    if (targets_.width == width && targets_.height == height && targets_.samples == samples) return;
    releaseTargets();
    targets_.width = width, targets_.height = height, targets_.samples = samples;
    // Shown colour, 8 bits a channel: the passes write it tone mapped and encoded.
    const GLenum shown = GL_RGBA8;
    if (samples > 0) {
        glGenTextures(1, &targets_.msColor);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, targets_.msColor);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, shown, width, height, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        glGenRenderbuffers(1, &targets_.msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, targets_.msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &targets_.msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, targets_.msFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, targets_.msColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targets_.msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "throttle: no %dx multisampled target; drawing without multisampling\n", samples);
            glDeleteFramebuffers(1, &targets_.msFbo);
            targets_.msFbo = 0;
        }
    }
    if (!targets_.msFbo) {
        glGenTextures(1, &targets_.color);
        glBindTexture(GL_TEXTURE_2D, targets_.color);
        glTexImage2D(GL_TEXTURE_2D, 0, shown, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &targets_.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, targets_.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets_.color, 0);
        glGenRenderbuffers(1, &targets_.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, targets_.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targets_.depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::ensureShadowMaps(int size, int count) {
    if (shadowSize_ == size && shadowCount_ == count) return;
    glDeleteFramebuffers(2, shadowFbo_);
    glDeleteTextures(2, shadowTex_);
    shadowFbo_[0] = shadowFbo_[1] = shadowTex_[0] = shadowTex_[1] = 0;
    shadowSize_ = size;
    shadowCount_ = count;
    for (int k = 0; k < count && size > 0; ++k) {
        glGenTextures(1, &shadowTex_[k]);
        glBindTexture(GL_TEXTURE_2D, shadowTex_[k]);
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
        glGenFramebuffers(1, &shadowFbo_[k]);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[k]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_[k], 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::pushItem(const Mat4& model, const GpuPart& part) {
    items_.emplace_back();
    Item& it = items_.back();
    it.model = model;
    it.part = &part;
    it.centre = model.transformPoint(part.centre);
    it.radius = part.radius * model.maxScale();
    it.size = it.radius;
}

void SceneRenderer::addModel(const Component& c, const Mat4& world) {
    const auto& mr = static_cast<const engine::ModelRenderer&>(c);
    const engine::Model* model = mr.loaded();
    if (!model) {
        // A visible stand-in where the model should be: a metre-sized magenta box on the ground.
        pushItem(world * Mat4::translate({0, 0.5f, 0}), meshes_.shape(Shape::Box));
        Item& it = items_.back();
        it.base[0] = kPlaceholder.r, it.base[1] = kPlaceholder.g, it.base[2] = kPlaceholder.b;
        it.emissive[0] = 0.25f, it.emissive[2] = 0.18f;
        it.castShadow = mr.castShadows;
        return;
    }
    const GpuModel& gpu = meshes_.of(*model);
    Color paint;
    const bool painted = mr.paint(paint);
    const Color paintLinear = painted ? linearColor(paint) : Color{};
    const float brake = gpu.hasBrakeLight && braking(c.gameObject()) ? 4.0f : 1.0f;
    // Drawn merged by material: a vehicle is a handful of draws instead of dozens.
    // The object's pose replaces its node's own transform.
    const MergedModel& merged = meshes_.merged(*model, mr.nodeIndex());
    const std::size_t first = items_.size();
    for (std::size_t k = 0; k < merged.parts.size(); ++k) {
        const GpuPart& part = merged.parts[k];
        if (part.count <= 0) continue;
        pushItem(world, part);
        Item& it = items_.back();
        it.castShadow = mr.castShadows;
        const GpuMaterial& mat = merged.looks[k];
        std::copy_n(mat.base, 4, it.base);
        if (mat.body && painted) it.base[0] = paintLinear.r, it.base[1] = paintLinear.g, it.base[2] = paintLinear.b;
        const float glow = mat.brakeLight ? brake : 1.0f;
        for (int i = 0; i < 3; ++i) it.emissive[i] = mat.emissive[i] * glow;
        it.roughness = mat.roughness;
        it.metallic = mat.metallic;
        // Asphalt, grass, concrete, bark: their highlight is a few per cent of
        // their diffuse light at its brightest, and they mirror no sky.
        it.rough = mat.roughness >= 0.7f && mat.metallic < 0.2f;
        it.texture = mat.texture;
        it.cull = mat.cull;
        it.blend = mat.blend;
    }
    float size = 0;
    for (std::size_t k = first; k < items_.size(); ++k) size = std::max(size, items_[k].radius);
    for (std::size_t k = first; k < items_.size(); ++k) items_[k].size = size;
}

void SceneRenderer::gather(const Scene& scene) {
    items_.clear();
    blobs_.clear();
    blobTurns_.clear();
    components_.clear();
    scene.allComponents(components_, false);
    for (Component* c : components_) {
        if (!c->enabled()) continue;
        if (auto* mr = dynamic_cast<engine::MeshRenderer*>(c)) {
            pushItem(worldMatrix(c->gameObject()), meshes_.shape(static_cast<Shape>(static_cast<int>(mr->mesh))));
            const Color col = linearColor(mr->drawColor());
            Item& it = items_.back();
            it.base[0] = col.r, it.base[1] = col.g, it.base[2] = col.b, it.base[3] = col.a;
            it.blend = col.a < 0.99f;
        } else if (dynamic_cast<engine::ModelRenderer*>(c)) {
            addModel(*c, worldMatrix(c->gameObject()));
        } else if (dynamic_cast<VehicleController*>(c)) {
            blobs_.push_back(c->gameObject().position());
            Vector3 ahead = c->gameObject().rotation() * Vector3::forward();
            ahead.y = 0;  // a car on its nose still casts its shadow along the ground
            blobTurns_.push_back(Quaternion::lookRotation(ahead.length() > 1e-3f ? ahead : Vector3::forward()));
        }
    }
}

void SceneRenderer::setSky(const Program& p, const Sky& s) const {
    glUniform3f(p.zenith, s.zenith.x, s.zenith.y, s.zenith.z);
    glUniform3f(p.horizon, s.horizon.x, s.horizon.y, s.horizon.z);
    glUniform3f(p.groundSky, s.ground.x, s.ground.y, s.ground.z);
    glUniform3f(p.sunDir, s.sunDir.x, s.sunDir.y, s.sunDir.z);
    glUniform3f(p.sunColor, s.sunColor.x, s.sunColor.y, s.sunColor.z);
    glUniform1f(p.outdoor, s.outdoor);
}

void SceneRenderer::drawItems(std::span<const Item* const> list, const Program& p, bool depthOnly) {
    unsigned vao = 0, texture = ~0u;
    int cull = -1;
    const Item* last = nullptr;
    for (const Item* it : list) {
        if (it->part->vao != vao) {
            vao = it->part->vao;
            glBindVertexArray(vao);
        }
        glUniformMatrix4fv(p.model, 1, GL_FALSE, it->model.m);
        if (static_cast<int>(it->cull) != cull) {
            cull = it->cull;
            cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        }
        if (!depthOnly) {
            float nm[9];
            it->model.normalMatrix(nm);
            glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, nm);
            if (it->texture != texture) {
                texture = it->texture;
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, texture);
                glUniform1i(p.hasTexture, texture != 0);
            }
            if (!last || !std::equal(it->base, it->base + 4, last->base) ||
                !std::equal(it->emissive, it->emissive + 3, last->emissive) || it->roughness != last->roughness ||
                it->metallic != last->metallic) {
                glUniform4fv(p.base, 1, it->base);
                glUniform3fv(p.emissive, 1, it->emissive);
                glUniform1f(p.roughness, it->roughness);
                glUniform1f(p.metallic, it->metallic);
            }
            last = it;
        }
        glDrawElements(GL_TRIANGLES, it->part->count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(it->part->firstIndex) * sizeof(std::uint32_t)));
        ++drawn_;
    }
}

bool SceneRenderer::draw(const Scene& scene, int width, int height, int qualityLevel) {
    quality_ = qualityFor(qualityLevel);
    drawn_ = 0;
    engine::Camera* cam = engine::Camera::drawn(scene);
    camera_ = cam ? &cam->gameObject() : nullptr;
    if (!cam || width <= 0 || height <= 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, std::max(width, 1), std::max(height, 1));
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    }
    const View view = setUpView(*cam, width, height);
    const Lighting light = lightingFor(scene, *cam);
    gather(scene);
    cull();
    const Shadows shadows = drawShadowMaps(view, light.sunTravel);

    ensureTargets(width, height, quality_.msaaSamples);
    const unsigned worldFbo = targets_.msFbo ? targets_.msFbo : targets_.fbo;
    const Program& lit = drawWorld(worldFbo, width, height, light, shadows);
    drawSky(lit, light.sky, view);
    if (shadows.cascades == 0) drawBlobs(lit);
    if (overlay_) {
        ViewInfo info{viewProj_, view.view, view.proj, eye_, width, height, quality_};
        overlay_(info);
        glBindFramebuffer(GL_FRAMEBUFFER, worldFbo);
        glViewport(0, 0, width, height);
        glUseProgram(lit.id);
    }
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawItems(transparent_, lit, false);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    present(width, height);
    return true;
}

SceneRenderer::View SceneRenderer::setUpView(const engine::Camera& cam, int width, int height) {
    // The world is left-handed with +z forward; GL's eye space looks down -z.
    View v;
    v.aspect = static_cast<float>(width) / static_cast<float>(height);
    v.fieldOfView = cam.verticalFov(v.aspect);
    v.near = cam.near;
    v.farZ = std::max(cam.near + 1.0f, std::min(cam.far, quality_.drawDistance));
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
    for (engine::Light* light : scene.findObjectsOfType<engine::Light>())
        if (light->enabled()) {
            out.sunTravel = light->gameObject().forward();
            sunColor = light->color;
            intensity = light->intensity;
            ambient = light->ambient;
            break;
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
    const float fogEnd = std::min(cam.fogDistance, quality_.drawDistance);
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
        const float reach = std::min(quality_.drawDistance, detailReach(it.size));
        if (it.depth - it.radius > reach || !frustum.sees(it.centre, it.radius)) continue;
        (it.blend ? transparent_ : opaque_).push_back(&it);
    }
    // Near to far, by the nearest point of each bound: on a software
    // rasteriser shading is the cost, and what is hidden behind a nearer
    // surface fails the depth test before it is shaded. State changes are
    // cheap next to that.
    // Glossy things first (the car in front of the camera among them), then
    // the rough world with its cheaper shader: one change of program a frame.
    for (const Item* it : opaque_) const_cast<Item*>(it)->depth = std::max(it->depth - it->radius, 0.0f);
    std::sort(opaque_.begin(), opaque_.end(),
              [](const Item* a, const Item* b) { return a->rough != b->rough ? b->rough : a->depth < b->depth; });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Item* a, const Item* b) { return a->depth > b->depth; });
}

SceneRenderer::Shadows SceneRenderer::drawShadowMaps(const View& view, const Vector3& sunTravel) {
    // Each map a sphere round a stretch of the view, so it keeps its size as
    // the camera turns, moved in whole texels so that edges do not crawl as
    // the camera moves. A near one keeps the car's own shadow sharp; a far
    // one covers the rest of the shadowed distance.
    Shadows out;
    out.cascades = quality_.shadowMapSize > 0 ? quality_.cascades : 0;
    ensureShadowMaps(quality_.shadowMapSize, out.cascades);
    out.far = std::min(quality_.shadowDistance, view.farZ);
    out.splits[0] = view.near;
    out.splits[1] = out.cascades > 1 ? std::min(quality_.cascadeSplit, out.far * 0.5f) : out.far;
    out.splits[2] = out.far;
    const float tanY = std::tan(view.fieldOfView * mathf::degToRad * 0.5f), tanX = tanY * view.aspect;
    const float spread = std::sqrt(tanX * tanX + tanY * tanY);
    const Vector3 travel = sunTravel.normalized();
    const Mat4 lightRot = Mat4::lookAlong(travel, std::fabs(travel.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0});
    const Mat4 bias = Mat4::translate({0.5f, 0.5f, 0.5f}) * Mat4::scale({0.5f, 0.5f, 0.5f});
    for (int k = 0; k < out.cascades; ++k) {
        const float nearD = out.splits[k], farD = out.splits[k + 1];
        const float rn = nearD * spread, rf = farD * spread;
        const float t =
            std::clamp((farD * farD - nearD * nearD + rf * rf - rn * rn) / (2 * (farD - nearD)), nearD, farD);
        const float radius = std::ceil(std::sqrt((farD - t) * (farD - t) + rf * rf) * 2) / 2;
        const Vector3 centre = eye_ + (view.rotation * Vector3::forward()) * t;
        Vector3 c = lightRot.transformPoint(centre);
        out.texelWorld[k] = 2 * radius / static_cast<float>(shadowSize_);
        c.x = std::floor(c.x / out.texelWorld[k]) * out.texelWorld[k];
        c.y = std::floor(c.y / out.texelWorld[k]) * out.texelWorld[k];
        // Casters up to 200 m towards the sun still shade the view.
        const Mat4 lightProj =
            Mat4::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -(c.z + radius + 200), -(c.z - radius));
        const Mat4 lightViewProj = lightProj * lightRot;
        const Frustum lightFrustum(lightViewProj);
        out.mats[k] = bias * lightViewProj;
        // A small thing's shadow stops showing at half the distance the thing
        // itself does: a prop's shadow past 30 m is a texel or two under fog.
        casters_.clear();
        for (Item& it : items_)
            if (it.castShadow && !it.blend && !it.part->flat &&
                (it.centre - eye_).length() - it.radius <= 0.5f * detailReach(it.size) &&
                lightFrustum.sees(it.centre, it.radius))
                casters_.push_back(&it);
        drawCasters(shadowFbo_[k], lightViewProj);
    }
    return out;
}

void SceneRenderer::drawCasters(unsigned fbo, const Mat4& lightViewProj) {
    std::sort(casters_.begin(), casters_.end(),
              [](const Item* a, const Item* b) { return a->part->vao < b->part->vao; });
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // A closed shape's faces turned from the sun lie behind the ones turned
    // to it: only these are drawn, which halves the fill of a building's
    // shadow. The light's view is not mirrored as the camera's is, so its
    // fronts wind counter-clockwise.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, lightViewProj.m);
    const int before = drawn_;
    drawItems(casters_, depth_, true);
    drawn_ = before;  // the count is of what the camera sees
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
}

const SceneRenderer::Program& SceneRenderer::drawWorld(unsigned fbo, int width, int height, const Lighting& light,
                                                       const Shadows& shadows) {
    // The opaque world, in linear light.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Fronts wind counter-clockwise by the right-hand rule in the engine's
    // left-handed frame, which the flip into GL's eye space makes clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    const int cascades = shadows.cascades;
    for (int k = 0; k < 2; ++k) {
        glActiveTexture(GL_TEXTURE1 + k);
        glBindTexture(GL_TEXTURE_2D, k < cascades ? shadowTex_[k] : 0);
    }
    for (const bool rough : {true, false}) {
        const Program& lit = litFor(rough, cascades);
        glUseProgram(lit.id);
        setSky(lit, light.sky);
        glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, viewProj_.m);
        glUniform3f(lit.skyAmbient, light.skyAmbient.x, light.skyAmbient.y, light.skyAmbient.z);
        glUniform3f(lit.groundAmbient, light.groundAmbient.x, light.groundAmbient.y, light.groundAmbient.z);
        glUniform3f(lit.eye, eye_.x, eye_.y, eye_.z);
        glUniform1f(lit.fogDensity, light.fogDensity);
        glUniform1f(lit.fogStart, light.fogStart);
        if (cascades > 0) {
            glUniformMatrix4fv(lit.shadowMat, cascades, GL_FALSE, shadows.mats[0].m);
            glUniform1f(lit.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
            const float biasWorld[2] = {shadows.texelWorld[0] * 1.5f, shadows.texelWorld[1] * 1.5f};
            glUniform1fv(lit.shadowBias, 2, biasWorld);
            glUniform1f(lit.cascadeSplit, shadows.splits[1]);
            glUniform1f(lit.fadeStart, shadows.far * 0.8f);
            glUniform1f(lit.fadeEnd, shadows.far);
        }
    }
    const std::span<const Item* const> all(opaque_);
    const auto glossy = static_cast<std::size_t>(
        std::find_if(opaque_.begin(), opaque_.end(), [](const Item* it) { return it->rough; }) - opaque_.begin());
    const Program &lit = litFor(false, cascades), &rough = litFor(true, cascades);
    glUseProgram(lit.id);
    drawItems(all.first(glossy), lit, false);
    glUseProgram(rough.id);
    drawItems(all.subspan(glossy), rough, false);
    // The sky, the overlay and the transparent pass go on with the glossy program.
    glUseProgram(lit.id);
    return lit;
}

const SceneRenderer::Program& SceneRenderer::litFor(bool rough, int cascades) const {
    return lit_[rough ? 1 : 0][cascades > 0 ? std::clamp(quality_.shadowTaps, 1, 2) : 0]
               [std::clamp(cascades, 1, 2) - 1];
}

void SceneRenderer::drawSky(const Program& lit, const Sky& sky, const View& view) {
    // Last of the opaque world, at the far plane: only where nothing else was drawn.
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_.id);
    setSky(sky_, sky);
    const Mat4 skyViewProj = view.proj * Mat4::scale({1, 1, -1}) * Mat4::rotate(view.rotation.inverse());
    glUniformMatrix4fv(sky_.viewProj, 1, GL_FALSE, skyViewProj.m);
    glBindVertexArray(domeVao_);
    // One sample a pixel, tested against each sample's depth: where the
    // world's edge crosses a pixel its samples keep the world, so the skyline
    // stays smooth, and llvmpipe fills the dome in about 60 % of the time.
    glDisable(GL_MULTISAMPLE);
    glDrawElements(GL_TRIANGLES, domeCount_, GL_UNSIGNED_INT, nullptr);
    glEnable(GL_MULTISAMPLE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glUseProgram(lit.id);
}

void SceneRenderer::drawBlobs(const Program& lit) {
    // Without a shadow map, a soft blob keeps each car on the ground: a little
    // wider than a car, turned with its heading, fainter the higher it flies.
    glDisable(GL_CULL_FACE);
    if (blobs_.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    single_.resize(1);
    Item blob;
    blob.part = &meshes_.shape(Shape::Disc);
    blob.base[0] = blob.base[1] = blob.base[2] = 0;
    blob.roughness = 1;
    for (std::size_t i = 0; i < blobs_.size(); ++i) {
        const Vector3 p = blobs_[i];
        blob.base[3] = 0.45f * std::clamp(1.0f - p.y / 8.0f, 0.0f, 1.0f);
        blob.model = Mat4::translate({p.x, 0.03f, p.z}) * Mat4::rotate(blobTurns_[i]) * Mat4::scale({2.4f, 1, 4.8f});
        single_[0] = &blob;
        drawItems(single_, lit, false);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::present(int width, int height) {
    // What the world pass wrote is what the window shows: the samples are
    // averaged on the way, nothing else is done to them.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_.msFbo ? targets_.msFbo : targets_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
}

}  // namespace desktop
