// A glTF 2.0 model read into plain CPU-side data, already in the engine's
// left-handed frame (+X right, +Y up, +Z forward): the reader mirrors X, so
// a file's front (+Z) stays the front and its right side (-X in glTF) comes
// out at +X. Nothing here touches a graphics API; the window uploads it, the
// headless runner only checks it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace engine {

struct ModelVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];  // linear RGBA from COLOR_0; white when the file has none
};

// An image as stored in the file (PNG or JPEG bytes): decoded only where it
// is drawn, so a headless run never pays for pixels.
struct ModelImage {
    std::string name;
    std::string mimeType;
    std::vector<unsigned char> encoded;
    // The size a PNG's header declares (0 x 0 for any other format, which
    // the window does not decode); what the texture will cost is known
    // before any pixel is.
    int width = 0, height = 0;
    std::uint64_t textureBytes() const { return std::uint64_t(width) * std::uint64_t(height) * 4; }
};

struct ModelMaterial {
    std::string name;
    float baseColor[4] = {1, 1, 1, 1};  // linear, as glTF stores factors
    int baseColorImage = -1;            // index into Model::images, -1 for none
    // How the texture's sampler wraps along u (S) and v (T), as glTF numbers
    // them: 10497 repeat, 33071 clamp to edge, 33648 mirrored repeat.
    int wrapS = 10497, wrapT = 10497;
    float metallic = 1, roughness = 1;
    float emissive[3] = {0, 0, 0};  // linear
    bool doubleSided = false;
    bool blend = false;  // alphaMode BLEND
    bool mask = false;   // alphaMode MASK: cut out where alpha falls below alphaCutoff
    float alphaCutoff = 0.5f;
};

// Triangles of one material. Indices wind clockwise seen from the front in
// the engine's frame (the mirror flipped the file's counter-clockwise order).
struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    int material = -1;  // index into Model::materials, -1: the default white material
    Vector3 boundsMin, boundsMax;
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    int mesh = -1;
    // The node's own transform relative to its parent, column-major.
    float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Model {
    std::string path;  // as named by the content, for messages
    std::vector<ModelNode> nodes;
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<int> roots;  // the default scene's root nodes

    // The first node with this name, or -1.
    int findNode(const std::string& name) const;
    // Index of the material named "Body" (the paint), or -1.
    int bodyMaterial() const { return bodyMaterial_; }
    int triangleCount() const;

    // The RGBA bytes its images take once decoded.
    std::uint64_t textureBytes() const;

    int bodyMaterial_ = -1;
};

// What one model file may hold, so that a replaced or modded file can cost
// no more memory and time than the game can give it. Over a cap the file is
// refused with a line naming the cap.
struct ModelLimits {
    std::uint64_t fileBytes = 64ull << 20;  // the file, and each external buffer or image of a .gltf
    int jsonDepth = 64;                     // arrays and objects inside one another
    std::uint64_t vertices = 1'000'000;     // summed over the primitives: what the window uploads
    std::uint64_t indices = 3'000'000;      // likewise
    std::uint64_t nodes = 10'000;
    std::uint64_t images = 64;
    int imageSide = 4096;                       // pixels across or down, as the window's decoder allows
    std::uint64_t textureBytes = 256ull << 20;  // decoded RGBA, one model's and one screen's
};
// The limits in force (tests lower them to keep their files small).
ModelLimits& modelLimits();

// Reads a .glb or .gltf file. On failure returns null and says why in
// `error` (one line, without the file name): a broken file, or one over a cap
// of modelLimits() (its size is checked before it is read). External buffers
// and images of a .gltf are read only from the file's own folder or below.
std::shared_ptr<const Model> readModel(const std::string& file, std::string& error);

// Reads a model held in memory (a .glb when it starts with the binary
// magic, else glTF JSON with embedded data); `name` is used for messages.
std::shared_ptr<const Model> readModelFromMemory(const std::string& bytes, const std::string& name, std::string& error);

}  // namespace engine
