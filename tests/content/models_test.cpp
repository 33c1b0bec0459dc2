// The shipped models as the renderer and the level content rely on them: every file of the
// model contract is a well-formed glTF binary with its named nodes, materials, sizes and budget.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The path is built from the source directory fixed at compile time, so the tests find the models
// from any working directory.
const fs::path kModels = fs::path(THROTTLE_SOURCE_DIR) / "content" / "models";

// A parsed model: the JSON chunk as a document and the payload of the BIN chunk without its chunk
// header. Offsets in the document's buffer views count from the start of `bin`.
struct Glb {
    json doc;
    std::string bin;
};

// Copying with memcpy avoids an unaligned read. The value is taken in the machine's byte order,
// which matches the little-endian file on a little-endian host. The caller must have checked that
// four bytes exist at `at`.
uint32_t u32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// Parses a GLB container; returns an empty string or what is wrong with it.
std::string parseGlb(const std::string& data, Glb& out) {
    // 20 bytes are the 12-byte file header plus the 8-byte header of the first chunk, so the fixed
    // reads below stay inside the data.
    if (data.size() < 20) return "shorter than a GLB header";
    if (u32(data, 0) != 0x46546C67u || u32(data, 4) != 2) return "not a glTF 2.0 binary";
    if (u32(data, 8) != data.size()) return "header length differs from the file size";
    // A truncated file, or one with bytes added, is caught here before any chunk length is used.
    const uint32_t jsonLength = u32(data, 12);
    // The length is widened to size_t before the addition, so a huge value from the file cannot
    // wrap around in 32 bits and slip under the size.
    if (u32(data, 16) != 0x4E4F534Au || jsonLength % 4 || 20 + size_t{jsonLength} > data.size())
        return "bad JSON chunk";
    // The last argument turns exceptions off, so bad JSON yields a discarded value that is tested
    // next.
    out.doc = json::parse(data.substr(20, jsonLength), nullptr, false);
    if (out.doc.is_discarded()) return "JSON chunk does not parse";
    const size_t binAt = 20 + size_t{jsonLength};
    // The BIN chunk is optional. `bin` is assigned in this branch alone, so pass a fresh Glb for
    // each file.
    if (binAt < data.size()) {
        // The chunk's length and type take 8 bytes, which must exist before they are read.
        if (binAt + 8 > data.size()) return "bad BIN chunk";
        const uint32_t binLength = u32(data, binAt);
        if (u32(data, binAt + 4) != 0x004E4942u || binLength % 4 || binAt + 8 + binLength > data.size())
            return "bad BIN chunk";
        out.bin = data.substr(binAt + 8, binLength);
    }
    return "";
}

// Binary mode keeps the bytes unchanged on each platform. A file that cannot be opened gives an
// empty string, which parseGlb reports as shorter than a header.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The codes are glTF component types: 5126 is a float and 5125 an unsigned int, both four bytes,
// and 5123 is an unsigned short of two.
size_t componentSize(int type) { return type == 5126 || type == 5125 ? 4 : type == 5123 ? 2 : 1; }
// SCALAR has no branch of its own and takes the final 1.
size_t componentCount(const std::string& type) {
    return type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : type == "MAT4" ? 16 : 1;
}

// The byte range an accessor reads, or a problem when it lies outside its view or the buffer.
std::string accessorRange(const Glb& g, size_t index, size_t& start, size_t& stride, size_t& count) {
    // value() returns a new json by value. Binding it to a const reference keeps it alive to the
    // end of the function, which `a` and `v` below rely on because they point into such copies.
    const json& accessors = g.doc.value("accessors", json::array());
    if (index >= accessors.size()) return "accessor " + std::to_string(index) + " is missing";
    const json& a = accessors[index];
    const json& views = g.doc.value("bufferViews", json::array());
    const size_t viewIndex = a.value("bufferView", size_t{0});
    if (viewIndex >= views.size()) return "accessor " + std::to_string(index) + " names a missing buffer view";
    const json& v = views[viewIndex];
    const size_t viewStart = v.value("byteOffset", size_t{0});
    const size_t viewLength = v.value("byteLength", size_t{0});
    if (viewStart + viewLength > g.bin.size())
        return "buffer view " + std::to_string(viewIndex) + " runs past the buffer";
    const size_t element = componentSize(a.value("componentType", 0)) * componentCount(a.value("type", ""));
    // A view without byteStride is tightly packed, so the step from one element to the next is the
    // element's own size.
    stride = v.value("byteStride", element);
    count = a.value("count", size_t{0});
    start = viewStart + a.value("byteOffset", size_t{0});
    // The last element needs its own size, not a full stride. For the normals of the test
    // triangle, 36 + 12 * 2 + 12 = 72 is exactly the view's end, while a count of 4 gives 84 and
    // is reported. The test for a zero count comes first because count - 1 would wrap.
    if (count && start + stride * (count - 1) + element > viewStart + viewLength)
        return "accessor " + std::to_string(index) + " runs past its buffer view";
    return "";
}

