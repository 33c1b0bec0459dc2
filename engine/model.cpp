// The glTF reader: tinygltf parses the file, this turns its accessors into
// flat vertex and index arrays, checking every range against its buffer so
// a broken file is refused with a reason instead of read past its end.
#include "engine/model.h"

#include <nlohmann/json.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_JSON
// Images stay encoded here (see ModelImage); the window decodes them with
// the one PNG decoder the game already has.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine {
namespace {

namespace fs = std::filesystem;
namespace gltf = tinygltf;

// Keeps the image bytes as they are: decoding happens where it is drawn.
bool keepEncoded(gltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                 int size, void*) {
    image->as_is = true;
    image->image.assign(bytes, bytes + size);
    return true;
}

// File access for a .gltf's external buffers and images: only inside the
// model's own folder, and no shell-style expansion of the names.
struct Folder {
    fs::path root;
};
bool inside(const fs::path& root, const std::string& file) {
    if (root.empty()) return false;
    std::error_code ec;
    fs::path full = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto rel = full.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}
// Existence is answered plainly, so that a file outside is refused by name when read.
bool fileExists(const std::string& file, void*) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}
std::string expandNothing(const std::string& file, void*) { return file; }
bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    if (!inside(static_cast<Folder*>(user)->root, file)) {
        if (err) *err += "'" + file + "' lies outside the model's folder\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot read '" + file + "'\n";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported\n";
    return false;
}

std::string firstLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ';';
    return s;
}

// One accessor's elements as floats (normalized integers scaled to 0..1),
// with every byte it reads inside its buffer.
class AccessorReader {
public:
    AccessorReader(const gltf::Model& m, int index, std::string& error) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
            error = "accessor " + std::to_string(index) + " does not exist";
            return;
        }
        const gltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) {
            error = "accessor " + std::to_string(index) + " is sparse, which is not supported";
            return;
        }
        components_ = gltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        componentSize_ = gltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (components_ <= 0 || componentSize_ <= 0) {
            error = "accessor " + std::to_string(index) + " has an unknown type";
            return;
        }
        count_ = a.count;
        type_ = a.componentType;
        normalized_ = a.normalized;
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
            error = "accessor " + std::to_string(index) + " has no buffer view";
            return;
        }
        const gltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
            error = "buffer view " + std::to_string(a.bufferView) + " names no buffer";
            return;
        }
        const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
        const std::size_t element = static_cast<std::size_t>(components_) * static_cast<std::size_t>(componentSize_);
        stride_ = v.byteStride ? v.byteStride : element;
        const std::size_t start = v.byteOffset + a.byteOffset;
        const std::size_t need = count_ ? stride_ * (count_ - 1) + element : 0;
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset || a.byteOffset > v.byteLength ||
            need > v.byteLength - a.byteOffset || stride_ < element) {
            error = "accessor " + std::to_string(index) + " reaches past the end of its buffer";
            return;
        }
        base_ = data.data() + start;
        ok_ = true;
    }
    bool ok() const { return ok_; }
    std::size_t count() const { return count_; }
    int components() const { return components_; }
    bool isIndexType() const {
        return type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE || type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
               type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }

    float at(std::size_t i, int c) const {
        const unsigned char* p = base_ + stride_ * i + static_cast<std::size_t>(c * componentSize_);
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return std::isfinite(f) ? f : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized_ ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<signed char>(*p);
                return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? std::max(v / 32767.0f, -1.0f) : v;
            }
            default:
                return 0;
        }
    }
    std::uint32_t index(std::size_t i) const {
        const unsigned char* p = base_ + stride_ * i;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                return 0;
        }
    }

private:
    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0, stride_ = 0;
    int components_ = 0, componentSize_ = 0, type_ = 0;
    bool normalized_ = false, ok_ = false;
};

