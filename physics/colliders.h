// Collision shapes from screen data: box, sphere, capsule, plane and static
// triangle mesh. A collider on an object without a RigidBody is static; with
// one it is part of that body. `isTrigger` makes it a trigger volume that
// reports objects entering, staying in and leaving it instead of colliding.
#pragma once

#include <memory>
#include <vector>

#include "physics/bullet_world.h"
#include "platform/component.h"
#include "platform/math.h"

class btCollisionShape;

namespace physics_impl {

// Whatever a shape needs to stay alive beside it (a triangle mesh's arrays).
struct ShapeStorage {
    virtual ~ShapeStorage() = default;
};

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<ShapeStorage> storage;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    // Offset of the shape in the object's local frame.
    Vector3 center;
    // Tyre grip multiplier of the surface: 1 asphalt, about 0.7 dirt, lower for ice.
    float friction = 1.0f;
    float bounciness = 0.0f;

    // The shape at the object's world scale; `dynamic` is true for a moving body
    // (a mesh then becomes its convex hull). Null when the shape cannot be built.
    virtual BuiltShape build(Vector3 scale, bool dynamic) const = 0;
    // Infinite planes only work on static objects.
    virtual bool staticOnly() const { return false; }

    void onEnable() override;
    void onDisable() override;
    WorldMember& membership() { return member_; }

    static void declare(ClassDecl<Collider>& d);

protected:
    // Screen data or code changed the shape: the body is rebuilt before the next step.
    void shapeChanged();

private:
    WorldMember member_;
};

class BoxCollider final : public Collider {
public:
    Vector3 size{1, 1, 1};
    BuiltShape build(Vector3 scale, bool dynamic) const override;
    static void declare(ClassDecl<BoxCollider>& d);
    void check(DataProblems& out) const;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    BuiltShape build(Vector3 scale, bool dynamic) const override;
    static void declare(ClassDecl<SphereCollider>& d);
    void check(DataProblems& out) const;
};

// Axis 0 x, 1 y, 2 z; `height` includes both caps.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    BuiltShape build(Vector3 scale, bool dynamic) const override;
    static void declare(ClassDecl<CapsuleCollider>& d);
    void check(DataProblems& out) const;
};

// An infinite plane through `center` with the given normal (object space).
class PlaneCollider final : public Collider {
public:
    Vector3 normal{0, 1, 0};
    BuiltShape build(Vector3 scale, bool dynamic) const override;
    bool staticOnly() const override { return true; }
    static void declare(ClassDecl<PlaneCollider>& d);
    void check(DataProblems& out) const;
};

enum class MeshKind {
    Triangles,  // `vertices` and `indices` (three per triangle) as given
    Ramp,       // a wedge `width` wide rising from 0 to `height` over `length` along +z
    Road,       // a flat strip `width` wide through `points`, in order
};
const EnumInfo& enumInfo(MeshKind);

class MeshCollider final : public Collider {
public:
    MeshKind kind = MeshKind::Triangles;
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<Vector3> points;
    float width = 8.0f;
    float length = 10.0f;
    float height = 2.0f;

    // The triangles this collider describes, in object space before scaling.
    void triangles(std::vector<Vector3>& verts, std::vector<int>& idx) const;
    BuiltShape build(Vector3 scale, bool dynamic) const override;
    static void declare(ClassDecl<MeshCollider>& d);
    void check(DataProblems& out) const;
};

}  // namespace physics_impl
