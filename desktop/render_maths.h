// The renderer's arithmetic that needs no GL: culling, the sun's shadow
// map fit, how far a thing is drawn, and which static things share a batch.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "desktop/mat4.h"

namespace desktop {

// Frustum planes (a, b, c, d with a normal pointing inwards) of a clip matrix.
struct Frustum {
    float p[6][4];
    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 6; ++i) {
            const int axis = i / 2;
            const float sign = i % 2 ? -1.0f : 1.0f;
            float len = 0;
            for (int k = 0; k < 4; ++k) {
                p[i][k] = m.m[k * 4 + 3] + sign * m.m[k * 4 + axis];
                if (k < 3) len += p[i][k] * p[i][k];
            }
            len = std::sqrt(len);
            if (len > 0)
                for (float& v : p[i]) v /= len;
        }
    }
    // False only when the sphere lies wholly outside one plane.
    bool sees(Vector3 c, float r) const {
        for (const auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

// How far away a thing of this radius is still drawn: a few pixels across
// at the far end, where the fog has all but hidden it.
inline float detailReach(float radius) { return std::max(60.0f, 60.0f * radius); }

// The sun's shadow map for a view: a sphere round the shadowed stretch of
// the view (so the map keeps its size as the camera turns), moved in whole
// texels across the light's view (so edges do not crawl as the camera moves).
struct ShadowFit {
    Mat4 lightViewProj;  // world to the map's clip space
    Mat4 lookup;         // world to the map's texture coordinates and depth
    float radius = 0;    // metres from the centre to the map's edge
    float texelWorld = 0;
    Vector3 centre;  // in the light's view, snapped to whole texels across it
};

// `forward` is the camera's look direction; `nearD` to `farD` the shadowed
// stretch of the view; casters up to `reachToSun` metres towards the sun
// beyond the sphere still shade it.
inline ShadowFit fitShadow(Vector3 eye, Vector3 forward, float nearD, float farD, float fieldOfView, float aspect,
                           Vector3 sunTravel, int mapSize, float reachToSun = 200) {
    ShadowFit f;
    const float tanY = std::tan(fieldOfView * mathf::degToRad * 0.5f), tanX = tanY * aspect;
    const float spread = std::sqrt(tanX * tanX + tanY * tanY);
    const float rn = nearD * spread, rf = farD * spread;
    // The centre along the view that puts the near and the far corners at one distance.
    const float t = std::clamp((farD * farD - nearD * nearD + rf * rf - rn * rn) / (2 * (farD - nearD)), nearD, farD);
    f.radius = std::ceil(std::sqrt((farD - t) * (farD - t) + rf * rf) * 2) / 2;
    const Vector3 travel = sunTravel.normalized();
    const Mat4 lightRot = Mat4::lookAlong(travel, std::fabs(travel.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0});
    Vector3 c = lightRot.transformPoint(eye + forward.normalized() * t);
    f.texelWorld = 2 * f.radius / static_cast<float>(std::max(mapSize, 1));
    c.x = std::floor(c.x / f.texelWorld) * f.texelWorld;
    c.y = std::floor(c.y / f.texelWorld) * f.texelWorld;
    f.centre = c;
    const Mat4 lightProj = Mat4::ortho(c.x - f.radius, c.x + f.radius, c.y - f.radius, c.y + f.radius,
                                       -(c.z + f.radius + reachToSun), -(c.z - f.radius));
    f.lightViewProj = lightProj * lightRot;
    const Mat4 bias = Mat4::translate({0.5f, 0.5f, 0.5f}) * Mat4::scale({0.5f, 0.5f, 0.5f});
    f.lookup = bias * f.lightViewProj;
    return f;
}

// Static geometry is merged by look within square cells of the ground, so
// a batch is culled with the part of the world it lies in; and by how far
// its things are drawn, so that a merged prop still disappears at the
// distance it did on its own.
inline constexpr float kBatchCell = 64;

struct BatchKey {
    int cellX = 0, cellZ = 0;
    int reachClass = 0;  // detail reach of 60 m, 120, 240 and farther
    bool operator==(const BatchKey&) const = default;
};

inline int reachClassOf(float size) {
    const float reach = detailReach(size);
    return reach <= 60 ? 0 : reach <= 120 ? 1 : reach <= 240 ? 2 : 3;
}
// The farthest a batch of this class is drawn (the draw distance limits it too).
inline float reachOfClass(int reachClass) {
    return reachClass >= 3 ? 1e9f : 60.0f * static_cast<float>(1 << reachClass);
}

inline BatchKey batchKeyFor(Vector3 centre, float size) {
    return {static_cast<int>(std::floor(centre.x / kBatchCell)), static_cast<int>(std::floor(centre.z / kBatchCell)),
            reachClassOf(size)};
}

inline std::uint64_t packKey(const BatchKey& k) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.cellX)) << 34) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.cellZ)) << 2) ^
           static_cast<std::uint64_t>(k.reachClass);
}

}  // namespace desktop
