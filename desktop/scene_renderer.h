// Draws the 3D world through the active camera (the enabled "Camera" with
// the highest depth): glTF models and primitive meshes through one lit
// shader, built per material variant (the scene's sun with a shadow map
// fitted to the view, hemisphere ambient from sky and ground, specular
// from roughness and metalness), a sky dome with the sun's disc and fog of
// the sky's horizon colour. Lighting is linear; each pixel is tone-mapped
// and sRGB-encoded as it is written, into a multisampled 8-bit target
// resolved into the window where the preset multisamples, straight into
// the window where it does not; the UI is then drawn over it.
//
// What is drawn is the renderer's own: it registers the screen's models,
// meshes and cars whenever the world's tree changes (a screen loads, an
// object is made, destroyed, shown or hidden), so a frame walks its own
// list. Things that have not moved since they were registered are merged
// by look into static batches per cell of the ground.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

#include "desktop/mat4.h"
#include "desktop/model_meshes.h"
#include "desktop/pipeline_state.h"
#include "desktop/render_preset.h"
#include "platform/lifetime.h"

class Scene;
class SceneObject;
class Component;
namespace engine {
class Camera;
}

namespace desktop {

// The view handed to the effects overlay.
struct ViewInfo {
    Mat4 viewProj, view, projection;
    Vector3 eye;
    int width = 0, height = 0;
    RenderPreset preset;
};

class SceneRenderer {
public:
    // Needs a current OpenGL 3.3 core context; false when a shader does not build.
    bool init();
    void shutdown();
    // Draws the world into the window's framebuffer (0) at this size with
    // this preset; returns false when no camera is active (the frame is then
    // cleared to a dark colour).
    bool draw(const Scene& scene, int width, int height, const RenderPreset& preset);
    // Called once a frame after the opaque world and the sky, with the
    // world's target bound as the effects pass declares it (depth tested,
    // not written, alpha blended): particles and skid marks draw here,
    // passing their linear colour through shaders::kDisplay's display()
    // (values above 1 glow). They may leave any state: the renderer
    // forgets what it knew once they return.
    void setOverlay(std::function<void(const ViewInfo&)> overlay) { overlay_ = std::move(overlay); }
    // The state the UI draws with over the finished world (the window's
    // framebuffer, no depth, alpha blended); Dear ImGui sets its own too.
    void beginUi(int width, int height);

    const Mat4& viewProjection() const { return viewProj_; }
    SceneObject* activeCamera() const { return camera_; }
    // Draw calls of the camera's last frame (after culling), for the debug overlay.
    int drawnMeshes() const { return drawn_; }
    const RenderPreset& preset() const { return preset_; }

private:
    struct Program {
        unsigned id = 0;
        int viewProj = -1, model = -1, normalMat = -1, base = -1, emissive = -1, roughness = -1, metallic = -1,
            texture = -1, alphaCutoff = -1, skyAmbient = -1, groundAmbient = -1, eye = -1, fogDensity = -1,
            fogStart = -1, shadowMap = -1, shadowMat = -1, shadowTexel = -1, shadowBias = -1, fadeStart = -1,
            fadeEnd = -1, zenith = -1, horizon = -1, groundSky = -1, sunDir = -1, sunColor = -1, outdoor = -1;
        std::uint64_t frame = 0;  // the frame whose view and light it was last given
    };
    struct Item {
        Mat4 model;
        const GpuPart* part = nullptr;
        float base[4] = {1, 1, 1, 1};
        float emissive[3] = {0, 0, 0};
        float roughness = 0.6f, metallic = 0, alphaCutoff = 0.5f;
        unsigned texture = 0;
        std::uint32_t variant = 0;  // desktop/material_variant.h
        bool cull = false, castShadow = true;
        Vector3 centre;  // world bounding sphere
        float radius = 0;
        float reach = 0;  // farthest it is drawn: the object it is part of stops being drawn all at once
        float depth = 0;  // distance from the eye, for the order of drawing
        // Drawn instanced: this many model matrices from firstInstance of the frame's instance buffer.
        int firstInstance = 0, instances = 0;
    };
    struct Targets {
        int width = 0, height = 0, samples = -1;
        unsigned msFbo = 0, msColor = 0, msDepth = 0;  // the multisampled world (0: drawn into the window)
    };
    struct Sky {
        Vector3 zenith, horizon, ground, sunDir, sunColor;
        float outdoor = 0;
    };
    struct View {
        Mat4 view, proj;
        Quaternion rotation;
        float aspect = 1, fieldOfView = 60, near = 0.1f, farZ = 100;
    };
    struct Lighting {
        Sky sky;
        Vector3 sunTravel, skyAmbient, groundAmbient;
        float fogDensity = 0, fogStart = 0;
    };
    struct Shadows {
        bool drawn = false;
        Mat4 lookup;
        float texelWorld = 0, far = 0;
    };
    // What the renderer draws, registered when the world's tree changes.
    struct Instance {
        enum Kind { Mesh, Model, Vehicle } kind = Mesh;
        Component* component = nullptr;
        SceneObject* object = nullptr;
        bool unitParents = true;  // no parent scales: the world matrix is the object's world pose
    };
    // What the renderer knows of a model across registrations: whether it
    // has stood still since it was first seen, and whether it is merged.
    struct Standing {
        Ref<Component> alive;
        Mat4 world;
        const engine::Model* model = nullptr;
        int node = -1, stillFrames = 0;
        Color paint;
        bool painted = false, castShadows = true;
        bool moved = false;   // moved once: never merged again
        bool merged = false;  // drawn by a static batch
        std::uint64_t cell = 0;
        bool seen = false;  // registered in the current list
    };
    // One cell's merged static geometry, by look and reach.
    struct Batch {
        MergedModel mesh;
        std::vector<float> reach;      // per part
        std::vector<bool> castShadow;  // per part
        std::vector<std::uint32_t> variant;
    };