// Every structural fault the renderer would trip over, one line each.
std::vector<std::string> structureProblems(const Glb& g) {
    std::vector<std::string> problems;
    const json& nodes = g.doc.value("nodes", json::array());
    const json& meshes = g.doc.value("meshes", json::array());
    const json& materials = g.doc.value("materials", json::array());
    for (const json& node : nodes) {
        if (!node.contains("name")) problems.push_back("a node without a name");
        if (node.contains("mesh") && node["mesh"].get<size_t>() >= meshes.size())
            problems.push_back("node " + node.value("name", "?") + " names a missing mesh");
        for (const json& c : node.value("children", json::array()))
            if (c.get<size_t>() >= nodes.size())
                problems.push_back("node " + node.value("name", "?") + " has a missing child");
    }
    if (!g.doc.contains("scenes") || g.doc["scenes"].empty()) problems.push_back("no scene");
    for (const json& mesh : meshes) {
        const std::string name = mesh.value("name", "?");
        for (const json& prim : mesh.value("primitives", json::array())) {
            const json& attrs = prim.value("attributes", json::object());
            if (!attrs.contains("POSITION") || !attrs.contains("NORMAL")) {
                problems.push_back("mesh " + name + " lacks POSITION or NORMAL");
                // Everything below looks up POSITION, so there is nothing more to check in this
                // primitive.
                continue;
            }
            size_t start = 0, stride = 0, vertices = 0;
            for (const auto& [key, index] : attrs.items()) {
                size_t s = 0, st = 0, count = 0;
                const std::string p = accessorRange(g, index.get<size_t>(), s, st, count);
                if (!p.empty()) problems.push_back("mesh " + name + " " + key + ": " + p);
                if (key == "POSITION") vertices = count;
            }
            // The bounds matter beyond the format's rules, because walk() measures a model from
            // them and does not read the vertices.
            const json& position = g.doc["accessors"][attrs["POSITION"].get<size_t>()];
            if (!position.contains("min") || !position.contains("max"))
                problems.push_back("mesh " + name + ": POSITION without min/max");
            // This needs a second pass. The attributes come in key order, so NORMAL is visited
            // before POSITION, and in the first loop `vertices` would still be 0 at that point.
            for (const auto& [key, index] : attrs.items())
                if (g.doc["accessors"][index.get<size_t>()].value("count", size_t{0}) != vertices)
                    problems.push_back("mesh " + name + ": " + key + " count differs from POSITION");
            // The default lies past the end of any material list shorter than that, so a primitive
            // with no material and one naming a missing material end up in the same branch.
            const size_t material = prim.value("material", size_t{99999});
            if (material >= materials.size()) {
                problems.push_back("mesh " + name + ": a primitive without a material");
            } else if (materials[material].value("pbrMetallicRoughness", json::object()).contains("baseColorTexture") &&
                       !attrs.contains("TEXCOORD_0")) {
                problems.push_back("mesh " + name + ": textured without TEXCOORD_0");
            }
            if (!prim.contains("indices")) {
                problems.push_back("mesh " + name + ": no indices");
                continue;
            }
            size_t count = 0;
            const std::string p = accessorRange(g, prim["indices"].get<size_t>(), start, stride, count);
            if (!p.empty()) {
                problems.push_back("mesh " + name + " indices: " + p);
                // Reading indices through a bad range would run outside `bin`, so the loop below
                // must not be reached.
                continue;
            }
            // The indices are read as a plain triangle list, three to a triangle, and walk()
            // divides by 3 on the same basis.
            if (count % 3) problems.push_back("mesh " + name + ": index count not a multiple of 3");
            const int type = g.doc["accessors"][prim["indices"].get<size_t>()].value("componentType", 0);
            for (size_t i = 0; i < count; ++i) {
                // Clearing the value first matters: an index of one or two bytes fills just the
                // low bytes on a little-endian host, and the rest must be zero.
                uint32_t v = 0;
                std::memcpy(&v, g.bin.data() + start + i * stride, componentSize(type));
                // With 3 vertices the valid indices are 0 to 2, so an index equal to the vertex
                // count is already out of range.
                if (v >= vertices) {
                    problems.push_back("mesh " + name + ": an index past the vertices");
                    // One report per primitive is enough; a badly built mesh could otherwise
                    // produce thousands of lines.
                    break;
                }
            }
        }
    }
    return problems;
}

