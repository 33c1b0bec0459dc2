// Column-major 4x4 matrices for the renderer.
#pragma once

#include <cmath>

#include "platform/math.h"

namespace desktop {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translate(Vector3 t) {
        Mat4 r;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
        return r;
    }
    static Mat4 scale(Vector3 s) {
        Mat4 r;
        r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
        return r;
    }
    static Mat4 rotate(Quaternion q) {
        Mat4 r;
        float x = q.x, y = q.y, z = q.z, w = q.w;
        r.m[0] = 1 - 2 * (y * y + z * z), r.m[1] = 2 * (x * y + z * w), r.m[2] = 2 * (x * z - y * w);
        r.m[4] = 2 * (x * y - z * w), r.m[5] = 1 - 2 * (x * x + z * z), r.m[6] = 2 * (y * z + x * w);
        r.m[8] = 2 * (x * z + y * w), r.m[9] = 2 * (y * z - x * w), r.m[10] = 1 - 2 * (x * x + y * y);
        return r;
    }
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
        Mat4 r;
        float f = 1.0f / std::tan(fovYDeg * mathf::degToRad * 0.5f);
        r.m[0] = f / aspect, r.m[5] = f, r.m[10] = (farZ + nearZ) / (nearZ - farZ), r.m[11] = -1;
        r.m[14] = 2 * farZ * nearZ / (nearZ - farZ), r.m[15] = 0;
        return r;
    }
    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    // Transforms a point (w = 1) and returns x, y, z, w.
    void apply(float x, float y, float z, float out[4]) const {
        for (int row = 0; row < 4; ++row) out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
};

}  // namespace desktop