// Mirroring X is conjugating by diag(-1, 1, 1): every entry with exactly one
// of its row and column on the X axis changes sign.
void mirrorX(float m[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if ((c == 0) != (r == 0)) m[c * 4 + r] = -m[c * 4 + r];
}

void localMatrix(const gltf::Node& n, float out[16]) {
    if (n.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
    } else {
        double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
        if (n.translation.size() == 3)
            for (int i = 0; i < 3; ++i) t[i] = n.translation[static_cast<std::size_t>(i)];
        if (n.scale.size() == 3)
            for (int i = 0; i < 3; ++i) s[i] = n.scale[static_cast<std::size_t>(i)];
        if (n.rotation.size() == 4) {
            double len = 0;
            for (int i = 0; i < 4; ++i)
                len += n.rotation[static_cast<std::size_t>(i)] * n.rotation[static_cast<std::size_t>(i)];
            len = std::sqrt(len);
            if (len > 1e-9)
                for (int i = 0; i < 4; ++i) q[i] = n.rotation[static_cast<std::size_t>(i)] / len;
        }
        const double x = q[0], y = q[1], z = q[2], w = q[3];
        const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                             2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                             2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) out[c * 4 + row] = static_cast<float>(r[c * 3 + row] * s[c]);
        out[3] = out[7] = out[11] = 0;
        out[12] = static_cast<float>(t[0]), out[13] = static_cast<float>(t[1]), out[14] = static_cast<float>(t[2]);
        out[15] = 1;
    }
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(out[i])) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    mirrorX(out);
}

bool readPrimitive(const gltf::Model& m, const gltf::Primitive& p, ModelPrimitive& out, std::string& error) {
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    const int pos = attr("POSITION");
    if (pos < 0) {
        error = "a primitive has no POSITION";
        return false;
    }
    AccessorReader positions(m, pos, error);
    if (!positions.ok()) return false;
    if (positions.components() != 3) {
        error = "POSITION is not a VEC3";
        return false;
    }
    const std::size_t n = positions.count();
    out.vertices.assign(n, ModelVertex{{0, 0, 0}, {0, 1, 0}, {0, 0}, {1, 1, 1, 1}});
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) out.vertices[i].position[c] = positions.at(i, c) * (c == 0 ? -1.0f : 1.0f);

    struct Optional {
        const char* name;
        int minComponents;
    };
    for (const Optional& o : {Optional{"NORMAL", 3}, Optional{"TEXCOORD_0", 2}, Optional{"COLOR_0", 3}}) {
        const int at = attr(o.name);
        if (at < 0) continue;
        AccessorReader r(m, at, error);
        if (!r.ok()) return false;
        if (r.count() != n || r.components() < o.minComponents) {
            error = std::string(o.name) + " does not match POSITION";
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            ModelVertex& v = out.vertices[i];
            if (o.name[0] == 'N') {
                float x = -r.at(i, 0), y = r.at(i, 1), z = r.at(i, 2), len = std::sqrt(x * x + y * y + z * z);
                if (len > 1e-6f) v.normal[0] = x / len, v.normal[1] = y / len, v.normal[2] = z / len;
            } else if (o.name[0] == 'T') {
                v.uv[0] = r.at(i, 0), v.uv[1] = r.at(i, 1);
            } else {
                for (int c = 0; c < r.components() && c < 4; ++c) v.color[c] = r.at(i, c);
            }
        }
    }

    std::vector<std::uint32_t> order;
    if (p.indices >= 0) {
        AccessorReader idx(m, p.indices, error);
        if (!idx.ok()) return false;
        if (!idx.isIndexType() || idx.components() != 1) {
            error = "the indices are not unsigned integers";
            return false;
        }
        order.resize(idx.count());
        for (std::size_t i = 0; i < idx.count(); ++i) {
            order[i] = idx.index(i);
            if (order[i] >= n) {
                error = "an index points past the vertices";
                return false;
            }
        }
    } else {
        order.resize(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    }
    // The mirror turns counter-clockwise into clockwise: each triangle is
    // kept with its last two corners swapped, so its front stays its front.
    auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        out.indices.insert(out.indices.end(), {a, c, b});
    };
    switch (p.mode) {
        case TINYGLTF_MODE_TRIANGLES:
            for (std::size_t i = 0; i + 2 < order.size(); i += 3) tri(order[i], order[i + 1], order[i + 2]);
            break;
        case TINYGLTF_MODE_TRIANGLE_STRIP:
            for (std::size_t i = 0; i + 2 < order.size(); ++i)
                i % 2 ? tri(order[i + 1], order[i], order[i + 2]) : tri(order[i], order[i + 1], order[i + 2]);
            break;
        case TINYGLTF_MODE_TRIANGLE_FAN:
            for (std::size_t i = 1; i + 1 < order.size(); ++i) tri(order[0], order[i], order[i + 1]);
            break;
        default:
            break;  // points and lines have no surface to draw
    }
    out.material = p.material >= 0 && p.material < static_cast<int>(m.materials.size()) ? p.material : -1;
    out.boundsMin = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max()};
    out.boundsMax = {-out.boundsMin.x, -out.boundsMin.y, -out.boundsMin.z};
    for (const ModelVertex& v : out.vertices) {
        out.boundsMin = {std::min(out.boundsMin.x, v.position[0]), std::min(out.boundsMin.y, v.position[1]),
                         std::min(out.boundsMin.z, v.position[2])};
        out.boundsMax = {std::max(out.boundsMax.x, v.position[0]), std::max(out.boundsMax.y, v.position[1]),
                         std::max(out.boundsMax.z, v.position[2])};
    }
    if (out.vertices.empty()) out.boundsMin = out.boundsMax = {};
    return true;
}