using Matrix = std::array<double, 12>;  // 3 x 4, row major

// Builds the node's local transform from its rotation quaternion (x, y, z, w), scale and
// translation. A missing part takes its neutral value: the quaternion 0, 0, 0, 1 makes all the
// products zero and leaves the identity rotation.
Matrix nodeMatrix(const json& node) {
    const json q = node.value("rotation", json::array({0.0, 0.0, 0.0, 1.0}));
    const json s = node.value("scale", json::array({1.0, 1.0, 1.0}));
    const json t = node.value("translation", json::array({0.0, 0.0, 0.0}));
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    Matrix m{};
    for (int i = 0; i < 3; ++i) {
        // Scaling column j by s[j] applies the scale before the rotation, along the node's own
        // axes. The translation goes into the fourth column and is therefore applied last,
        // unscaled.
        for (int j = 0; j < 3; ++j) m[i * 4 + j] = r[i][j] * s[j].get<double>();
        m[i * 4 + 3] = t[i].get<double>();
    }
    return m;
}

// Combines two 3 x 4 transforms so that the result applies `b` first and then `a`; walk() passes
// the parent as `a`. The missing fourth row is taken as 0, 0, 0, 1.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            // That implied row shows up here: in the translation column, a's own translation is
            // added once to the rotated translation of `b`.
            double v = j == 3 ? a[i * 4 + 3] : 0.0;
            for (int k = 0; k < 3; ++k) v += a[i * 4 + k] * b[k * 4 + j];
            m[i * 4 + j] = v;
        }
    return m;
}

// Starts inside out, so the first point added sets both bounds on each axis. Until then empty() is
// true and size() gives a large negative number, so check empty() where a node may have no mesh.
struct Box {
    double lo[3] = {1e30, 1e30, 1e30};
    double hi[3] = {-1e30, -1e30, -1e30};
    bool empty() const { return lo[0] > hi[0]; }
    double size(int axis) const { return hi[axis] - lo[axis]; }
};

// The model-space box of a node's subtree (with the node's own transform), and its drawn triangles.
void walk(const Glb& g, size_t index, const Matrix& parent, Box& box, long& triangles, bool ownTransform = true) {
    const json& node = g.doc["nodes"][index];
    const Matrix m = ownTransform ? multiply(parent, nodeMatrix(node)) : parent;
    if (node.contains("mesh")) {
        for (const json& prim : g.doc["meshes"][node["mesh"].get<size_t>()]["primitives"]) {
            // The box comes from the accessor's min and max. Under a rotation it encloses the
            // rotated bounds, so it can be larger than the mesh itself.
            const json& a = g.doc["accessors"][prim["attributes"]["POSITION"].get<size_t>()];
            for (int corner = 0; corner < 8; ++corner) {
                const double p[3] = {a["min"][0].get<double>(), a["min"][1].get<double>(), a["min"][2].get<double>()};
                double c[3];
                // Bit k of the corner number picks max or min on axis k. Corner 5 is binary 101,
                // so it takes max x, min y and max z, and the numbers 0 to 7 give all eight
                // corners.
                for (int k = 0; k < 3; ++k) c[k] = (corner >> k & 1) ? a["max"][k].get<double>() : p[k];
                for (int i = 0; i < 3; ++i) {
                    const double v = m[i * 4] * c[0] + m[i * 4 + 1] * c[1] + m[i * 4 + 2] * c[2] + m[i * 4 + 3];
                    box.lo[i] = std::min(box.lo[i], v);
                    box.hi[i] = std::max(box.hi[i], v);
                }
            }
            // Counted per node that draws the mesh, so a wheel mesh shared by four nodes adds its
            // triangles four times.
            triangles += g.doc["accessors"][prim["indices"].get<size_t>()].value("count", 0L) / 3;
        }
    }
    for (const json& c : node.value("children", json::array())) walk(g, c.get<size_t>(), m, box, triangles);
}

const Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// The whole default scene: its box and drawn triangle count.
Box sceneBox(const Glb& g, long& triangles) {
    Box box;
    triangles = 0;
    // Starting from the scene's roots leaves out nodes that the scene does not reach. A file that
    // names no default scene is measured by its first.
    for (const json& r : g.doc["scenes"][g.doc.value("scene", 0)]["nodes"])
        walk(g, r.get<size_t>(), kIdentity, box, triangles);
    return box;
}

// Returns the first node with the name, or -1 if there is none, which is why the type is signed.
long nodeIndex(const Glb& g, const std::string& name) {
    const json& nodes = g.doc.value("nodes", json::array());
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].value("name", "") == name) return static_cast<long>(i);
    return -1;
}

// Being a set, the result ignores order and merges roots of the same name.
std::set<std::string> rootNames(const Glb& g) {
    std::set<std::string> names;
    for (const json& r : g.doc["scenes"][g.doc.value("scene", 0)]["nodes"])
        names.insert(g.doc["nodes"][r.get<size_t>()]["name"]);
    return names;
}

std::set<std::string> materialNames(const Glb& g) {
    std::set<std::string> names;
    for (const json& m : g.doc.value("materials", json::array())) names.insert(m.value("name", ""));
    return names;
}

// Loads a shipped model, failing the calling test with the file's name when it does not parse.
bool load(const std::string& rel, Glb& g) {
    const fs::path path = kModels / rel;
    if (!fs::exists(path)) {
        ADD_FAILURE() << rel << ": missing (python3 scripts/content/models/build_models.py writes it)";
        return false;
    }
    const std::string problem = parseGlb(readFile(path), g);
    if (!problem.empty()) {
        ADD_FAILURE() << rel << ": " << problem;
        return false;
    }
    for (const std::string& p : structureProblems(g)) ADD_FAILURE() << rel << ": " << p;
    return true;
}

// The two lists differ in folder, and the folder decides which wheel radii are accepted below.
const std::vector<std::string> kGarage = {"hatchback", "pickup", "suv",          "muscle",
                                          "sports",    "police", "enemy_pickup", "enemy_truck"};
const std::vector<std::string> kTraffic = {"sedan", "hatch", "van", "bus"};

