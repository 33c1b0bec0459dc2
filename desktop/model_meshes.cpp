/*
 * Turns engine models and generated primitive shapes into indexed vertex buffers that GL can draw.
 * A model passes through two steps: of() copies its primitives into one CPU-side vertex and index
 * list and uploads its textures, then merged() has mergeByLook walk the node tree, baking
 * transforms and colours into the vertices, and uploads the result. Both keep what they make in
 * std::map entries, so the references and CPU pointers they hand out hold until shutdown() clears
 * the maps. init() comes before the first of(), because it stores the anisotropy that textures are
 * made with. mergeByLook and the append functions make no GL calls and work without a context.
 */
#include "desktop/model_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <tuple>

#include "desktop/gl.h"
#include "platform/texture.h"
#include "services/curl_web_fetch.h"

namespace desktop {
namespace {

constexpr float kPi = 3.14159265f;

// Collects a shape as a plain triangle list: a corner shared by two triangles is stored twice and
// the indices just count up. That costs vertices but gives each face its own normals. The texture
// coordinate is 0,0 and the colour white, so a tint multiplied in later comes out unchanged.
struct ShapeBuilder {
    std::vector<engine::ModelVertex> v;
    std::vector<std::uint32_t> i;
    void vertex(Vector3 p, Vector3 n) {
        v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {0, 0}, {1, 1, 1, 1}});
        i.push_back(static_cast<std::uint32_t>(v.size() - 1));
    }
};

void box(ShapeBuilder& b) {
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // u must not be parallel to n, or the cross product below would be zero; the y faces
        // therefore take x as their first edge direction.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 w = Vector3::cross(n, u);
        Vector3 c = n * 0.5f;
        Vector3 a = c - u * 0.5f - w * 0.5f, p = c + u * 0.5f - w * 0.5f, d = c + u * 0.5f + w * 0.5f,
                e = c - u * 0.5f + w * 0.5f;
        // The corners run a, p, d, e around the face, split along the diagonal a-d. Since w is n
        // cross u, both triangles wind counter-clockwise seen from outside.
        for (Vector3 q : {a, p, d, a, d, e}) b.vertex(q, n);
    }
}

void plane(ShapeBuilder& b) {
    for (Vector3 p : {Vector3{-0.5f, 0, -0.5f}, Vector3{0.5f, 0, 0.5f}, Vector3{0.5f, 0, -0.5f},
                      Vector3{-0.5f, 0, -0.5f}, Vector3{-0.5f, 0, 0.5f}, Vector3{0.5f, 0, 0.5f}})
        b.vertex(p, {0, 1, 0});
}

// Rings run from pole to pole and segments around y. On a unit sphere the normal equals the
// position, so one point n gives both, scaled by 0.5 for a diameter of 1. Next to a pole one
// triangle of each quad collapses to a line and draws nothing. It makes 12 * 18 * 6 = 1296
// vertices.
void sphere(ShapeBuilder& b) {
    const int rings = 12, segs = 18;
    auto at = [&](int r, int s) {
        float th = kPi * static_cast<float>(r) / rings, ph = 2 * kPi * static_cast<float>(s) / segs;
        return Vector3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s)
            for (Vector3 n : {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1)})
                b.vertex(n * 0.5f, n);
}

// Along y (height 1, diameter 1); `sideways` lays it along x, as a wheel.
void cylinder(ShapeBuilder& b, bool sideways) {
    const int segs = 20;
    // Swapping x and y lays the axis along x. Normals go through the same swap as positions,
    // otherwise the lighting would still follow the upright shape.
    auto tf = [&](Vector3 p) { return sideways ? Vector3{p.y, p.x, p.z} : p; };
    for (int s = 0; s < segs; ++s) {
        float a0 = 2 * kPi * static_cast<float>(s) / segs, a1 = 2 * kPi * static_cast<float>(s + 1) / segs;
        Vector3 p0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)}, p1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
        Vector3 up{0, 0.5f, 0};
        Vector3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        // Each segment is two side triangles, with normals pointing out from the axis so the side
        // shades round, then one triangle for each cap with a flat normal. The rim points are
        // repeated for the caps because they need that other normal.
        b.vertex(tf(p0 - up), tf(n0)), b.vertex(tf(p1 - up), tf(n1)), b.vertex(tf(p1 + up), tf(n1));
        b.vertex(tf(p0 - up), tf(n0)), b.vertex(tf(p1 + up), tf(n1)), b.vertex(tf(p0 + up), tf(n0));
        b.vertex(tf(up), tf({0, 1, 0})), b.vertex(tf(p1 + up), tf({0, 1, 0})), b.vertex(tf(p0 + up), tf({0, 1, 0}));
        b.vertex(tf(-up), tf({0, -1, 0})), b.vertex(tf(p0 - up), tf({0, -1, 0})), b.vertex(tf(p1 - up), tf({0, -1, 0}));
    }
}

