/*
 * Turns collider settings into Bullet collision shapes and tells the physics world when a collider
 * is enabled, disabled or changed. The concrete types share one pattern: their fields are tied to
 * a common change notice, a check reports bad values, and the build step applies the object's
 * scale or returns an empty result when no usable shape comes out. Triangle meshes point into
 * arrays that travel beside them in the same result, so both parts must be kept for as long as the
 * shape is in use.
 */
#include "physics/colliders.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "physics/bullet_math.h"
#include "physics/bullet_world.h"

namespace physics_impl {

namespace {

// Bullet's index array holds raw pointers into `verts` and `idx`, so neither vector may grow once
// `array` exists. `array` is declared last and so destroyed first, while its data is still there.
struct MeshStorage final : ShapeStorage {
    std::vector<btScalar> verts;
    std::vector<int> idx;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

bool positive(Vector3 v) { return v.x > 0 && v.y > 0 && v.z > 0; }

// Bullet's ray tests lose precision on large convex shapes (a wheel ray can
// fall through a ground slab); triangles stay exact at any size.
constexpr float kLargeStaticBox = 20.0f;

// Copies the scaled vertices and the indices into heap storage, so the addresses given to Bullet
// stay valid when the unique_ptr moves into the result. The indices must already lie within `v`;
// they are not tested here.
BuiltShape staticMesh(const std::vector<Vector3>& v, const std::vector<int>& idx, Vector3 scale) {
    auto st = std::make_unique<MeshStorage>();
    for (Vector3 p : v) st->verts.insert(st->verts.end(), {p.x * scale.x, p.y * scale.y, p.z * scale.z});
    // Bullet is given a count of whole triangles, so one or two leftover indices are cut off: 7
    // become 6.
    st->idx.assign(idx.begin(), idx.end() - static_cast<long>(idx.size() % 3));
    st->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(st->idx.size() / 3), st->idx.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(v.size()), st->verts.data(), 3 * static_cast<int>(sizeof(btScalar)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(st->array.get(), true);
    return {std::move(shape), std::move(st)};
}
float maxOf(Vector3 s) { return std::max(s.x, std::max(s.y, s.z)); }

}  // namespace

// ------------------------------------------------------------------ Collider

Collider::~Collider() { member_.leave(*this); }
void Collider::onEnable() { member_.join(*this); }
void Collider::onDisable() { member_.leave(*this); }
void Collider::shapeChanged() { member_.changed(*this); }

// The last argument is the hook for a changed field; a new field that affects the shape or its
// body needs it too. The subclasses bring these fields in through `base<Collider>()`.
void Collider::declare(ClassDecl<Collider>& d) {
    d.field("isTrigger", &Collider::isTrigger, &Collider::shapeChanged)
        .field("center", &Collider::center, &Collider::shapeChanged)
        .field("friction", &Collider::friction, &Collider::shapeChanged)
        .field("bounciness", &Collider::bounciness, &Collider::shapeChanged);
}

// ------------------------------------------------------------------ primitives

BuiltShape BoxCollider::build(Vector3 scale, bool dynamic) const {
    Vector3 h{size.x * scale.x * 0.5f, size.y * scale.y * 0.5f, size.z * scale.z * 0.5f};
    if (!positive(h)) return {};
    // The limit applies to the half extent: a static box 40 long stays a btBoxShape, one of 41
    // (half 20.5) becomes triangles. A moving box stays a box at any size, since this mesh shape
    // is for static bodies.
    if (!dynamic && maxOf(h) > kLargeStaticBox) {
        std::vector<Vector3> v;
        // The bits of i pick the sign on each axis, so corner 5 (binary 101) is (+x, -y, +z). The
        // index table depends on this order; it lists two triangles each for the faces -z, +z, -y,
        // +y, -x and +x.
        for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
        std::vector<int> idx = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        return staticMesh(v, idx, {1, 1, 1});
    }
    return {std::make_unique<btBoxShape>(toBt(h)), nullptr};
}
void BoxCollider::check(DataProblems& out) const {
    if (!positive(size)) out.push_back({"size", "three sizes above 0"});
}
void BoxCollider::declare(ClassDecl<BoxCollider>& d) {
    d.base<Collider>().field("size", &BoxCollider::size, &BoxCollider::shapeChanged).validate(&BoxCollider::check);
}

BuiltShape SphereCollider::build(Vector3 scale, bool) const {
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
    // gives 1.5.
    float r = radius * maxOf(scale);
    if (r <= 0) return {};
    return {std::make_unique<btSphereShape>(r), nullptr};
}
void SphereCollider::check(DataProblems& out) const {
    if (radius <= 0) out.push_back({"radius", "a radius above 0"});
}
void SphereCollider::declare(ClassDecl<SphereCollider>& d) {
    d.base<Collider>()
        .field("radius", &SphereCollider::radius, &SphereCollider::shapeChanged)
        .validate(&SphereCollider::check);
}

BuiltShape CapsuleCollider::build(Vector3 scale, bool) const {
    // Length follows the scale of the capsule's own axis, thickness the larger of the other two. A
    // direction other than 0 or 2 counts as y, here and in the choice of shape below.
    float along = direction == 0 ? scale.x : direction == 2 ? scale.z : scale.y;
    float across = direction == 0   ? std::max(scale.y, scale.z)
                   : direction == 2 ? std::max(scale.x, scale.y)
                                    : std::max(scale.x, scale.z);
    float r = radius * across;
    // Full height with both caps: radius 0.5 and height 2 leave a straight part of 1, and a height
    // under twice the radius leaves 0, a sphere.
    float h = height * along;
    if (r <= 0) return {};
    // Bullet's capsule height is the straight part between the caps.
    float straight = std::max(0.0f, h - 2 * r);
    std::unique_ptr<btCollisionShape> s;
    if (direction == 0)
        s = std::make_unique<btCapsuleShapeX>(r, straight);
    else if (direction == 2)
        s = std::make_unique<btCapsuleShapeZ>(r, straight);
    else
        s = std::make_unique<btCapsuleShape>(r, straight);
    return {std::move(s), nullptr};
}
void CapsuleCollider::check(DataProblems& out) const {
    if (radius <= 0) out.push_back({"radius", "a radius above 0"});
    if (height < 0) out.push_back({"height", "a height of 0 or more"});
    if (direction < 0 || direction > 2) out.push_back({"direction", "0 (x), 1 (y) or 2 (z)"});
}
void CapsuleCollider::declare(ClassDecl<CapsuleCollider>& d) {
    d.base<Collider>()
        .field("radius", &CapsuleCollider::radius, &CapsuleCollider::shapeChanged)
        .field("height", &CapsuleCollider::height, &CapsuleCollider::shapeChanged)
        .field("direction", &CapsuleCollider::direction, &CapsuleCollider::shapeChanged)
        .validate(&CapsuleCollider::check);
}

BuiltShape PlaneCollider::build(Vector3, bool) const {
    Vector3 n = normal.normalized();
    if (n == Vector3{}) return {};
    // The plane passes through `center`; the body sits at the object's pose.
    return {std::make_unique<btStaticPlaneShape>(toBt(n), 0.0f), nullptr};
}
void PlaneCollider::check(DataProblems& out) const {
    if (normal.sqrLength() < 1e-8f) out.push_back({"normal", "a direction that is not zero"});
}
void PlaneCollider::declare(ClassDecl<PlaneCollider>& d) {
    d.base<Collider>()
        .field("normal", &PlaneCollider::normal, &PlaneCollider::shapeChanged)
        .validate(&PlaneCollider::check);
}

// ------------------------------------------------------------------ meshes

const EnumInfo& enumInfo(MeshKind) {
    static const EnumInfo e = makeEnumInfo<MeshKind>(
        "MeshKind", {{"Triangles", MeshKind::Triangles}, {"Ramp", MeshKind::Ramp}, {"Road", MeshKind::Road}});
    return e;
}

// Replaces both outputs instead of appending. Given triangles are copied untested; build checks
// the result before Bullet sees it.
void MeshCollider::triangles(std::vector<Vector3>& v, std::vector<int>& idx) const {
    v.clear();
    idx.clear();
    // Splits a face along a-c into a-b-c and a-c-d, so the corners must be passed in order around
    // its edge.
    auto quad = [&](int a, int b, int c, int d) { idx.insert(idx.end(), {a, b, c, a, c, d}); };
    float hw = width * 0.5f;
    switch (kind) {
        case MeshKind::Triangles:
            v = vertices;
            idx = indices;
            break;
        case MeshKind::Ramp:
            // Bottom front edge, top back edge, the floor under the back.
            v = {{-hw, 0, 0},           {hw, 0, 0},      {hw, height, length},
                 {-hw, height, length}, {hw, 0, length}, {-hw, 0, length}};
            quad(0, 3, 2, 1);                           // the slope
            quad(5, 4, 2, 3);                           // the back wall
            idx.insert(idx.end(), {0, 5, 3, 1, 2, 4});  // the sides
            break;
        case MeshKind::Road:
            for (std::size_t i = 0; i < points.size(); ++i) {
                // The direction at a point runs from its previous to its next neighbour, which
                // shares a bend between both segments; an end point stands in for its own missing
                // neighbour.
                Vector3 prev = points[i == 0 ? 0 : i - 1], next = points[i + 1 < points.size() ? i + 1 : i];
                Vector3 along = next - prev;
                // Without the height the side vector is level, so the road does not bank on
                // slopes.
                along.y = 0;
                Vector3 side = Vector3::cross(Vector3::up(), along.normalized()).normalized();
                v.push_back(points[i] - side * hw);
                v.push_back(points[i] + side * hw);
                if (i > 0) {
                    // Point i owns vertices 2i (the -side edge) and 2i + 1 (the +side edge). For i
                    // = 1, b is 2 and the quad 0, 2, 3, 1 joins the two pairs.
                    int b = static_cast<int>(2 * i);
                    quad(b - 2, b, b + 1, b - 1);
                }
            }
            break;
    }
}

BuiltShape MeshCollider::build(Vector3 scale, bool dynamic) const {
    DataProblems problems;
    // The check that reports data problems also gates the shape: one reported problem means no
    // shape.
    check(problems);
    if (!problems.empty()) return {};
    std::vector<Vector3> v;
    std::vector<int> idx;
    triangles(v, idx);
    if (v.size() < 3 || idx.size() < 3) return {};
    // Bullet looks vertices up by index without a bounds test, so an index outside the list must
    // stop here.
    for (int i : idx)
        if (i < 0 || i >= static_cast<int>(v.size())) return {};
    if (dynamic) {
        // A moving body cannot carry a concave mesh: it gets the mesh's hull.
        auto hull = std::make_unique<btConvexHullShape>();
        // `false` puts off the bounding box update, which then runs once after the loop. The hull
        // keeps its own copy of the points, so no storage goes with it.
        for (Vector3 p : v) hull->addPoint(btVector3(p.x * scale.x, p.y * scale.y, p.z * scale.z), false);
        hull->recalcLocalAabb();
        return {std::move(hull), nullptr};
    }
    return staticMesh(v, idx, scale);
}

void MeshCollider::check(DataProblems& out) const {
    switch (kind) {
        case MeshKind::Triangles:
            if (vertices.size() < 3) out.push_back({"vertices", "at least three vertices"});
            if (indices.empty() || indices.size() % 3 != 0) out.push_back({"indices", "three indices per triangle"});
            // Stops at the first bad index, so a broken mesh gives one message, not one per index.
            for (int i : indices)
                if (i < 0 || i >= static_cast<int>(vertices.size())) {
                    out.push_back(
                        {"indices", "indices between 0 and the number of vertices - 1, not " + std::to_string(i)});
                    break;
                }
            break;
        case MeshKind::Ramp:
            if (width <= 0 || length <= 0 || height <= 0)
                out.push_back({"width", "width, length and height above 0 for a ramp"});
            break;
        case MeshKind::Road:
            if (points.size() < 2) out.push_back({"points", "at least two points along the road"});
            if (width <= 0) out.push_back({"width", "a road width above 0"});
            break;
    }
}

void MeshCollider::declare(ClassDecl<MeshCollider>& d) {
    d.base<Collider>()
        .field("kind", &MeshCollider::kind, &MeshCollider::shapeChanged)
        .field("vertices", &MeshCollider::vertices, &MeshCollider::shapeChanged)
        .field("indices", &MeshCollider::indices, &MeshCollider::shapeChanged)
        .field("points", &MeshCollider::points, &MeshCollider::shapeChanged)
        .field("width", &MeshCollider::width, &MeshCollider::shapeChanged)
        .field("length", &MeshCollider::length, &MeshCollider::shapeChanged)
        .field("height", &MeshCollider::height, &MeshCollider::shapeChanged)
        .validate(&MeshCollider::check);
}

// These calls run during static initialization; the constants exist only to trigger them.
[[maybe_unused]] static const bool registeredCollider = registerComponent<Collider>("Collider");
[[maybe_unused]] static const bool registeredBox = registerComponent<BoxCollider>("BoxCollider");
[[maybe_unused]] static const bool registeredSphere = registerComponent<SphereCollider>("SphereCollider");
[[maybe_unused]] static const bool registeredCapsule = registerComponent<CapsuleCollider>("CapsuleCollider");
[[maybe_unused]] static const bool registeredPlane = registerComponent<PlaneCollider>("PlaneCollider");
[[maybe_unused]] static const bool registeredMesh = registerComponent<MeshCollider>("MeshCollider");

}  // namespace physics_impl