TEST(ShippedModels, VehiclesHaveTheirNodesWheelsLightsAndMaterials) {
    std::vector<std::string> files;
    for (const auto& k : kGarage) files.push_back("vehicles/" + k + ".glb");
    for (const auto& k : kTraffic) files.push_back("traffic/" + k + ".glb");
    for (const std::string& rel : files) {
        // Adds the file name to failures that do not print it themselves.
        SCOPED_TRACE(rel);
        Glb g;
        // load() has already reported the failure, so the loop moves on and the other vehicles are
        // still checked.
        if (!load(rel, g)) continue;
        long triangles = 0;
        const Box all = sceneBox(g, triangles);
        EXPECT_GE(triangles, 1000) << rel;
        EXPECT_LE(triangles, 3000) << rel;
        EXPECT_NEAR(all.lo[1], 0.0, 0.02) << rel << ": the model does not stand on y = 0";
        const std::set<std::string> roots = rootNames(g);
        // This asks that the five names be present among the roots; further root nodes are
        // allowed.
        for (const char* name : {"Body", "Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"})
            EXPECT_TRUE(roots.count(name)) << rel << ": no root node " << name;
        const long body = nodeIndex(g, "Body");
        if (body < 0) continue;
        std::set<std::string> children;
        // Just the direct children of Body are gathered, so a mount nested deeper would be
        // reported as absent.
        for (const json& c : g.doc["nodes"][body].value("children", json::array()))
            children.insert(g.doc["nodes"][c.get<size_t>()].value("name", ""));
        for (const char* name : {"Light_Head", "Light_Brake", "Spoiler_Mount", "Decal_Mount"})
            EXPECT_TRUE(children.count(name)) << rel << ": Body has no child " << name;
        for (const char* name : {"Body", "Glass", "Tyre", "Rim", "Plate", "Light_Head", "Light_Brake"})
            EXPECT_TRUE(materialNames(g).count(name)) << rel << ": no material " << name;
        // glTF: front +Z, left +X; the head lamps ahead of the brake lamps, each wheel on its own corner
        long unused = 0;
        Box head, brake;
        // The lamp nodes are walked from the identity, so their own transforms count but that of
        // Body above them does not.
        walk(g, nodeIndex(g, "Light_Head"), kIdentity, head, unused);
        walk(g, nodeIndex(g, "Light_Brake"), kIdentity, brake, unused);
        // An empty box still has its inside-out bounds, and those would satisfy both comparisons
        // below. The ASSERT stops the test before they can.
        ASSERT_FALSE(head.empty() || brake.empty()) << rel << ": a lamp node without a mesh";
        // The rearmost point of the head lamps must be ahead of z = 0.5 and, below, the foremost
        // point of the brake lamps behind z = -0.5, so the whole lamp is tested and not just its
        // middle.
        EXPECT_GT(head.lo[2], 0.5) << rel << ": head lamps are not at the front (+Z)";
        EXPECT_LT(brake.hi[2], -0.5) << rel << ": brake lamps are not at the rear (-Z)";
        // sx and sz are the signs of each corner's position. Multiplying by them lets one
        // comparison serve all four wheels: a Wheel_FR at x = -0.8 gives 0.8 and passes, while at
        // x = 0.8 it gives -0.8 and fails.
        const struct {
            const char* name;
            double sx, sz;
        } corners[] = {{"Wheel_FL", 1, 1}, {"Wheel_FR", -1, 1}, {"Wheel_RL", 1, -1}, {"Wheel_RR", -1, -1}};
        for (const auto& c : corners) {
            const long w = nodeIndex(g, c.name);
            if (w < 0) continue;
            const json t = g.doc["nodes"][w].value("translation", json::array({0.0, 0.0, 0.0}));
            EXPECT_GT(t[0].get<double>() * c.sx, 0.3) << rel << ": " << c.name << " on the wrong side";
            EXPECT_GT(t[2].get<double>() * c.sz, 0.5) << rel << ": " << c.name << " on the wrong axle";
            Box wheel;
            // The wheel is measured without its own transform, which gives the mesh around the
            // node's origin. The centring check needs this, since the node's height would
            // otherwise shift the box.
            walk(g, w, kIdentity, wheel, unused, false);
            // the garage cars share the tyre and physics ranges; traffic (a bus) may run bigger wheels
            const double radius = wheel.size(1) / 2;
            // rfind with position 0 can match at the very start alone, so this is a prefix test.
            const bool garage = rel.rfind("vehicles/", 0) == 0;
            EXPECT_GE(radius, garage ? 0.32 : 0.28) << rel << ": " << c.name;
            EXPECT_LE(radius, garage ? 0.45 : 0.6) << rel << ": " << c.name;
            // The sum of the bounds is twice the centre's height, so the tolerance lets the mesh
            // sit up to 0.005 off the node's origin.
            EXPECT_NEAR(wheel.lo[1] + wheel.hi[1], 0.0, 0.01) << rel << ": " << c.name << " mesh is not centred";
            // For a centred wheel, a node height equal to the radius puts the lowest point at y =
            // 0. A wheel of radius 0.35 must therefore sit at a height between 0.33 and 0.37.
            EXPECT_NEAR(t[1].get<double>(), radius, 0.02) << rel << ": " << c.name << " does not touch the ground";
        }
    }
}