void disc(ShapeBuilder& b) {
    const int segs = 24;
    for (int s = 0; s < segs; ++s) {
        float a0 = 2 * kPi * static_cast<float>(s) / segs, a1 = 2 * kPi * static_cast<float>(s + 1) / segs;
        b.vertex({0, 0, 0}, {0, 1, 0});
        b.vertex({0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)}, {0, 1, 0});
        b.vertex({0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)}, {0, 1, 0});
    }
}

// Fills the part's bounds from its vertices; with none, the part keeps its defaults of radius 0
// and not flat. The sphere encloses the axis-aligned box, so it can be looser than the tightest
// one: a unit cube gets a radius of about 0.87.
void boundsOf(const engine::ModelVertex* v, std::size_t n, GpuPart& part) {
    if (!n) return;
    Vector3 lo{v[0].position[0], v[0].position[1], v[0].position[2]}, hi = lo;
    for (std::size_t k = 1; k < n; ++k) {
        lo = {std::min(lo.x, v[k].position[0]), std::min(lo.y, v[k].position[1]), std::min(lo.z, v[k].position[2])};
        hi = {std::max(hi.x, v[k].position[0]), std::max(hi.y, v[k].position[1]), std::max(hi.z, v[k].position[2])};
    }
    part.centre = (lo + hi) * 0.5f;
    part.radius = (hi - lo).length() * 0.5f;
    // Only thinness along y counts, so an upright sheet is not flat. A part 10 wide and 0.1 high
    // is flat, as 0.1 < 0.2; one 0.3 high is not. The strict comparison keeps a single point, 0 <
    // 0, from counting.
    part.flat = hi.y - lo.y < 0.02f * std::max(hi.x - lo.x, hi.z - lo.z);
}

}  // namespace

// The CPU pointers and vao stay unset here, since allV and allI may still move as more parts are
// added; the caller sets them once the buffers are final. v and idx must not be the same vectors
// as allV and allI.
GpuPart appendPart(const std::vector<engine::ModelVertex>& v, const std::vector<std::uint32_t>& idx,
                   std::vector<engine::ModelVertex>& allV, std::vector<std::uint32_t>& allI) {
    GpuPart part;
    part.firstIndex = static_cast<unsigned>(allI.size());
    part.count = static_cast<int>(idx.size());
    boundsOf(v.data(), v.size(), part);
    // Taken before the insert, so it is the position of this part's first vertex. With 36 vertices
    // already there, the part's index 0 becomes 36, and the shared buffer can be drawn without a
    // base-vertex offset.
    const auto base = static_cast<std::uint32_t>(allV.size());
    allV.insert(allV.end(), v.begin(), v.end());
    for (std::uint32_t k : idx) allI.push_back(base + k);
    return part;
}

// The caller owns the three names and has to delete them. The vertex array is unbound at the end,
// so no later element buffer binding can change it.
unsigned makeBuffers(const std::vector<engine::ModelVertex>& v, const std::vector<std::uint32_t>& idx, unsigned& vbo,
                     unsigned& ibo) {
    unsigned vao = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(engine::ModelVertex)), v.data(),
                 GL_STATIC_DRAW);
    // The element buffer binding is stored in the vertex array, so this must happen while vao is
    // bound; a draw then needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    bindModelVertexLayout();
    glBindVertexArray(0);
    return vao;
}

namespace {

// glTF factors are linear already; the content's own colours are not.
float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

}  // namespace

// Acts on the bound vertex array and reads from whichever buffer is bound to GL_ARRAY_BUFFER at
// the time, so both must be bound first. Locations 0 to 3 are position, normal, uv and colour, and
// a shader drawing these vertices has to use the same numbers. The pointer arguments are byte
// offsets into the buffer.
void bindModelVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(engine::ModelVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(engine::ModelVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(engine::ModelVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::ModelVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(engine::ModelVertex, color)));
}

