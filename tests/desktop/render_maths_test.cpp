// The renderer's arithmetic without GL: the quality presets, the frustum
// cull, the sun's shadow fit and its snapping, the static batches' keys,
// and the material variants that pick a program.
#include "desktop/render_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "desktop/material_variant.h"
#include "desktop/render_preset.h"

namespace desktop {
namespace {

TEST(RenderPreset, EachStoredLevelMapsToItsTier) {
    struct Case {
        int level;
        RenderPreset::Tier tier;
    };
    for (Case c : {Case{-3, RenderPreset::Low}, Case{0, RenderPreset::Low}, Case{1, RenderPreset::Low},
                   Case{2, RenderPreset::Medium}, Case{3, RenderPreset::Medium}, Case{4, RenderPreset::High},
                   Case{5, RenderPreset::High}, Case{99, RenderPreset::High}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(presetFor(c.level).tier, c.tier);
    }
}

TEST(RenderPreset, HighKeepsTheLookAndEachLowerTierCostsNoMore) {
    const RenderPreset high = presetFor(4), medium = presetFor(3), low = presetFor(1);
    // The look High is held to: 4x multisampling, four filtered shadow taps on a 2048 map.
    EXPECT_EQ(high.msaaSamples, 4);
    EXPECT_EQ(high.shadowMapSize, 2048);
    EXPECT_EQ(high.shadowTaps, 4);
    EXPECT_TRUE(high.shadowed());
    EXPECT_FLOAT_EQ(high.particleShare, 1);
    for (const auto& [lower, higher] : {std::pair{medium, high}, std::pair{low, medium}}) {
        SCOPED_TRACE(lower.tier);
        EXPECT_LE(lower.msaaSamples, higher.msaaSamples);
        EXPECT_LE(lower.shadowMapSize, higher.shadowMapSize);
        EXPECT_LE(lower.shadowDistance, higher.shadowDistance);
        EXPECT_LE(lower.drawDistance, higher.drawDistance);
        EXPECT_LE(lower.particleShare, higher.particleShare);
        EXPECT_GT(lower.particleShare, 0) << "every tier shows some smoke";
    }
    // Low draws straight into the window, unshadowed (the cars get blobs).
    EXPECT_EQ(low.msaaSamples, 0);
    EXPECT_FALSE(low.shadowed());
}

TEST(Frustum, SeesWhatIsInFrontWithinTheFarPlaneAndNotBehindOrBeside) {
    // Looking down -z from the origin (GL's eye space), 60 degrees, square, 1 to 100 m.
    const Frustum f(Mat4::perspective(60, 1, 1, 100));
    struct Case {
        Vector3 centre;
        float radius;
        bool seen;
    };
    for (Case c : {Case{{0, 0, -10}, 0.5f, true}, Case{{0, 0, 10}, 0.5f, false}, Case{{0, 0, -150}, 1, false},
                   Case{{0, 0, -150}, 60, true},  // a big thing reaching back into the view
                   Case{{40, 0, -10}, 1, false}, Case{{40, 0, -10}, 40, true}, Case{{0, -30, -10}, 1, false},
                   Case{{0, 0, -0.5f}, 0.1f, false}, Case{{0, 0, -0.5f}, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius);
        EXPECT_EQ(f.sees(c.centre, c.radius), c.seen);
    }
}

TEST(DetailReach, SmallThingsStopAtSixtyMetresBigOnesFarther) {
    EXPECT_FLOAT_EQ(detailReach(0.2f), 60);
    EXPECT_FLOAT_EQ(detailReach(1), 60);
    EXPECT_FLOAT_EQ(detailReach(4), 240);
}

Vector3 lightSpace(const ShadowFit& f, Vector3 world) { return f.lightViewProj.transformPoint(world); }

TEST(ShadowFit, CoversTheShadowedViewWhicheverWayTheCameraTurns) {
    const Vector3 sun{0.4f, -1, 0.3f};
    const float nearD = 0.3f, farD = 70, fov = 60, aspect = 16.0f / 9;
    float radius = -1;
    for (float yaw : {0.0f, 35.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(yaw);
        const Quaternion turn = Quaternion::euler({10, yaw, 0});
        const Vector3 eye{12, 3, -40};
        const ShadowFit f = fitShadow(eye, turn * Vector3::forward(), nearD, farD, fov, aspect, sun, 2048);
        if (radius < 0) radius = f.radius;
        EXPECT_FLOAT_EQ(f.radius, radius) << "the map keeps its size as the camera turns";
        EXPECT_FLOAT_EQ(f.texelWorld, 2 * f.radius / 2048);
        // The corners of the shadowed stretch of the view land inside the map.
        const float tanY = std::tan(fov * mathf::degToRad / 2), tanX = tanY * aspect;
        for (float d : {nearD, farD})
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    const Vector3 corner = eye + turn * Vector3{sx * tanX * d, sy * tanY * d, d};
                    const Vector3 c = lightSpace(f, corner);
                    EXPECT_LE(std::fabs(c.x), 1.001f);
                    EXPECT_LE(std::fabs(c.y), 1.001f);
                    EXPECT_GE(c.z, -1.001f);
                    EXPECT_LE(c.z, 1.001f);
                }
        // A caster well towards the sun, above the view, still lands in the map's depth range.
        const Vector3 above = lightSpace(f, eye + turn * Vector3{0, 0, 20} - sun.normalized() * 150);
        EXPECT_GE(above.z, -1.001f);
    }
}

TEST(ShadowFit, MovesInWholeTexelsSoEdgesDoNotCrawl) {
    const Vector3 sun{0.4f, -1, 0.3f};
    const Vector3 ahead = Vector3::forward();
    const ShadowFit a = fitShadow({0, 2, 0}, ahead, 0.3f, 70, 60, 1.5f, sun, 2048);
    for (float step : {0.001f, 0.013f, 0.27f, 3.1f}) {
        SCOPED_TRACE(step);
        const ShadowFit b = fitShadow({step, 2, step * 0.5f}, ahead, 0.3f, 70, 60, 1.5f, sun, 2048);
        // The map's centre across the light sits on the texel grid...
        for (float v : {b.centre.x, b.centre.y}) {
            const float texels = v / b.texelWorld;
            EXPECT_NEAR(texels, std::round(texels), 1e-2f);
        }
        // ...so a point fixed in the world keeps its place within a texel, moved by whole texels.
        const Vector3 p{5, 0, 20};
        const Vector3 pa = a.lightViewProj.transformPoint(p), pb = b.lightViewProj.transformPoint(p);
        for (float d : {(pb.x - pa.x) * 1024, (pb.y - pa.y) * 1024})
            EXPECT_NEAR(d, std::round(d), 2e-2f) << "clip units of 1/1024 are a texel of a 2048 map";
    }
}

TEST(StaticBatches, ShareABatchByCellAndReach) {
    struct Case {
        Vector3 a;
        float sizeA;
        Vector3 b;
        float sizeB;
        bool same;
    };
    for (Case c : {
             Case{{1, 0, 1}, 0.5f, {60, 5, 60}, 0.8f, true},      // one cell, both small props
             Case{{1, 0, 1}, 0.5f, {65, 0, 1}, 0.5f, false},      // the next cell along x
             Case{{1, 0, 1}, 0.5f, {1, 0, -1}, 0.5f, false},      // the cell below zero on z
             Case{{1, 0, 1}, 0.5f, {2, 0, 2}, 3, false},          // a prop and a house: drawn to different reaches
             Case{{1, 0, 1}, 10, {2, 0, 2}, 30, true},            // two big things, both drawn to the far end
             Case{{-1, 0, -1}, 0.5f, {-63, 0, -63}, 0.5f, true},  // negative cells are whole cells too
         }) {
        const BatchKey ka = batchKeyFor(c.a, c.sizeA), kb = batchKeyFor(c.b, c.sizeB);
        EXPECT_EQ(ka == kb, c.same) << c.a.x << "," << c.a.z << " and " << c.b.x << "," << c.b.z;
        EXPECT_EQ(packKey(ka) == packKey(kb), c.same);
    }
    // A batch is drawn as far as the farthest of its class is.
    for (float size : {0.2f, 1.5f, 3.5f, 50.0f}) EXPECT_GE(reachOfClass(reachClassOf(size)), detailReach(size)) << size;
    // Keys of neighbouring cells and classes never collide.
    std::set<std::uint64_t> keys;
    for (int x = -3; x <= 3; ++x)
        for (int z = -3; z <= 3; ++z)
            for (int r = 0; r < 4; ++r) keys.insert(packKey({x, z, r}));
    EXPECT_EQ(keys.size(), 7u * 7u * 4u);
}

TEST(MaterialVariant, ComesFromTheMaterialAndPicksOneProgramPerShaderBuild) {
    struct Case {
        const char* what;
        MaterialTraits m;
        std::uint32_t bits;
    };
    for (const Case& c : {
             Case{"asphalt", {0.9f, 0, false, false, false, 1}, variant::Rough},
             Case{"rough but metal", {0.9f, 0.5f, false, false, false, 1}, 0},
             Case{"paint", {0.3f, 0.2f, false, false, false, 1}, 0},
             Case{"at the rough finish", {kRoughFinish, 0, false, false, false, 1}, variant::Rough},
             Case{"grass texture", {1, 0, true, false, false, 1}, variant::Rough | variant::Textured},
             Case{"leaves cut out",
                  {1, 0, true, true, false, 1},
                  variant::Rough | variant::Textured | variant::AlphaMask},
             Case{"glass", {0.1f, 0, false, false, true, 1}, variant::SeeThrough},
             Case{"a ghost car's paint", {0.3f, 0, false, false, false, 0.4f}, variant::SeeThrough},
             Case{"a cut-out looked through is blended, not cut",
                  {1, 0, true, true, false, 0.5f},
                  variant::Rough | variant::Textured | variant::SeeThrough},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(variantOf(c.m), c.bits);
    }
    // See-through changes the pass, not the shader; no shadow map leaves the shadow bit out.
    EXPECT_EQ(programKey(variant::SeeThrough | variant::Rough, 0), programKey(variant::Rough, 0));
    EXPECT_EQ(programKey(variant::Rough | variant::Shadowed, 0), programKey(variant::Rough, 0));
    EXPECT_NE(programKey(variant::Rough | variant::Shadowed, 4), programKey(variant::Rough | variant::Shadowed, 1));
    EXPECT_NE(programKey(variant::Rough | variant::Shadowed, 4), programKey(variant::Rough, 4));
    // A program's build lines say what its key does.
    const std::string d = definesFor(programKey(variant::Textured | variant::AlphaMask | variant::Shadowed, 4));
    EXPECT_NE(d.find("#define SHADOW_TAPS 4\n"), std::string::npos) << d;
    EXPECT_NE(d.find("#define TEXTURED\n"), std::string::npos) << d;
    EXPECT_NE(d.find("#define ALPHA_MASK\n"), std::string::npos) << d;
    EXPECT_EQ(d.find("ROUGH\n"), std::string::npos) << d;
    EXPECT_NE(definesFor(programKey(0, 0)).find("#define SHADOW_TAPS 0\n"), std::string::npos);
}

}  // namespace
}  // namespace desktop