    bool build(Program& p, const char* vs, const char* fs, bool withSky, const std::string& defines);
    const Program* lit(std::uint32_t key);
    const Program* depthProgram(std::uint32_t key);
    View setUpView(const engine::Camera& cam, int width, int height);
    Lighting lightingFor(const Scene& scene, const engine::Camera& cam) const;
    void registerInstances(const Scene& scene);
    void gather();
    void mergeStatic();
    void cull();
    // Repeated parts of one look (wheels, lamps, traffic, props) in a list
    // become one instanced draw each; the list stays in drawing order.
    void instance(std::vector<const Item*>& list);
    void uploadInstances();
    Shadows drawShadowMap(const View& view, const Vector3& sunTravel);
    void drawWorld(const Lighting& light, const Shadows& shadows);
    void drawSky(const Sky& sky, const View& view);
    void drawBlobs(const Lighting& light, const Shadows& shadows);
    void present();
    void ensureTargets(int width, int height, int samples);
    void releaseTargets();
    void buildDome();
    void ensureShadowMap(int size);
    void addModel(Instance& in, const Mat4& world);
    void pushItem(const Mat4& model, const GpuPart& part);
    void setFrameUniforms(Program& p, const Lighting& light, const Shadows& shadows);
    void drawItems(std::span<const Item* const> list, bool depthOnly, const Lighting* light, const Shadows* shadows);
    unsigned worldFbo() const { return useTarget_ ? targets_.msFbo : 0; }

    std::unordered_map<std::uint32_t, Program> lit_, depth_;
    Program sky_, resolve_;
    int resolveCount_ = -1;
    unsigned emptyVao_ = 0;  // the resolve's triangle needs no vertices
    ModelMeshes meshes_;
    Targets targets_;
    bool useTarget_ = false;  // this frame draws into the multisampled target (else the window)
    GlStateCache gl_;
    std::map<int, std::pair<unsigned, unsigned>> shadowMaps_;  // by size: framebuffer, depth texture
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    unsigned domeVao_ = 0, domeVbo_ = 0, domeIbo_ = 0;
    int domeCount_ = 0;
    int width_ = 0, height_ = 0;

    std::uint64_t epoch_ = 0, frame_ = 0;
    const Scene* scene_ = nullptr;
    std::vector<Component*> components_;
    std::vector<Instance> instances_;
    std::unordered_map<const Component*, Standing> standing_;
    std::unordered_map<std::uint64_t, Batch> batches_;
    std::vector<std::uint64_t> dirtyCells_;
    bool batchesDirty_ = false;

    std::vector<Item> items_;
    std::vector<const Item*> opaque_, transparent_, casters_, single_;
    std::deque<Item> instanced_;      // this frame's instanced draws
    std::vector<Mat4> instanceData_;  // their model matrices
    unsigned instanceVbo_ = 0;
    std::size_t instanceCapacity_ = 0;
    std::vector<Vector3> blobs_;  // vehicle positions for the blob shadows
    std::vector<Quaternion> blobTurns_;
    std::function<void(const ViewInfo&)> overlay_;
    RenderPreset preset_;
    Mat4 viewProj_, lightViewProj_;
    Vector3 eye_;
    SceneObject* camera_ = nullptr;
    int drawn_ = 0;
    float anisotropy_ = 1;
    const Program* bound_ = nullptr;
};

// World matrix of an object from its local poses up the parent chain.
Mat4 worldMatrix(const SceneObject& o);

}  // namespace desktop
