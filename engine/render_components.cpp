/*
 * Describes the drawable components to the data system and holds the little logic they have:
 * choosing colours, finding the model, picking the camera and tracking particle plays. Model
 * access goes through resolve, which asks the process-wide ModelCache and keeps the answer until
 * the names change. Colours come from the shared material service when a material is named and the
 * service exists, else from the component's own fields. The static initialisers at the end
 * register the component classes by name.
 */
#include "engine/render_components.h"

#include <algorithm>
#include <cmath>

#include "engine/model_cache.h"
#include "platform/debug_log.h"
#include "platform/game_clock.h"
#include "platform/render_material.h"
#include "platform/scene_object.h"
#include "platform/services.h"

namespace engine {

// The unnamed argument only selects the overload by its type. The table is built on the first call
// and shared afterwards.
const EnumInfo& enumInfo(MeshPrimitive) {
    static const EnumInfo e = makeEnumInfo<MeshPrimitive>("MeshPrimitive", {{"Box", MeshPrimitive::Box},
                                                                            {"Cylinder", MeshPrimitive::Cylinder},
                                                                            {"Sphere", MeshPrimitive::Sphere},
                                                                            {"Plane", MeshPrimitive::Plane},
                                                                            {"Wheel", MeshPrimitive::Wheel},
                                                                            {"Capsule", MeshPrimitive::Capsule}});
    return e;
}

void MeshRenderer::onCreate() {
    if (!material.empty() && services().materials) services().materials->material(material, color);
}

// The material is looked up on each call and its colour is not stored here, so a repaint shows at
// the next draw.
Color MeshRenderer::drawColor() const {
    if (!material.empty() && services().materials) return services().materials->material(material).color();
    return color;
}

void MeshRenderer::declare(ClassDecl<MeshRenderer>& d) {
    d.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("color", &MeshRenderer::color);
}

// Keeps the last answer, good or bad, keyed by the model and node names it was made for. The
// resolved_ flag matters for a renderer with both names empty: they equal the initial keys, and
// without the flag the missing name would go unreported. A renderer holds its model through a
// cache refresh until one of its names changes.
void ModelRenderer::resolve() const {
    if (resolved_ && resolvedModel_ == model && resolvedNode_ == node) return;
    resolved_ = true;
    resolvedModel_ = model;
    resolvedNode_ = node;
    node_ = -1;
    error_.clear();
    std::string why;
    model_ = ModelCache::instance().get(model, why);
    if (!model_) {
        error_ = "ModelRenderer.model: \"" + model + "\": " + why;
        return;
    }
    if (!node.empty()) {
        node_ = model_->findNode(node);
        if (node_ < 0) {
            error_ = "ModelRenderer.node: \"" + node + "\": no such node in " + model;
            // Dropped although the file itself loaded, so that loaded() returns null whenever an
            // error is set and the whole scene is not drawn in place of the missing node.
            model_.reset();
        }
    }
}

// Resolving first records the current names as the keys. Otherwise the next loaded() could resolve
// afresh and overwrite the refusal, which now lasts until model or node changes.
void ModelRenderer::refuse(const std::string& why) {
    resolve();
    model_.reset();
    node_ = -1;
    error_ = "ModelRenderer.model: \"" + model + "\": " + why;
}

const Model* ModelRenderer::loaded() const {
    resolve();
    return model_.get();
}

std::string ModelRenderer::problem() const {
    resolve();
    return error_;
}

namespace {
// Linear to sRGB, clamped to 0..1 first. The curve is straight near black and a power above it:
// 0.002 gives about 0.026, and 0.5 gives about 0.735.
float toSrgb(float c) {
    c = c < 0 ? 0 : (c > 1 ? 1 : c);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}
}  // namespace

// When this returns false, out is left untouched. A named material without a material service
// falls through to bodyColor.
bool ModelRenderer::paint(Color& out) const {
    if (!material.empty() && services().materials) {
        out = services().materials->material(material).color();
        return true;
    }
    if (bodyColor.a <= 0) return false;
    out = bodyColor;
    return true;
}

// The model is loaded even when no log is installed. The loaded() call also fills error_, which
// the log line below reads directly.
void ModelRenderer::onCreate() {
    const Model* m = loaded();
    if (!m) {
        if (services().log)
            services().log->error((screenFile.empty() ? "" : screenFile + ": ") + gameObject().path() + ": " + error_);
        return;
    }
    // A paint named here for the first time starts as the content's factory
    // paint (bodyColor) where it gives one, else as the file's own paint.
    if (!material.empty() && services().materials && bodyColor.a > 0) {
        services().materials->material(material, bodyColor);
    } else if (!material.empty() && services().materials && m->bodyMaterial() >= 0) {
        // The file's base colour is linear while content colours are sRGB, so the three channels
        // are converted; alpha is not a colour channel and is copied as it is.
        const float* c = m->materials[static_cast<std::size_t>(m->bodyMaterial())].baseColor;
        services().materials->material(material, {toSrgb(c[0]), toSrgb(c[1]), toSrgb(c[2]), c[3]});
    }
}

void ModelRenderer::declare(ClassDecl<ModelRenderer>& d) {
    d.field("model", &ModelRenderer::model)
        .field("node", &ModelRenderer::node)
        .field("material", &ModelRenderer::material)
        .field("bodyColor", &ModelRenderer::bodyColor)
        .field("castShadows", &ModelRenderer::castShadows)
        .field("opacity", &ModelRenderer::opacity);
}

// The strict comparison keeps the earlier camera on a tie: depths 0, 2, 2 pick the second.
Camera* Camera::drawn(const Scene& scene) {
    Camera* best = nullptr;
    for (Camera* c : scene.findObjectsOfType<Camera>())
        if (!best || c->depth > best->depth) best = c;
    return best;
}

// Keeps the horizontal extent, tan(vertical / 2) * aspect, at what it would be at fitAspect. With
// 60 degrees, fitAspect 1.6 and aspect 0.8, the half tangent doubles from 0.577 to 1.155, which
// gives about 98 degrees. The early return also keeps a zero aspect out of the division, and the
// cap at 150 stops very narrow windows from nearing 180.
float Camera::verticalFov(float aspect) const {
    if (fitAspect <= 0 || aspect <= 0 || aspect >= fitAspect) return fieldOfView;
    const float half = std::tan(fieldOfView * 0.5f * 3.14159265f / 180.0f) * fitAspect / aspect;
    return std::min(150.0f, 2.0f * std::atan(half) * 180.0f / 3.14159265f);
}

void Camera::declare(ClassDecl<Camera>& d) {
    d.field("fieldOfView", &Camera::fieldOfView)
        .field("near", &Camera::near)
        .field("far", &Camera::far)
        .field("depth", &Camera::depth)
        .field("clearColor", &Camera::clearColor)
        .field("fogColor", &Camera::fogColor)
        .field("fogDistance", &Camera::fogDistance)
        .field("fitAspect", &Camera::fitAspect);
}

void Light::declare(ClassDecl<Light>& d) {
    d.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient);
}