ModelMaterial readMaterial(const gltf::Model& m, const gltf::Material& src) {
    ModelMaterial mat;
    mat.name = src.name;
    const auto& pbr = src.pbrMetallicRoughness;
    for (std::size_t i = 0; i < 4 && i < pbr.baseColorFactor.size(); ++i)
        mat.baseColor[i] = static_cast<float>(pbr.baseColorFactor[i]);
    for (std::size_t i = 0; i < 3 && i < src.emissiveFactor.size(); ++i)
        mat.emissive[i] = static_cast<float>(src.emissiveFactor[i]);
    mat.metallic = static_cast<float>(pbr.metallicFactor);
    mat.roughness = static_cast<float>(pbr.roughnessFactor);
    mat.doubleSided = src.doubleSided;
    mat.blend = src.alphaMode == "BLEND";
    mat.mask = src.alphaMode == "MASK";
    mat.alphaCutoff = static_cast<float>(src.alphaCutoff);
    const int tex = pbr.baseColorTexture.index;
    if (tex >= 0 && tex < static_cast<int>(m.textures.size())) {
        const gltf::Texture& t = m.textures[static_cast<std::size_t>(tex)];
        if (t.source >= 0 && t.source < static_cast<int>(m.images.size())) mat.baseColorImage = t.source;
        if (t.sampler >= 0 && t.sampler < static_cast<int>(m.samplers.size())) {
            // Anything but the three wraps glTF names keeps the default, as the format says.
            auto wrap = [](int w) {
                return w == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE || w == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT
                           ? w
                           : TINYGLTF_TEXTURE_WRAP_REPEAT;
            };
            const gltf::Sampler& s = m.samplers[static_cast<std::size_t>(t.sampler)];
            mat.wrapS = wrap(s.wrapS);
            mat.wrapT = wrap(s.wrapT);
        }
    }
    return mat;
}