void ModelMeshes::init(float anisotropy) {
    anisotropy_ = anisotropy;
    ShapeBuilder all;
    auto add = [&](Shape s, auto&& build) {
        // Each shape is built alone so its bounds and index range cover nothing else, then
        // appended to the shared buffers. The box fills indices 0 to 35, so the cylinder starts at
        // 36.
        ShapeBuilder one;
        build(one);
        shapes_[static_cast<int>(s)] = appendPart(one.v, one.i, all.v, all.i);
    };
    add(Shape::Box, box);
    add(Shape::Cylinder, [](ShapeBuilder& b) { cylinder(b, false); });
    add(Shape::Sphere, sphere);
    add(Shape::Plane, plane);
    add(Shape::Wheel, [](ShapeBuilder& b) { cylinder(b, true); });
    // A capsule draws as a sphere, with its own copy of the geometry.
    add(Shape::Capsule, sphere);
    add(Shape::Disc, disc);
    shapeVao_ = makeBuffers(all.v, all.i, shapeVbo_, shapeIbo_);
    shapeVertices_ = std::move(all.v);
    shapeIndices_ = std::move(all.i);
    // Done last, when the vectors have reached their members and no longer grow. Part indices
    // already count from the start of the shared vertices, so `vertices` is the whole buffer while
    // `indices` starts at the part's own run.
    for (GpuPart& p : shapes_) {
        p.vao = shapeVao_;
        p.vertices = shapeVertices_.data();
        p.indices = shapeIndices_.data() + p.firstIndex;
    }
}

// Any value other than the two tested, including 10497 and unknown ones, repeats.
int glWrap(int w) { return w == 33071 ? GL_CLAMP_TO_EDGE : w == 33648 ? GL_MIRRORED_REPEAT : GL_REPEAT; }

// Needs the GL context still current. References from of() and merged() and the parts' CPU
// pointers are dead afterwards. A merged model with no vertices has names of 0, which GL ignores
// on delete.
void ModelMeshes::shutdown() {
    for (auto& [key, g] : models_) {
        for (unsigned t : g.textures)
            if (t) glDeleteTextures(1, &t);
        for (auto& [node, mm] : g.merged) {
            glDeleteBuffers(1, &mm.vbo);
            glDeleteBuffers(1, &mm.ibo);
            glDeleteVertexArrays(1, &mm.vao);
        }
    }
    models_.clear();
    glDeleteBuffers(1, &shapeVbo_);
    glDeleteBuffers(1, &shapeIbo_);
    glDeleteVertexArrays(1, &shapeVao_);
}

