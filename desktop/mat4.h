// Column-major 4x4 matrices for the renderer.
#pragma once

#include <cmath>

#include "platform/math.h"

namespace desktop {

// Holds sixteen floats column by column, with the element at row r and column c in m[c * 4 + r],
// the layout OpenGL reads without a transpose. The static builders start from the identity and
// overwrite only the entries they need, and operator* chains the results so that the right-hand
// matrix acts first. transformPoint is built on apply and drops w, so it suits moves, turns and
// scales, while a projected point needs apply and a division by w.
struct Mat4 {
    // The builders below rely on this default: entries they leave alone must already be those of
    // the identity.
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
    // Expects a unit quaternion and does not normalise it; another length would add scale and
    // skew. A quarter turn about y, q = (0, 0.707, 0, 0.707), gives m[0] = 0 and m[2] = -1, so +x
    // turns to -z.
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
        // The angle is the full vertical field of view, hence the half: 90 degrees gives f = 1.
        float f = 1.0f / std::tan(fovYDeg * mathf::degToRad * 0.5f);
        // The -1 in m[11] makes w the distance in front of the eye. Dividing by it maps the near
        // plane to depth -1 and the far plane to 1: with near 1 and far 3, m[10] = -2 and m[14] =
        // -3, so z = -3 gives 3 / 3 = 1. The aspect must not be zero, nor the two planes equal.
        r.m[0] = f / aspect, r.m[5] = f, r.m[10] = (farZ + nearZ) / (nearZ - farZ), r.m[11] = -1;
        r.m[14] = 2 * farZ * nearZ / (nearZ - farZ), r.m[15] = 0;
        return r;
    }
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
        Mat4 r;
        // Maps the box to -1..1 on each axis with w left at 1. The depths are distances along -z:
        // near 0 and far 10 put z = -10 at 2 - 1 = 1. Opposite bounds must differ, as their
        // differences are divisors.
        r.m[0] = 2 / (right - left), r.m[5] = 2 / (top - bottom), r.m[10] = -2 / (farZ - nearZ);
        r.m[12] = -(right + left) / (right - left), r.m[13] = -(top + bottom) / (top - bottom);
        r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }
    // Rows of a rotation that maps world directions into a frame whose -z
    // looks along `forward` (GL's right-handed eye convention).
    static Mat4 lookAlong(Vector3 forward, Vector3 up) {
        // `up` need not be perpendicular to `forward`, but must not be parallel to it, or the
        // cross product below has no direction.
        Vector3 f = forward.normalized();
        Vector3 s = Vector3::cross(f, up).normalized();
        // Already of unit length, because s and f are perpendicular unit vectors.
        Vector3 u = Vector3::cross(s, f);
        Mat4 r;
        // Each axis fills a row, which is the inverse of the rotation that has them as columns.
        // There is no translation here, so the eye's position must be taken off separately.
        r.m[0] = s.x, r.m[4] = s.y, r.m[8] = s.z;
        r.m[1] = u.x, r.m[5] = u.y, r.m[9] = u.z;
        r.m[2] = -f.x, r.m[6] = -f.y, r.m[10] = -f.z;
        return r;
    }
    Vector3 transformPoint(Vector3 p) const {
        float o[4];
        apply(p.x, p.y, p.z, o);
        return {o[0], o[1], o[2]};
    }
    // The general inverse (cofactors); the identity when the matrix is singular.
    Mat4 inverse() const {
        // inv collects the cofactors already transposed, so only the division by the determinant
        // remains.
        const float* a = m;
        float inv[16];
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // Reuses the first row of inv against the first column of the matrix instead of computing
        // the determinant afresh.
        float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        Mat4 r;
        // The limit is absolute, so very small scales count as singular too: a uniform 1e-11 has a
        // determinant of 1e-33 and yields the identity.
        if (std::fabs(det) < 1e-30f) return r;
        for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
        return r;
    }
    // The matrix that turns normals: the inverse transpose of the upper 3x3, column-major.
    void normalMatrix(float out[9]) const {
        // The letters run along the rows: a b c is the top row, although it lies in m[0], m[4] and
        // m[8].
        const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
        const float c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
        const float c10 = -(b * i - c * h), c11 = a * i - c * g, c12 = -(a * h - b * g);
        const float c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
        const float det = a * c00 + b * c01 + c * c02;
        // A flattened matrix gives all zeros here instead of infinities. Otherwise the lengths of
        // normals change and need normalising afterwards: a uniform scale of 2 has cofactors of 4
        // and a determinant of 8, so normals come out half as long.
        const float k = std::fabs(det) > 1e-20f ? 1 / det : 0;
        // The inverse transpose is the cofactor matrix over the determinant.
        out[0] = c00 * k, out[1] = c10 * k, out[2] = c20 * k;
        out[3] = c01 * k, out[4] = c11 * k, out[5] = c21 * k;
        out[6] = c02 * k, out[7] = c12 * k, out[8] = c22 * k;
    }
    // The largest length of the three axes (a bounding sphere's radius scales by it).
    float maxScale() const {
        // Column c is where the unit axis c lands, so its length is the scale along that axis;
        // translation and the sign of a mirroring are ignored.
        auto len = [&](int c) {
            return std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
        };
        return std::fmax(len(0), std::fmax(len(1), len(2)));
    }
    // Order matters: translate by 1 times scale by 2 takes x = 3 to 7, while the reverse takes it
    // to 8.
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
        // No division by w happens here. For a perspective matrix out[3] is -z, which is zero or
        // negative for points beside or behind the eye, so callers must check it before dividing.
        for (int row = 0; row < 4; ++row) out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
};

}  // namespace desktop