std::shared_ptr<const Model> convert(const gltf::Model& src, const std::string& name, std::string& error) {
    auto model = std::make_shared<Model>();
    model->path = name;
    for (const gltf::Material& m : src.materials) model->materials.push_back(readMaterial(src, m));
    for (std::size_t i = 0; i < model->materials.size(); ++i)
        if (model->materials[i].name == "Body") {
            model->bodyMaterial_ = static_cast<int>(i);
            break;
        }
    for (const gltf::Image& img : src.images) {
        ModelImage out;
        out.name = img.name;
        out.mimeType = img.mimeType;
        if (img.as_is) out.encoded = img.image;
        model->images.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < src.meshes.size(); ++i) {
        ModelMesh mesh;
        mesh.name = src.meshes[i].name;
        for (const gltf::Primitive& p : src.meshes[i].primitives) {
            ModelPrimitive prim;
            std::string why;
            if (!readPrimitive(src, p, prim, why)) {
                error = "mesh " + (mesh.name.empty() ? std::to_string(i) : "\"" + mesh.name + "\"") + ": " + why;
                return nullptr;
            }
            if (!prim.indices.empty()) mesh.primitives.push_back(std::move(prim));
        }
        model->meshes.push_back(std::move(mesh));
    }
    const int count = static_cast<int>(src.nodes.size());
    model->nodes.resize(src.nodes.size());
    for (int i = 0; i < count; ++i) {
        const gltf::Node& n = src.nodes[static_cast<std::size_t>(i)];
        ModelNode& out = model->nodes[static_cast<std::size_t>(i)];
        out.name = n.name;
        out.mesh = n.mesh >= 0 && n.mesh < static_cast<int>(src.meshes.size()) ? n.mesh : -1;
        localMatrix(n, out.local);
        for (int c : n.children) {
            if (c < 0 || c >= count || c == i || model->nodes[static_cast<std::size_t>(c)].parent >= 0) {
                error = "node " + std::to_string(i) + " has a child that is not a tree below it";
                return nullptr;
            }
            model->nodes[static_cast<std::size_t>(c)].parent = i;
            out.children.push_back(c);
        }
    }
    // A cycle would leave every node of it with a parent: walk up from each.
    for (int i = 0; i < count; ++i) {
        int steps = 0;
        for (int p = model->nodes[static_cast<std::size_t>(i)].parent; p >= 0;
             p = model->nodes[static_cast<std::size_t>(p)].parent)
            if (++steps > count) {
                error = "the node hierarchy is not a tree: it has a cycle";
                return nullptr;
            }
    }
    const int scene = src.defaultScene >= 0 && src.defaultScene < static_cast<int>(src.scenes.size()) ? src.defaultScene
                      : src.scenes.empty()                                                            ? -1
                                                                                                      : 0;
    if (scene >= 0) {
        for (int r : src.scenes[static_cast<std::size_t>(scene)].nodes)
            if (r >= 0 && r < count && model->nodes[static_cast<std::size_t>(r)].parent < 0) model->roots.push_back(r);
    } else {
        for (int i = 0; i < count; ++i)
            if (model->nodes[static_cast<std::size_t>(i)].parent < 0) model->roots.push_back(i);
    }
    return model;
}

std::shared_ptr<const Model> parse(const std::string& bytes, const std::string& name, const fs::path& folder,
                                   std::string& error) {
    gltf::TinyGLTF loader;
    std::error_code ec;
    Folder root{folder.empty() ? fs::path() : fs::weakly_canonical(folder, ec)};
    loader.SetFsCallbacks({&fileExists, &expandNothing, &readWhole, &writeNothing, &root});
    loader.SetImageLoader(&keepEncoded, nullptr);
    gltf::Model src;
    std::string err, warn;
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = "the file is too large";
        return nullptr;
    }
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    const std::string base = folder.string();
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&src, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), base)
               : loader.LoadASCIIFromString(&src, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                            base);
    if (!ok) {
        error = "not a readable glTF 2.0 file: " + firstLine(err.empty() ? warn : err);
        return nullptr;
    }
    return convert(src, name, error);
}

}  // namespace

int Model::findNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

int Model::triangleCount() const {
    std::size_t n = 0;
    for (const ModelMesh& m : meshes)
        for (const ModelPrimitive& p : m.primitives) n += p.indices.size() / 3;
    return static_cast<int>(n);
}

std::shared_ptr<const Model> readModel(const std::string& file, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "no such file";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = "cannot read the file";
        return nullptr;
    }
    return parse(bytes, file, fs::path(file).parent_path(), error);
}

std::shared_ptr<const Model> readModelFromMemory(const std::string& bytes, const std::string& name,
                                                 std::string& error) {
    return parse(bytes, name, {}, error);
}

}  // namespace engine
