// Value types shared by the game's rules and every platform adapter.
//
// The world is left-handed: x right, y up, z forward. Euler angles are
// degrees, applied roll (z) first, then pitch (x), then yaw (y); a positive
// pitch turns the forward axis downwards.
#pragma once

#include <cmath>

struct Vector2 {
    float x = 0, y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 operator*(float s, Vector3 a) { return a * s; }
    friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    friend bool operator==(Vector3 a, Vector3 b) = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrLength() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vector3 normalized() const {
        float l = length();
        return l > 1e-5f ? *this / l : Vector3{};
    }
    static float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vector3 a, Vector3 b) { return (a - b).length(); }
    static Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Unsigned angle in degrees, 0..180.
    static float angle(Vector3 a, Vector3 b);
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Rotation for Euler angles in degrees (pitch about x, yaw about y, roll about z).
    static Quaternion euler(float pitch, float yaw, float roll);
    static Quaternion euler(Vector3 angles) { return euler(angles.x, angles.y, angles.z); }
    static Quaternion angleAxis(float degrees, Vector3 axis);
    // Rotation that turns forward into `forward` with `up` as the vertical hint.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Normalised linear interpolation; t is clamped to 0..1 and the shorter arc is taken.
    static Quaternion nlerp(Quaternion a, Quaternion b, float t);
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float angle(Quaternion a, Quaternion b);

    Quaternion normalized() const;
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;

    friend Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vector3 operator*(Quaternion q, Vector3 v) {
        Vector3 u{q.x, q.y, q.z};
        Vector3 t = Vector3::cross(u, v) * 2.0f;
        return v + t * q.w + Vector3::cross(u, t);
    }
    friend bool operator==(Quaternion a, Quaternion b) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    friend bool operator==(Color a, Color b) = default;
};

namespace mathf {
constexpr float degToRad = 0.017453292f;
constexpr float radToDeg = 57.29578f;
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
}  // namespace mathf
