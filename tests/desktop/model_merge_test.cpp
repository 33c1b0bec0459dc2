// Models merged by material for drawing: what each merged part holds, where
// its vertices end up and which colours are baked into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "desktop/model_meshes.h"

namespace {

using desktop::GpuMaterial;
using desktop::GpuModel;
using desktop::GpuPart;
using desktop::MergedModel;

// A model of two nodes: the root (moved 10 m along x, stretched twice in
// height) draws a triangle in
// red paint and one in the "Body" paint; its child (moved 2 m up) draws a
// triangle in the same red, and one in a red with a texture.
struct TwoNodeModel {
    engine::Model model;
    GpuModel gpu;

    TwoNodeModel() {
        GpuMaterial red;
        red.base[0] = 1, red.base[1] = 0, red.base[2] = 0, red.base[3] = 1;
        GpuMaterial body;
        body.body = true;
        body.base[0] = 0.2f, body.base[1] = 0.4f, body.base[2] = 0.6f, body.base[3] = 1;
        GpuMaterial textured = red;
        textured.texture = 7;
        gpu.materials = {red, body, textured};
        gpu.meshes.resize(2);
        triangle(0, 0, 0);
        triangle(0, 1, 1);
        triangle(1, 0, 0);
        triangle(1, 2, 0);
        for (auto& mesh : gpu.meshes)
            for (GpuPart& p : mesh) {
                p.vertices = gpu.vertices.data();
                p.indices = gpu.indices.data() + p.firstIndex;
            }
        model.nodes.resize(2);
        model.nodes[0].mesh = 0;
        model.nodes[0].children = {1};
        model.nodes[0].local[12] = 10;
        model.nodes[0].local[5] = 2;
        model.nodes[1].mesh = 1;
        model.nodes[1].local[13] = 2;
        model.roots = {0};
    }

    // A unit triangle in the xz plane, `up` metres above the node's origin.
    void triangle(int mesh, int material, float up) {
        GpuPart part;
        part.firstIndex = static_cast<unsigned>(gpu.indices.size());
        part.count = 3;
        part.material = material;
        const auto base = static_cast<std::uint32_t>(gpu.vertices.size());
        for (auto [x, z] : {std::pair{0.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}})
            gpu.vertices.push_back({{x, up, z}, {0, 1, 0}, {0, 0}, {1, 1, 1, 1}});
        for (std::uint32_t k = 0; k < 3; ++k) gpu.indices.push_back(base + k);
        gpu.meshes[static_cast<std::size_t>(mesh)].push_back(part);
    }
};

// The positions a merged part draws, in index order.
std::vector<Vector3> positionsOf(const MergedModel& m, std::size_t part) {
    std::vector<Vector3> out;
    const GpuPart& p = m.parts[part];
    for (int k = 0; k < p.count; ++k) {
        const auto& v = m.vertices[m.indices[p.firstIndex + static_cast<unsigned>(k)]];
        out.push_back({v.position[0], v.position[1], v.position[2]});
    }
    return out;
}

TEST(ModelMergeTest, PartsOfOneLookAcrossNodesBecomeOneDrawPlacedByTheirNodesTransforms) {
    TwoNodeModel t;
    const MergedModel m = desktop::mergeByLook(t.model, t.gpu, -1);
    // Red (root and child), the paint, the textured red: one part per look, in the order first met.
    ASSERT_EQ(m.parts.size(), 3u);
    ASSERT_EQ(m.looks.size(), 3u);
    EXPECT_FALSE(m.looks[0].body);
    EXPECT_TRUE(m.looks[1].body);
    EXPECT_EQ(m.looks[2].texture, 7u);
    EXPECT_EQ(m.parts[0].count, 6);
    // The root's triangle moved by the root, the child's by the child and then the root.
    const std::vector<Vector3> red = positionsOf(m, 0);
    EXPECT_FLOAT_EQ(red[0].x, 10);
    EXPECT_FLOAT_EQ(red[0].y, 0);
    EXPECT_FLOAT_EQ(red[3].x, 10);
    EXPECT_FLOAT_EQ(red[3].y, 4);
    // The bounds cover both triangles.
    EXPECT_GE(m.parts[0].centre.y + m.parts[0].radius, 4);
    EXPECT_LE(m.parts[0].centre.y - m.parts[0].radius, 0);
    const std::vector<Vector3> body = positionsOf(m, 1);
    EXPECT_FLOAT_EQ(body[0].y, 2);
}

TEST(ModelMergeTest, ColoursAreBakedIntoTheVerticesExceptThePaintWhichTheObjectRecolours) {
    TwoNodeModel t;
    const MergedModel m = desktop::mergeByLook(t.model, t.gpu, -1);
    ASSERT_EQ(m.parts.size(), 3u);
    struct Case {
        std::size_t part;
        float vertexRed, vertexBlue;  // of the vertex colour
        float lookRed, lookBlue;      // of the base the part draws with
    };
    for (const Case& c : {Case{0, 1, 0, 1, 1}, Case{1, 1, 1, 0.2f, 0.6f}, Case{2, 1, 0, 1, 1}}) {
        SCOPED_TRACE(c.part);
        const auto& v = m.vertices[m.indices[m.parts[c.part].firstIndex]];
        EXPECT_FLOAT_EQ(v.color[0], c.vertexRed);
        EXPECT_FLOAT_EQ(v.color[2], c.vertexBlue);
        EXPECT_FLOAT_EQ(m.looks[c.part].base[0], c.lookRed);
        EXPECT_FLOAT_EQ(m.looks[c.part].base[2], c.lookBlue);
    }
}

TEST(ModelMergeTest, ANodeDrawsOnlyWhatHangsFromItAndLeavesItsOwnTransformToTheObject) {
    TwoNodeModel t;
    const MergedModel m = desktop::mergeByLook(t.model, t.gpu, 1);
    ASSERT_EQ(m.parts.size(), 2u);  // the child's red and textured red, nothing of the root
    EXPECT_EQ(m.parts[0].count, 3);
    const std::vector<Vector3> red = positionsOf(m, 0);
    EXPECT_FLOAT_EQ(red[0].x, 0);
    EXPECT_FLOAT_EQ(red[0].y, 0);
    EXPECT_EQ(m.looks[1].texture, 7u);
}

}  // namespace