TEST(ShippedModels, PartsHoldFourSpoilersTyresAndDecals) {
    Glb g;
    if (!load("vehicles/parts.glb", g)) return;
    const std::set<std::string> roots = rootNames(g);
    for (int i = 0; i < 4; ++i) {
        for (const char* kind : {"Spoiler", "Tyre", "Decal"}) {
            const std::string name = kind + std::to_string(i);
            // walk() needs a valid node index, so a missing part ends the test here.
            ASSERT_TRUE(roots.count(name)) << "parts.glb: no root node " << name;
            Box b;
            long unused = 0;
            // Each part is measured in its own space, so where it is laid out in the file does not
            // affect the sizes.
            walk(g, nodeIndex(g, name), kIdentity, b, unused, false);
            if (std::string(kind) == "Spoiler") {
                EXPECT_NEAR(b.size(0), 1.6, 0.15) << name << " width";
                // The lowest point must be at the part's own origin in y, so a spoiler placed on a
                // mount neither floats above it nor sinks into it.
                EXPECT_NEAR(b.lo[1], 0.0, 0.01) << name << " does not sit on its mount";
            } else if (std::string(kind) == "Tyre") {
                // The height is the tyre's diameter and x is its axle direction, so half of one
                // gives the radius and the other the width.
                EXPECT_NEAR(b.size(1) / 2, 0.5, 0.01) << name << " radius";
                EXPECT_NEAR(b.size(0), 0.4, 0.03) << name << " width";
            } else {
                EXPECT_NEAR(b.size(0), 1.0, 0.02) << name << " width";
                EXPECT_NEAR(b.size(2), 2.0, 0.02) << name << " length";
                // A decal must be nearly flat and lie on or just above its own zero height: its
                // whole y range fits between about 0 and 0.005.
                EXPECT_GE(b.lo[1], -1e-4) << name;
                EXPECT_LE(b.hi[1], 0.0051) << name;
            }
        }
    }
}

// What one world model is held to. A zero in x, z or h switches that check off, whereas the
// triangle budget and the floor are checked for each entry.
struct WorldModel {
    const char* key;
    double x, z, h;  // the footprint and height (0: the contract gives none)
    long budget;
    double floor = 0.0;  // the lowest point: the ground, but for water and a bridge's pier
};

// Each key is both the file name and, except for the helicopter, the name of the single root node.
// The bridge shows why floor and height are separate: its lowest point is at -8, while its top is
// measured from zero and comes to 1.4.
const WorldModel kWorld[] = {
    {"building_small", 10, 8, 7, 1500},
    {"building_shop", 16, 10, 6, 1500},
    {"building_office", 14, 14, 24, 1500},
    {"building_tall", 12, 12, 42, 1500},
    {"building_warehouse", 24, 16, 9, 1500},
    {"crane", 12, 20, 30, 1000},
    {"water_tower", 6, 6, 20, 1000},
    {"radio_tower", 4, 4, 35, 1000},
    {"tree_round", 4, 4, 6, 1000},
    {"tree_pine", 3, 3, 8, 1000},
    {"bush", 1.5, 1.5, 1, 1000},
    {"street_lamp", 0, 0, 6, 1000},
    {"traffic_light", 0, 0, 5, 1000},
    {"bench", 1.8, 0.6, 0, 1000},
    {"cone", 0.4, 0.4, 0.7, 1000},
    {"crate", 1, 1, 1, 1000},
    {"drum", 0.6, 0.6, 0.9, 1000},
    {"container", 2.44, 6.1, 2.6, 1000},
    {"barrier_concrete", 4, 0.6, 0.8, 1000},
    {"fence", 4, 0.1, 2, 1000},
    {"wall", 10, 0.5, 3, 1000},
    {"kerb", 0.3, 10, 0.15, 1000},
    {"ramp", 4, 8, 1.6, 1000},
    {"road_straight", 10, 10, 0.02, 1000},
    {"road_junction", 10, 10, 0.02, 1000},
    {"pavement", 3, 10, 0.15, 1000},
    {"road_plain", 10, 10, 0.02, 1000},
    {"road_corner", 10, 10, 0.02, 1000},
    {"bridge", 12.5, 10, 1.4, 1000, -8.0},
    {"ground_grass", 100, 100, 0, 1000},
    {"ground_concrete", 100, 100, 0, 1000},
    {"ground_sand", 100, 100, 0, 1000},
    {"water", 100, 100, 0, 1000, -0.3},
    {"checkpoint_arch", 0, 0, 5.5, 1000},
    {"finish_arch", 0, 0, 5.5, 1000},
    {"helicopter", 0, 12, 0, 3000},
    {"door", 8, 0.3, 5, 1000},
    {"hangar", 20, 16, 8, 1500},
};