const EnumInfo& enumInfo(ParticleSprite) {
    static const EnumInfo e = makeEnumInfo<ParticleSprite>("ParticleSprite", {{"Soft", ParticleSprite::Soft},
                                                                              {"Smoke", ParticleSprite::Smoke},
                                                                              {"Spark", ParticleSprite::Spark},
                                                                              {"Flake", ParticleSprite::Flake}});
    return e;
}

const EnumInfo& enumInfo(ParticleShape) {
    static const EnumInfo e = makeEnumInfo<ParticleShape>(
        "ParticleShape",
        {{"Point", ParticleShape::Point}, {"Sphere", ParticleShape::Sphere}, {"Box", ParticleShape::Box}});
    return e;
}

// Does not look at whether the effect is already playing: a second call restarts the start time
// and counts as another play, which brings another burst. Without a clock the start time is 0.
void ParticleEffect::play() {
    playing_ = true;
    ++plays_;
    startedAt_ = services().clock ? services().clock->time() : 0;
}

// Disabling clears playing_, so with playOnEnable each enabling is a fresh play; without it the
// effect stays stopped until play is called.
void ParticleEffect::onEnable() {
    if (playOnEnable) play();
}

// Besides the fields, play and stop are declared by name, and check is attached as the validator
// of the values.
void ParticleEffect::declare(ClassDecl<ParticleEffect>& d) {
    d.field("color", &ParticleEffect::color)
        .field("rate", &ParticleEffect::rate)
        .field("lifetime", &ParticleEffect::lifetime)
        .field("size", &ParticleEffect::size)
        .field("playOnEnable", &ParticleEffect::playOnEnable)
        .field("endColor", &ParticleEffect::endColor)
        .field("speed", &ParticleEffect::speed)
        .field("inheritVelocity", &ParticleEffect::inheritVelocity)
        .field("localSpace", &ParticleEffect::localSpace)
        .field("spread", &ParticleEffect::spread)
        .field("gravity", &ParticleEffect::gravity)
        .field("drag", &ParticleEffect::drag)
        .field("sizeGrowth", &ParticleEffect::sizeGrowth)
        .field("additive", &ParticleEffect::additive)
        .field("burst", &ParticleEffect::burst)
        .field("shape", &ParticleEffect::shape)
        .field("shapeSize", &ParticleEffect::shapeSize)
        .field("sprite", &ParticleEffect::sprite)
        .field("stretch", &ParticleEffect::stretch)
        .field("maxParticles", &ParticleEffect::maxParticles)
        .field("unscaledTime", &ParticleEffect::unscaledTime)
        .method("play", &ParticleEffect::play)
        .method("stop", &ParticleEffect::stop)
        .validate(&ParticleEffect::check);
}

// Reports each bad field rather than stopping at the first, pairing its name with what was
// expected. A rate of 0 is accepted, so an effect can consist of its burst alone; a lifetime of 0
// is not.
void ParticleEffect::check(DataProblems& out) const {
    if (lifetime <= 0) out.push_back({"lifetime", "a lifetime above 0"});
    if (rate < 0) out.push_back({"rate", "a rate of 0 or more"});
    if (burst < 0) out.push_back({"burst", "a burst of 0 or more"});
    if (maxParticles < 1) out.push_back({"maxParticles", "at least 1"});
}

// Registered under their plain names, as screen data writes them.
[[maybe_unused]] static const bool registeredMeshRenderer = registerComponent<MeshRenderer>("MeshRenderer");
// The bools exist so that the registration calls run during static initialisation; nothing here
// reads their values.
[[maybe_unused]] static const bool registeredModelRenderer = registerComponent<ModelRenderer>("ModelRenderer");
[[maybe_unused]] static const bool registeredCamera = registerComponent<Camera>("Camera");
[[maybe_unused]] static const bool registeredLight = registerComponent<Light>("Light");
[[maybe_unused]] static const bool registeredParticleEffect = registerComponent<ParticleEffect>("ParticleEffect");

}  // namespace engine
