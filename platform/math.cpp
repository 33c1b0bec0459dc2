/*
 * Implements the longer vector and quaternion operations: angles, blends, look rotations and
 * conversion to and from Euler degrees. The functions are pure, so results depend on the arguments
 * alone. Much of the code deals with the edges: near-zero lengths, rounding that would push acos
 * or asin out of range, and the two quaternions q and -q that stand for one rotation.
 */
#include "platform/math.h"

#include <algorithm>

float Vector3::angle(Vector3 a, Vector3 b) {
    float d = std::sqrt(a.sqrLength() * b.sqrLength());
    if (d < 1e-15f) return 0.0f;
    // Rounding can leave the cosine just above 1, where acos would return NaN.
    float c = std::clamp(dot(a, b) / d, -1.0f, 1.0f);
    return std::acos(c) * mathf::radToDeg;
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    float h = degrees * mathf::degToRad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::euler(float pitch, float yaw, float roll) {
    // Roll first, then pitch, then yaw: q = yaw * pitch * roll.
    return angleAxis(yaw, Vector3::up()) * angleAxis(pitch, Vector3::right()) * angleAxis(roll, Vector3::forward());
}

Quaternion Quaternion::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

Quaternion Quaternion::nlerp(Quaternion a, Quaternion b, float t) {
    t = mathf::clamp01(t);
    // b and -b are the same rotation; negating b when the dot product is negative takes the
    // shorter arc.
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    t = mathf::clamp01(t);
    float c = dot(a, b);
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // Nearly equal rotations, less than about 3.6 degrees apart, would divide by a sine close to
    // zero below, so they are blended linearly.
    if (c > 0.9995f) return nlerp(a, b, t);
    float th = std::acos(c);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal, which keeps the result in 0..180. The doubling
    // is needed because a quaternion holds half the angle.
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * mathf::radToDeg;
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrLength() < 1e-10f) return identity();
    Vector3 r = Vector3::cross(up, f).normalized();
    // With up parallel to f the cross product vanishes, so another axis stands in; z serves unless
    // f is z itself.
    if (r.sqrLength() < 1e-10f)
        r = Vector3::cross(Vector3{0, 0, 1} == f ? Vector3{0, 1, 0} : Vector3{0, 0, 1}, f).normalized();
    Vector3 u = Vector3::cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component known to be large enough, which avoids
    // dividing by almost zero. For the identity tr is 3, s is 4 and w is 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must read as 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    // Inverse of yaw * pitch * roll: the pitch comes from the forward axis's height.
    float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    float pitch, yaw, roll;
    // Close to straight up or down, yaw and roll turn about the same axis and can't be told apart.
    // Yaw then takes the whole turn and roll is 0.
    if (std::fabs(sinPitch) >= 0.99999f) {
        pitch = std::copysign(90.0f, sinPitch);
        yaw = 2.0f * std::atan2(q.y, q.w) * mathf::radToDeg;
        roll = 0;
    } else {
        pitch = std::asin(sinPitch) * mathf::radToDeg;
        yaw = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * mathf::radToDeg;
        roll = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * mathf::radToDeg;
    }
    return {wrap360(pitch), wrap360(yaw), wrap360(roll)};
}