TEST(ShippedModels, WorldModelsHaveTheirRootNodeFootprintAndBudget) {
    for (const WorldModel& w : kWorld) {
        const std::string rel = std::string("world/") + w.key + ".glb";
        SCOPED_TRACE(rel);
        Glb g;
        if (!load(rel, g)) continue;
        const std::set<std::string> roots = rootNames(g);
        // The helicopter is the exception with three roots, its two rotors being separate from the
        // body.
        if (std::string(w.key) == "helicopter") {
            EXPECT_EQ(roots, (std::set<std::string>{"Body", "Rotor_Main", "Rotor_Tail"}));
        } else {
            // The sets must be equal, so an extra root left in the file fails as well as a missing
            // one.
            EXPECT_EQ(roots, std::set<std::string>{w.key}) << rel << ": one root node named like the file";
        }
        long triangles = 0;
        const Box b = sceneBox(g, triangles);
        EXPECT_LE(triangles, w.budget) << rel;
        EXPECT_NEAR(b.lo[1], w.floor, 0.05) << rel << ": not on the ground";
        // a footprint may be overhung a little (canopies, eaves, mirrors), never missed by much
        if (w.x > 0) {
            // The upper limit has a fixed 0.3 on top of the 20 percent, which gives small objects
            // some room. A container 2.44 wide may measure from 2.074 to 3.228, and a cone of 0.4
            // from 0.34 to 0.78.
            EXPECT_TRUE(b.size(0) >= 0.85 * w.x && b.size(0) <= 1.2 * w.x + 0.3) << rel << " X " << b.size(0);
        }
        if (w.z > 0) {
            EXPECT_TRUE(b.size(2) >= 0.85 * w.z && b.size(2) <= 1.2 * w.z + 0.3) << rel << " Z " << b.size(2);
        }
        if (w.h > 0) {
            // The top of the box is used and not its full size, so parts below the ground do not
            // count as height. For the bridge the accepted top lies between 1.26 and 1.448.
            EXPECT_TRUE(b.hi[1] >= 0.9 * w.h && b.hi[1] <= 1.02 * w.h + 0.02) << rel << " height " << b.hi[1];
        }
        // centred on its footprint: the origin lies within the middle of the box
        EXPECT_LT(std::abs(b.lo[0] + b.hi[0]), 0.2 * b.size(0) + 0.3) << rel << " is not centred in X";
    }
}

// The general height check would accept a road top anywhere from 0.018 to 0.0404. This one holds
// the four road pieces to 0.0001, so that neighbouring pieces meet without a step.
TEST(ShippedModels, RoadTopsSitAtTwoCentimetres) {
    for (const char* key : {"road_straight", "road_junction", "road_plain", "road_corner"}) {
        Glb g;
        if (!load(std::string("world/") + key + ".glb", g)) continue;
        long triangles = 0;
        EXPECT_NEAR(sceneBox(g, triangles).hi[1], 0.02, 1e-4) << key;
    }
}

// ---------------------------------------------------------------- the checker itself

std::string assemble(const json& doc, const std::string& bin) {
    // The JSON is padded with spaces to a multiple of four, because parseGlb rejects other chunk
    // lengths and trailing spaces do not change the document. `bin` gets no padding here, so the
    // caller must pass a length that already divides by four.
    std::string js = doc.dump();
    while (js.size() % 4) js += ' ';
    // Twelve bytes are reserved for the file header and filled in once the total length is known.
    // The chunks are then appended behind them.
    std::string out(12, '\0');
    auto put = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    // The total counts the 12-byte header, two chunk headers of 8 bytes each and both payloads,
    // and it must equal the final file size for parseGlb to accept it.
    const uint32_t total = static_cast<uint32_t>(12 + 8 + js.size() + 8 + bin.size());
    std::memcpy(out.data(), "glTF", 4);
    const uint32_t version = 2;
    std::memcpy(out.data() + 4, &version, 4);
    std::memcpy(out.data() + 8, &total, 4);
    put(static_cast<uint32_t>(js.size()));
    put(0x4E4F534Au);
    out += js;
    put(static_cast<uint32_t>(bin.size()));
    put(0x004E4942u);
    return out + bin;
}

