// Conversions between the game's value types and Bullet's.
//
// Bullet's algebra does not care about handedness, so game coordinates map
// one to one: x right, y up, z forward, metres, seconds.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "platform/math.h"

namespace physics_impl {

inline btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(Vector3 p, Quaternion q) { return btTransform(toBt(q.normalized()), toBt(p)); }

}  // namespace physics_impl
