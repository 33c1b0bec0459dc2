// The GPU side of models: each model (or node of one) merged by look into
// one vertex and index buffer, its textures decoded and uploaded with mipmaps, and the engine's primitive
// shapes (box, cylinder, ...) in the same vertex layout, so every object in
// the world goes through one lit shader.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "desktop/mat4.h"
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
    // The same geometry on the CPU, for merging into bigger batches:
    // `indices` (count of them) index into `vertices`.
    const engine::ModelVertex* vertices = nullptr;
    const std::uint32_t* indices = nullptr;
};

struct GpuMaterial {
    float base[4] = {1, 1, 1, 1};
    float emissive[3] = {0, 0, 0};
    float roughness = 1, metallic = 0;
    unsigned texture = 0;  // 0: the factor alone
    bool cull = true;      // single-sided: back faces are culled
    bool blend = false;
    bool mask = false;  // cut out below alphaCutoff (glTF MASK)
    float alphaCutoff = 0.5f;
    bool body = false;        // the paint, recoloured by the object
    bool brakeLight = false;  // "Light_Brake": brighter while its vehicle brakes
};

// A model (or one node of it and what hangs below) with its parts merged
// by look: one draw per material instead of one per primitive. Colours
// other than the paint are baked into the vertex colours, so each part's
// look draws with a white base, the paint with its own.
struct MergedModel {
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::vector<engine::ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<GpuPart> parts;
    std::vector<GpuMaterial> looks;  // looks[i] draws parts[i]
};

// A model's parts and looks as read, on the CPU (nothing draws them
// unmerged), and its merged forms, uploaded.
struct GpuModel {
    std::vector<std::vector<GpuPart>> meshes;  // per model mesh, its primitives (vao 0)
    std::vector<GpuMaterial> materials;
    std::vector<unsigned> textures;
    bool hasBrakeLight = false;
    std::vector<engine::ModelVertex> vertices;  // every primitive's, for merging
    std::vector<std::uint32_t> indices;
    std::map<int, MergedModel> merged;  // by node, -1 the whole scene
};

enum class Shape { Box, Cylinder, Sphere, Plane, Wheel, Capsule, Disc, Count };

class ModelMeshes {
public:
    // Uploads the primitive shapes; needs a current GL context.
    void init(float anisotropy);
    void shutdown();
    // A model's parts, looks and textures, made on first use. Keyed by the
    // model's address: the model cache keeps every model for the whole run.
    const GpuModel& of(const engine::Model& model);
    const GpuPart& shape(Shape s) const { return shapes_[static_cast<int>(s)]; }
    // The model from `node` down (-1: every root) merged by look, in the
    // node's frame (its own transform left to the caller), built on first use.
    const MergedModel& merged(const engine::Model& model, int node);

private:
    unsigned uploadTexture(const engine::ModelImage& image, int wrapS, int wrapT, const std::string& modelName);
    std::map<const engine::Model*, GpuModel> models_;
    GpuPart shapes_[static_cast<int>(Shape::Count)];
    std::vector<engine::ModelVertex> shapeVertices_;
    std::vector<std::uint32_t> shapeIndices_;
    unsigned shapeVao_ = 0, shapeVbo_ = 0, shapeIbo_ = 0;
    float anisotropy_ = 1;
};

// The merging behind ModelMeshes::merged, without the upload: parts' vao
// is 0 and their CPU pointers unset. `g` is the model's uploaded form (its
// parts' CPU pointers set).
MergedModel mergeByLook(const engine::Model& model, const GpuModel& g, int node);

// A content colour (sRGB, as screen data writes it) in linear light.
Color linearColor(Color srgb);

// Creates a vertex array over interleaved engine::ModelVertex data.
void bindModelVertexLayout();
// A vertex array of these vertices and indices (with buffers of its own).
unsigned makeBuffers(const std::vector<engine::ModelVertex>& v, const std::vector<std::uint32_t>& idx, unsigned& vbo,
                     unsigned& ibo);
// A glTF wrap mode (10497, 33071, 33648) as GL's.
int glWrap(int gltfWrap);
// Appends a part's vertices moved by `at` (normals by its inverse
// transpose) and tinted by `tint`, and its indices to match.
void appendTransformed(const GpuPart& part, const Mat4& at, const float tint[4],
                       std::vector<engine::ModelVertex>& vertices, std::vector<std::uint32_t>& indices);
// Appends a mesh's vertices and indices to a shared buffer's; the part that draws them.
GpuPart appendPart(const std::vector<engine::ModelVertex>& v, const std::vector<std::uint32_t>& idx,
                   std::vector<engine::ModelVertex>& allV, std::vector<std::uint32_t>& allI);

}  // namespace desktop
