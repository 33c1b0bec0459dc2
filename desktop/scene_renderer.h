// Draws the 3D world through the active camera (the enabled "Camera" with
// the highest depth): glTF models and primitive meshes through one lit
// shader (the scene's sun with a shadow map fitted to the view, hemisphere
// ambient from sky and ground, specular from roughness and metalness),
// a sky with the sun's disc and fog of the sky's horizon colour. Lighting
// is linear; each pixel is tone-mapped and sRGB-encoded as it is written
// to an 8-bit target (multisampled when the quality level asks for it),
// which is resolved into the window's framebuffer, over which the UI is
// then drawn.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "desktop/mat4.h"
#include "desktop/model_meshes.h"

class Scene;
class SceneObject;
class Component;
namespace engine {
class Camera;
}

namespace desktop {

// What a graphics quality level (services().quality, the player's setting)
// turns on. Levels as the settings' presets store them: up to 1 Low, 2-3
// Medium, 4 and above High.
struct RenderQuality {
    enum Tier { Low, Medium, High } tier = High;
    int msaaSamples = 4;        // 0: no multisampling
    int shadowMapSize = 2048;   // 0: no shadow map (the blob shadows instead)
    int cascades = 1;           // shadow maps: 2 splits the view at cascadeSplit
    float cascadeSplit = 16;    // metres of view the near map covers
    int shadowTaps = 2;         // filtered shadow taps per side (each one a hardware 2x2 comparison)
    float shadowDistance = 70;  // metres of the view that the shadow maps cover
    float drawDistance = 600;   // nothing farther is drawn (the camera's far may be nearer)
    float particleScale = 1;    // share of the particles an effect should emit
};
RenderQuality qualityFor(int qualityLevel);

// The view handed to the effects overlay.
struct ViewInfo {
    Mat4 viewProj, view, projection;
    Vector3 eye;
    int width = 0, height = 0;
    RenderQuality quality;
};

class SceneRenderer {
public:
    // Needs a current OpenGL 3.3 core context; false when a shader does not build.
    bool init();
    void shutdown();
    // Draws the world into the window's framebuffer (0) at this size and
    // quality level; returns false when no camera is active (the frame is
    // then cleared to a dark colour).
    bool draw(const Scene& scene, int width, int height, int qualityLevel);
    // Called once a frame after the opaque world is drawn, with the world's
    // (multisampled) framebuffer and its depth bound and depth testing on,
    // before transparent surfaces and the resolve: particles and skid marks
    // draw here, passing their linear colour through shaders::kDisplay's
    // display() (values above 1 glow), and must leave the framebuffer
    // binding, viewport and program they found (the renderer sets its own
    // state again afterwards).
    void setOverlay(std::function<void(const ViewInfo&)> overlay) { overlay_ = std::move(overlay); }

    const Mat4& viewProjection() const { return viewProj_; }
    SceneObject* activeCamera() const { return camera_; }
    // Meshes drawn in the last frame (after culling), for the debug overlay.
    int drawnMeshes() const { return drawn_; }
    const RenderQuality& quality() const { return quality_; }

private:
    struct Program {
        unsigned id = 0;
        int viewProj = -1, model = -1, normalMat = -1, base = -1, emissive = -1, roughness = -1, metallic = -1,
            hasTexture = -1, texture = -1, skyAmbient = -1, groundAmbient = -1, eye = -1, fogDensity = -1,
            fogStart = -1, shadowMap = -1, shadowMap1 = -1, cascadeSplit = -1, shadowMat = -1, shadowTexel = -1,
            shadowBias = -1, fadeStart = -1, fadeEnd = -1, zenith = -1, horizon = -1, groundSky = -1, sunDir = -1,
            sunColor = -1, outdoor = -1, invViewProj = -1;
    };
    struct Item {
        Mat4 model;
        const GpuPart* part = nullptr;
        float base[4] = {1, 1, 1, 1};
        float emissive[3] = {0, 0, 0};
        float roughness = 0.6f, metallic = 0;
        unsigned texture = 0;
        bool cull = false, blend = false, castShadow = true;
        bool rough = false;  // drawn without a highlight or the mirrored sky
        Vector3 centre;      // world bounding sphere
        float radius = 0;
        float size = 0;   // radius of the whole object it is part of: an object stops being drawn all at once
        float depth = 0;  // distance from the eye, for transparent order
    };
    struct Targets {
        int width = 0, height = 0, samples = -1;
        unsigned msFbo = 0, msColor = 0, msDepth = 0;  // the multisampled world (or 0)
        unsigned fbo = 0, color = 0, depth = 0;        // the world without multisampling
    };
    struct Sky {
        Vector3 zenith, horizon, ground, sunDir, sunColor;
        float outdoor = 0;
    };