// One triangle: positions, normals and three uint16 indices (padded), every reference valid.
void triangleFixture(json& doc, std::string& bin) {
    // Nine floats of positions are followed by nine of normals, 36 bytes each, which is where the
    // view offsets 0, 36 and 72 in the JSON come from.
    const float data[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Three indices take 6 bytes; the fourth value pads them to 8 and brings the buffer to 80
    // bytes, a multiple of four. The accessor's count of 3 leaves the padding unread.
    const uint16_t idx[4] = {0, 1, 2, 0};
    bin.assign(reinterpret_cast<const char*>(data), sizeof data);
    bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
    doc = json::parse(R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Tri", "mesh": 0}],
      "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0}]}],
      "materials": [{"name": "Body", "pbrMetallicRoughness": {}}],
      "buffers": [{"byteLength": 80}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 72, "byteLength": 8}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
                    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]
    })");
}

// The control for the fault cases: since the untouched fixture has no problems, whatever is
// reported after spoiling it comes from the change.
TEST(GlbChecker, AcceptsAWellFormedTriangle) {
    json doc;
    std::string bin;
    triangleFixture(doc, bin);
    Glb g;
    ASSERT_EQ(parseGlb(assemble(doc, bin), g), "");
    EXPECT_TRUE(structureProblems(g).empty());
}

TEST(GlbChecker, NamesEachFaultOfABrokenFile) {
    // Each case changes one thing in a sound model. Setting byte 74 to 9, for instance, hits the
    // low byte of the second index, since the indices start at 72 and take two bytes each, and 9
    // is past the 3 vertices.
    const struct {
        const char* fault;
        std::function<void(json&, std::string&)> spoil;
        const char* expected;
    } cases[] = {
        {"more vertices than the view holds", [](json& d, std::string&) { d["accessors"][1]["count"] = 4; },
         "runs past its buffer view"},
        {"a view past the buffer", [](json& d, std::string&) { d["bufferViews"][2]["byteLength"] = 64; },
         "runs past the buffer"},
        {"an index past the vertices", [](json&, std::string& b) { b[74] = 9; }, "an index past the vertices"},
        {"no normals", [](json& d, std::string&) { d["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL"); },
         "lacks POSITION or NORMAL"},
        {"a texture without UVs",
         [](json& d, std::string&) {
             d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
         },
         "textured without TEXCOORD_0"},
        {"an unnamed node", [](json& d, std::string&) { d["nodes"][0].erase("name"); }, "a node without a name"},
        {"no material", [](json& d, std::string&) { d["meshes"][0]["primitives"][0].erase("material"); },
         "without a material"},
    };
    for (const auto& c : cases) {
        json doc;
        std::string bin;
        // The fixture is rebuilt for every case, so one change cannot carry over into the next.
        triangleFixture(doc, bin);
        c.spoil(doc, bin);
        Glb g;
        // The container must still parse after the change, which shows that the fault is found by
        // the structure check and not by parseGlb.
        ASSERT_EQ(parseGlb(assemble(doc, bin), g), "") << c.fault;
        std::string all;
        // The messages are joined and searched because one change can raise several. Raising the
        // normals' count to 4 overruns the view and also makes the count differ from POSITION.
        for (const std::string& p : structureProblems(g)) all += p + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.fault << ": got\n" << all;
    }
}

// The three inputs fail at successive guards of parseGlb, and each is a single change to a file
// known to be good.
TEST(GlbChecker, RejectsABrokenContainer) {
    json doc;
    std::string bin;
    triangleFixture(doc, bin);
    const std::string good = assemble(doc, bin);
    Glb g;
    EXPECT_EQ(parseGlb(good.substr(0, 10), g), "shorter than a GLB header");
    // Dropping the last 4 bytes leaves the header's total as it was, so the length check reports
    // the cut before the chunks are looked at.
    EXPECT_EQ(parseGlb(good.substr(0, good.size() - 4), g), "header length differs from the file size");
    std::string wrongMagic = good;
    wrongMagic[0] = 'x';
    EXPECT_EQ(parseGlb(wrongMagic, g), "not a glTF 2.0 binary");
}

}  // namespace