// Returns 0 when the image has no embedded data or does not decode, after a line on stderr; the
// material then draws with its colour factor alone. Otherwise the caller owns the texture name.
unsigned ModelMeshes::uploadTexture(const engine::ModelImage& image, int wrapS, int wrapT,
                                    const std::string& modelName) {
    std::string why;
    auto t = image.encoded.empty()
                 ? nullptr
                 : services_impl::decodeImage(std::string(image.encoded.begin(), image.encoded.end()), 4096, why);
    if (!t) {
        std::fprintf(stderr, "throttle: %s: image \"%s\" not drawn (%s)\n", modelName.c_str(), image.name.c_str(),
                     image.encoded.empty() ? "not embedded" : why.c_str());
        return 0;
    }
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Rows are read as tightly packed. This is context state, and it stays at 1 after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Colour textures are sRGB (the glTF convention): the sampler returns linear values.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    // The minifying filter below reads mipmaps, so without this the texture would be incomplete
    // and not sample properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(wrapT));
    if (anisotropy_ > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

const GpuModel& ModelMeshes::of(const engine::Model& m) {
    auto it = models_.find(&m);
    if (it != models_.end()) return it->second;
    GpuModel g;
    std::vector<engine::ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    g.meshes.resize(m.meshes.size());
    for (std::size_t mi = 0; mi < m.meshes.size(); ++mi)
        for (const engine::ModelPrimitive& p : m.meshes[mi].primitives) {
            // Every primitive goes into the model's one vertex list, so the raw parts differ only
            // in index range. They get no vertex array; the lists are there for mergeByLook to
            // read.
            GpuPart part = appendPart(p.vertices, p.indices, vertices, indices);
            part.material = p.material;
            g.meshes[mi].push_back(part);
        }
    // A texture is decoded once for each way (wrap along u and v) a material samples it.
    std::map<std::tuple<int, int, int>, unsigned> uploaded;
    for (const engine::ModelMaterial& src : m.materials) {
        GpuMaterial mat;
        std::copy_n(src.baseColor, 4, mat.base);
        std::copy_n(src.emissive, 3, mat.emissive);
        mat.roughness = src.roughness;
        mat.metallic = src.metallic;
        mat.cull = !src.doubleSided;
        // A base alpha under 0.99 turns blending on even when the material does not ask for it,
        // unless it is a mask, where alpha decides the cut-out instead. Alpha 0.5 blends without a
        // mask and stays unblended with one.
        mat.blend = src.blend || (!src.mask && src.baseColor[3] < 0.99f);
        mat.mask = src.mask;
        mat.alphaCutoff = src.alphaCutoff;
        // The two special materials are found by exact name; another spelling makes an ordinary
        // material.
        mat.body = src.name == "Body";
        mat.brakeLight = src.name == "Light_Brake";
        g.hasBrakeLight = g.hasBrakeLight || mat.brakeLight;
        if (src.baseColorImage >= 0) {
            const auto img = static_cast<std::size_t>(src.baseColorImage);
            const auto key = std::make_tuple(src.baseColorImage, src.wrapS, src.wrapT);
            auto found = uploaded.find(key);
            if (found == uploaded.end()) {
                // A failed upload is remembered as 0 too, so further materials using the same
                // image and wrap modes do not decode it or report it again.
                found = uploaded.emplace(key, uploadTexture(m.images[img], src.wrapS, src.wrapT, m.path)).first;
                g.textures.push_back(found->second);
            }
            mat.texture = found->second;
        }
        g.materials.push_back(mat);
    }
    g.vertices = std::move(vertices);
    g.indices = std::move(indices);
    // Map entries do not move when other models are added, so the reference returned stays good.
    // The part pointers are set from the stored copy for the same reason.
    GpuModel& kept = models_.emplace(&m, std::move(g)).first->second;
    for (auto& mesh : kept.meshes)
        for (GpuPart& p : mesh) {
            p.vertices = kept.vertices.data();
            p.indices = kept.indices.data() + p.firstIndex;
        }
    return kept;
}

namespace {

// What must be equal for two materials to share a draw.
bool sameLook(const GpuMaterial& a, const GpuMaterial& b) {
    // The base colour counts only for the paint. Other base colours are baked into the vertices,
    // so a red and a blue material that agree in the rest share one draw. Emissive, roughness and
    // metallic are not baked and must match exactly. Textures compare by GL name, so one image
    // with two wrap modes makes two looks.
    return a.texture == b.texture && a.cull == b.cull && a.blend == b.blend && a.mask == b.mask &&
           a.alphaCutoff == b.alphaCutoff && a.body == b.body && a.brakeLight == b.brakeLight &&
           a.roughness == b.roughness && a.metallic == b.metallic &&
           std::equal(a.emissive, a.emissive + 3, b.emissive) && (!a.body || std::equal(a.base, a.base + 4, b.base));
}

}  // namespace

void appendTransformed(const GpuPart& part, const Mat4& at, const float tint[4],
                       std::vector<engine::ModelVertex>& vertices, std::vector<std::uint32_t>& indices) {
    // Also guards the search below, whose results are dereferenced and would be invalid for an
    // empty run. The part's data must not lie in the output vectors, as growing them could move it
    // while it is being read.
    if (part.count <= 0 || !part.vertices || !part.indices) return;
    float nm[9];
    at.normalMatrix(nm);
    // A part's indices cover one contiguous run of its buffer's vertices.
    const auto [lo, hi] = std::minmax_element(part.indices, part.indices + part.count);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (std::uint32_t i = *lo; i <= *hi; ++i) {
        engine::ModelVertex v = part.vertices[i];
        const Vector3 p = at.transformPoint({v.position[0], v.position[1], v.position[2]});
        // Copied out first, because the loop below overwrites the normal while each row still
        // needs all three old components.
        const float nx = v.normal[0], ny = v.normal[1], nz = v.normal[2];
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        for (int r = 0; r < 3; ++r) v.normal[r] = nm[r] * nx + nm[3 + r] * ny + nm[6 + r] * nz;
        for (int c = 0; c < 4; ++c) v.color[c] *= tint[c];
        vertices.push_back(v);
    }
    // Shifts indices from the source buffer to the output. With base 100 and a lowest index of 36,
    // index 40 becomes 104. Adding before subtracting keeps the unsigned value from passing below
    // zero.
    for (int i = 0; i < part.count; ++i) indices.push_back(base + part.indices[i] - *lo);
}

// Walks the tree depth first and sorts each part into a group by look. looks, groups and parts
// share one numbering, which is what lets looks[i] draw parts[i]. Parts of one look can turn up
// anywhere in the tree, so each group collects its own vertices, and the groups are joined only at
// the end, giving every look one unbroken index run.
MergedModel mergeByLook(const engine::Model& m, const GpuModel& g, int node) {
    struct Group {
        std::vector<engine::ModelVertex> vertices;
        std::vector<std::uint32_t> indices;
    };
    MergedModel out;
    std::vector<Group> groups;
    GpuMaterial plain;  // a primitive without a material
    plain.roughness = 0.6f;
    plain.cull = false;
    auto visit = [&](auto&& self, int n, const Mat4& at) -> void {
        const engine::ModelNode& nd = m.nodes[static_cast<std::size_t>(n)];
        if (nd.mesh >= 0)
            for (const GpuPart& part : g.meshes[static_cast<std::size_t>(nd.mesh)]) {
                if (part.count <= 0) continue;
                GpuMaterial look = part.material >= 0 ? g.materials[static_cast<std::size_t>(part.material)] : plain;
                const float white[4] = {1, 1, 1, 1};
                // The tint is taken before the look's base is reset to white on the next line; the
                // other way round the colour would be lost. The paint goes the opposite way: it
                // keeps its base and its vertices are tinted white.
                const float tint[4] = {look.base[0], look.base[1], look.base[2], look.base[3]};
                if (!look.body) std::copy_n(white, 4, look.base);
                std::size_t k = 0;
                while (k < out.looks.size() && !sameLook(out.looks[k], look)) ++k;
                if (k == out.looks.size()) {
                    out.looks.push_back(look);
                    groups.emplace_back();
                }
                appendTransformed(part, at, look.body ? white : tint, groups[k].vertices, groups[k].indices);
            }
        for (int child : nd.children) {
            Mat4 local;
            std::copy_n(m.nodes[static_cast<std::size_t>(child)].local, 16, local.m);
            // Parent on the left: a point goes through the child's own transform first, then
            // through those above it.
            self(self, child, at * local);
        }
    };
    // A valid node starts from identity, leaving its own transform out, while roots start from
    // theirs. Any index outside the node list, not just -1, merges all the roots.
    if (node >= 0 && static_cast<std::size_t>(node) < m.nodes.size()) {
        visit(visit, node, Mat4::identity());
    } else {
        for (int root : m.roots) {
            Mat4 local;
            std::copy_n(m.nodes[static_cast<std::size_t>(root)].local, 16, local.m);
            visit(visit, root, local);
        }
    }
    for (const Group& grp : groups)
        out.parts.push_back(appendPart(grp.vertices, grp.indices, out.vertices, out.indices));
    for (std::size_t k = 0; k < out.parts.size(); ++k) out.parts[k].material = static_cast<int>(k);
    return out;
}

const MergedModel& ModelMeshes::merged(const engine::Model& m, int node) {
    // Makes sure the model's entry exists with its CPU pointers set, which the merge reads; the
    // lookup that follows therefore always finds it.
    of(m);
    GpuModel& g = models_.find(&m)->second;
    auto found = g.merged.find(node);
    if (found != g.merged.end()) return found->second;
    MergedModel out = mergeByLook(m, g, node);
    // A node with nothing to draw gets no buffers and keeps a vao of 0, but it is still stored, so
    // it is not merged again on the next call.
    if (!out.vertices.empty()) out.vao = makeBuffers(out.vertices, out.indices, out.vbo, out.ibo);
    MergedModel& kept = g.merged.emplace(node, std::move(out)).first->second;
    // The parts came back without a vertex array or pointers. They are filled in on the stored
    // copy, whose vectors are not changed afterwards.
    for (GpuPart& part : kept.parts) {
        part.vao = kept.vao;
        part.vertices = kept.vertices.data();
        part.indices = kept.indices.data() + part.firstIndex;
    }
    return kept;
}

// The content's sRGB colour as a linear one.
Color linearColor(Color c) { return {linear(c.r), linear(c.g), linear(c.b), c.a}; }

}  // namespace desktop