    // What a frame's camera sees.
    struct View {
        Mat4 view, proj;
        Quaternion rotation;
        float aspect = 1, fieldOfView = 60, near = 0.1f, farZ = 100;
    };
    // How a frame's world is lit: the sun, the sky, the ambient and the fog.
    struct Lighting {
        Sky sky;
        Vector3 sunTravel, skyAmbient, groundAmbient;
        float fogDensity = 0, fogStart = 0;
    };
    // The shadow maps a frame drew (cascades 0: none).
    struct Shadows {
        int cascades = 0;
        Mat4 mats[2];
        float texelWorld[2] = {0, 0};
        float splits[3] = {0, 0, 0};
        float far = 0;
    };

    bool build(Program& p, const char* vs, const char* fs, bool withSky, const char* defines = "");
    // The phases of a frame, in the order draw() runs them.
    View setUpView(const engine::Camera& cam, int width, int height);
    Lighting lightingFor(const Scene& scene, const engine::Camera& cam) const;
    void cull();
    Shadows drawShadowMaps(const View& view, const Vector3& sunTravel);
    void drawCasters(unsigned fbo, const Mat4& lightViewProj);
    const Program& drawWorld(unsigned fbo, int width, int height, const Lighting& light, const Shadows& shadows);
    void drawSky(const Program& lit, const Sky& sky, const View& view);
    void drawBlobs(const Program& lit);
    void present(int width, int height);
    void ensureTargets(int width, int height, int samples);
    void releaseTargets();
    void buildDome();
    void ensureShadowMaps(int size, int count);
    void gather(const Scene& scene);
    void addModel(const Component& renderer, const Mat4& world);
    void pushItem(const Mat4& model, const GpuPart& part);
    void setSky(const Program& p, const Sky& sky) const;
    void drawItems(std::span<const Item* const> list, const Program& p, bool depthOnly);

    // By finish (0: glossy, 1: rough), filtered shadow taps (0: no shadows) and cascades - 1.
    Program lit_[2][3][2];
    const Program& litFor(bool rough, int cascades) const;
    Program sky_, depth_;
    ModelMeshes meshes_;
    Targets targets_;
    unsigned shadowFbo_[2] = {0, 0}, shadowTex_[2] = {0, 0};
    int shadowCount_ = 0;
    unsigned domeVao_ = 0, domeVbo_ = 0, domeIbo_ = 0;
    int domeCount_ = 0;
    int shadowSize_ = 0;
    std::vector<Component*> components_;
    std::vector<Item> items_;
    std::vector<const Item*> opaque_, transparent_, casters_, single_;
    std::vector<Vector3> blobs_;  // vehicle positions for the blob shadows
    std::vector<Quaternion> blobTurns_;
    std::function<void(const ViewInfo&)> overlay_;
    RenderQuality quality_;
    Mat4 viewProj_;
    Vector3 eye_;
    SceneObject* camera_ = nullptr;
    int drawn_ = 0;
    float anisotropy_ = 1;
};

// World matrix of an object from its local poses up the parent chain.
Mat4 worldMatrix(const SceneObject& o);

}  // namespace desktop
