// Draws the 3D world: primitive meshes with shared materials, a directional
// light with ambient, blob shadows under vehicles, sky and fog, through the
// active camera (the enabled "Camera" with the highest depth).
#pragma once

#include <vector>

#include "desktop/mat4.h"

class Scene;
class SceneObject;

namespace desktop {

class SceneRenderer {
public:
    bool init();
    void shutdown();
    // Draws the world into the current framebuffer; returns false when no camera is active.
    bool draw(const Scene& scene, int width, int height);
    const Mat4& viewProjection() const { return viewProj_; }
    SceneObject* activeCamera() const { return camera_; }
    int drawnMeshes() const { return drawn_; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    void upload(Mesh& m, const std::vector<float>& vertices);
    Mesh meshes_[7];
    unsigned program_ = 0;
    int uMvp_ = -1, uModel_ = -1, uColor_ = -1, uLight_ = -1, uAmbient_ = -1, uFogColor_ = -1, uFog_ = -1,
        uEye_ = -1;
    Mat4 viewProj_;
    SceneObject* camera_ = nullptr;
    int drawn_ = 0;
};

// World matrix of an object from its local poses up the parent chain.
Mat4 worldMatrix(const SceneObject& o);

}  // namespace desktop
