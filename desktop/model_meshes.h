// The GPU side of models: one vertex and index buffer per model file, its
// textures decoded and uploaded with mipmaps, and the engine's primitive
// shapes (box, cylinder, ...) in the same vertex layout, so every object in
// the world goes through one lit shader.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/model.h"

namespace desktop {

// A run of indices in a bound vertex array, with the bounds of what it draws.
struct GpuPart {
    unsigned vao = 0;
    unsigned firstIndex = 0;  // in indices
    int count = 0;
    int material = -1;  // into GpuModel::materials, -1: plain white
    Vector3 centre;     // bounding sphere in model space
    float radius = 0;
    // Thin as a sheet (a ground, a road surface, a decal): it has nothing
    // below it to shade, so it is left out of the shadow map.
    bool flat = false;
};

struct GpuMaterial {
    float base[4] = {1, 1, 1, 1};
    float emissive[3] = {0, 0, 0};
    float roughness = 1, metallic = 0;
    unsigned texture = 0;  // 0: the factor alone
    bool cull = true;      // single-sided: back faces are culled
    bool blend = false;
    bool body = false;        // the paint, recoloured by the object
    bool brakeLight = false;  // "Light_Brake": brighter while its vehicle brakes
};

struct GpuModel {
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::vector<std::vector<GpuPart>> meshes;  // per model mesh, its primitives
    std::vector<GpuMaterial> materials;
    std::vector<unsigned> textures;
    bool hasBrakeLight = false;
};

enum class Shape { Box, Cylinder, Sphere, Plane, Wheel, Capsule, Disc, Count };

class ModelMeshes {
public:
    // Uploads the primitive shapes; needs a current GL context.
    void init(float anisotropy);
    void shutdown();
    // The uploaded form of a model, uploaded on first use. Keyed by the
    // model's address: the model cache keeps every model for the whole run.
    const GpuModel& of(const engine::Model& model);
    const GpuPart& shape(Shape s) const { return shapes_[static_cast<int>(s)]; }

private:
    unsigned uploadTexture(const engine::ModelImage& image, bool repeat, const std::string& modelName);
    std::map<const engine::Model*, GpuModel> models_;
    GpuPart shapes_[static_cast<int>(Shape::Count)];
    unsigned shapeVao_ = 0, shapeVbo_ = 0, shapeIbo_ = 0;
    float anisotropy_ = 1;
};

// A content colour (sRGB, as screen data writes it) in linear light.
Color linearColor(Color srgb);

// Creates a vertex array over interleaved engine::ModelVertex data.
void bindModelVertexLayout();

}  // namespace desktop
