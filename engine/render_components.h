// What the window host draws: data components on scene objects.
//
// The rules and the content set these; the host reads them each frame. None
// of them draws anything itself, so they work the same headless.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/particle_effect.h"

class Scene;

namespace engine {

enum class MeshPrimitive { Box, Cylinder, Sphere, Plane, Wheel, Capsule };
const EnumInfo& enumInfo(MeshPrimitive);

// A unit primitive scaled by the object's scale. Shown while enabled on an active object.
class MeshRenderer final : public Component {
public:
    MeshPrimitive mesh = MeshPrimitive::Box;
    // A shared material by content name: repainting it repaints every
    // renderer that names it, on every screen. Empty: `color` is used.
    std::string material;
    Color color = Color::white();

    // The colour to draw with now: the named material's colour, else `color`.
    Color drawColor() const;
    bool visible() const { return isActiveAndEnabled(); }
    // A named material that does not exist yet starts with this renderer's colour.
    void onCreate() override;

    static void declare(ClassDecl<MeshRenderer>& d);
};

// A glTF 2.0 model (.glb or .gltf) read from the content folder. With a
// node, that node's subtree is drawn at this object's pose (the node's own
// transform is replaced by the object's); without one, the file's default
// scene is drawn with its own transforms.
struct Model;

class ModelRenderer final : public Component {
public:
    std::string model;  // path relative to the content folder, e.g. "models/vehicles/hatchback.glb"
    std::string node;   // a node name of the file; empty: the whole scene
    // A shared material by content name whose colour replaces the base colour
    // of the model's "Body" material (the vehicle paint).
    std::string material;
    // The "Body" material's base colour when no shared material is named;
    // fully transparent keeps the file's own colour.
    Color bodyColor{0, 0, 0, 0};
    bool castShadows = true;
    // 1 draws the model solid; below 1 it is drawn see-through at that share
    // (blended after the opaque world, casting no shadow): a replay's ghost
    // car, or a wall the follow camera looks through. Set by code at run time.
    float opacity = 1.0f;

    bool visible() const { return isActiveAndEnabled() && opacity > 0; }

    // The model to draw, read through the process's model cache on first use
    // (and again after `model` or `node` changed); null when the file is
    // missing or broken or lacks the node: then the window draws a placeholder.
    const Model* loaded() const;
    // The node whose subtree is drawn, or -1 for the default scene.
    int nodeIndex() const {
        loaded();
        return node_;
    }
    // What is wrong with the model this renderer names ("ModelRenderer.model:
    // no such file ..."), or empty when it loads.
    std::string problem() const;
    // The colour replacing the "Body" material's base colour (sRGB, as
    // content writes colours); false when the file's own colour stays.
    bool paint(Color& out) const;

    // Reads the model when the screen is built, so that a missing file is
    // reported (one error line naming the file and this object) as it loads.
    void onCreate() override;

    // The screen file this renderer was read from, named in its error line.
    std::string screenFile;
    // Refuses the model it names for a reason outside the file (the screen's
    // texture memory is spent): it draws the placeholder and says why.
    void refuse(const std::string& why);

    static void declare(ClassDecl<ModelRenderer>& d);

private:
    void resolve() const;
    mutable std::shared_ptr<const Model> model_;
    mutable std::string resolvedModel_, resolvedNode_, error_;
    mutable int node_ = -1;
    mutable bool resolved_ = false;
};

// A view into the world from its object's pose. When several are active,
// the one with the highest depth is drawn.
class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float near = 0.3f;
    float far = 1000.0f;
    float depth = 0;
    Color clearColor{0.53f, 0.74f, 0.92f, 1};  // the sky
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    float fogDistance = 0;  // where fog is full; 0 = no fog
    // A window narrower than this aspect (width / height) widens the vertical
    // view until it sees as much across as this aspect would: a showroom held
    // upright still shows the whole car. 0 keeps the vertical view as it is.
    float fitAspect = 0;

    // The vertical field of view to draw with in a window of `aspect`.
    float verticalFov(float aspect) const;

    // The camera to draw: the enabled, active one of highest depth; the first
    // in hierarchy order among equals; null when there is none.
    static Camera* drawn(const Scene& scene);

    static void declare(ClassDecl<Camera>& d);
};

// Directional light shining along its object's forward axis.
class Light final : public Component {
public:
    Color color = Color::white();
    float intensity = 1.0f;
    Color ambient{0.35f, 0.35f, 0.4f, 1};  // added to every lit surface

    static void declare(ClassDecl<Light>& d);
};

// How a particle looks: a soft glow, a billowing puff, a hot streak, a paper flake.
enum class ParticleSprite { Soft, Smoke, Spark, Flake };
const EnumInfo& enumInfo(ParticleSprite);
// Where particles are born around the emitter: its point, a ball of radius
// shapeSize.x, or a box of shapeSize (full extents, in the emitter's frame).
enum class ParticleShape { Point, Sphere, Box };
const EnumInfo& enumInfo(ParticleShape);

// An emitter description the host turns into particles. Particles leave
// along the object's forward axis within `spread`, live in world space (a
// moving emitter leaves a trail) and age on scaled game time unless
// `unscaledTime` is set.
class ParticleEffect final : public ::ParticleEffect {
public:
    Color color = Color::white();  // at birth
    float rate = 20.0f;            // particles per second
    float lifetime = 1.0f;         // seconds each particle lives
    float size = 0.2f;             // world units
    bool playOnEnable = true;
    // The colour at the end of life; its alpha fades the particle out (the
    // default fades the birth colour away).
    Color endColor{0, 0, 0, 0};
    float speed = 0;  // m/s at birth
    // The share of the emitter's own motion a particle keeps: 1 rides along
    // (a jet flame), 0 is left behind where it was born (a smoke trail).
    float inheritVelocity = 0;
    // Particles live in the emitter's frame and move with it exactly (a jet
    // flame held to its nozzle); `inheritVelocity` then does not apply.
    bool localSpace = false;
    float spread = 25.0f;     // degrees off the forward axis, up to 180 (every way)
    float gravity = 0;        // m/s^2 downwards; negative rises (warm smoke)
    float drag = 0;           // per second: 2 loses most of the speed in a second
    float sizeGrowth = 1.0f;  // the size at the end of life over the size at birth
    bool additive = false;    // adds light (flame, sparks); otherwise covers (smoke, dust)
    int burst = 0;            // particles at each play, on top of the rate
    ParticleShape shape = ParticleShape::Point;
    Vector3 shapeSize{0.2f, 0.2f, 0.2f};
    ParticleSprite sprite = ParticleSprite::Soft;
    float stretch = 0;          // streaks along the motion: length grows by this times the speed
    int maxParticles = 200;     // alive at once; the oldest make way
    bool unscaledTime = false;  // plays on over a paused game (the win confetti)

    void play() override;
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_ && isActiveAndEnabled(); }
    void setRateScale(float scale) override { rateScale_ = scale < 0 ? 0 : scale; }
    float rateScale() const { return rateScale_; }
    // Scaled game time of the last play, for the host to age particles from.
    double startedAt() const { return startedAt_; }
    // Grows by one at each play: the host emits a burst for each new value.
    int playCount() const { return plays_; }

    void onEnable() override;
    void onDisable() override { playing_ = false; }

    static void declare(ClassDecl<ParticleEffect>& d);
    void check(DataProblems& out) const;

private:
    bool playing_ = false;
    double startedAt_ = 0;
    float rateScale_ = 1.0f;
    int plays_ = 0;
};

}  // namespace engine
