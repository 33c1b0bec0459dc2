// The glTF reader on small files the tests write themselves: the mirror
// into the engine's left-handed frame, the hierarchy, the materials, and
// the errors a content author sees for a missing or broken file or node.
#include "engine/model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/model_cache.h"
#include "engine/render_components.h"
#include "engine/screen_reader.h"
#include "tools/headless_host.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A glTF document and its binary buffer, built a view at a time.
struct GltfBuilder {
    // The arrays in here need no setup: a missing key starts as null, and nlohmann's push_back
    // turns null into an array on the first append.
    json doc = {{"asset", {{"version", "2.0"}}}};
    std::string bin;

    // Pads the buffer to a multiple of 4 before it notes the offset, so float data starts aligned
    // even after a view of odd size: the fixture's six index bytes end at 206 and the next view
    // starts at 208. The padding belongs to no view, and the returned index is what accessors and
    // images refer to.
    int view(const void* data, std::size_t size) {
        while (bin.size() % 4) bin.push_back('\0');
        const std::size_t offset = bin.size();
        bin.append(static_cast<const char*>(data), size);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return static_cast<int>(doc["bufferViews"].size() - 1);
    }
    // `components` must match `type` (3 for VEC3), because the element count is worked out from
    // it: nine floats as VEC3 give a count of 3. 5126 is glTF's code for a 32-bit float.
    int accessor(const std::vector<float>& values, const char* type, int components) {
        int v = view(values.data(), values.size() * sizeof(float));
        doc["accessors"].push_back({{"bufferView", v},
                                    {"componentType", 5126},
                                    {"count", values.size() / static_cast<std::size_t>(components)},
                                    {"type", type}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    // `componentType` must be the glTF code for T, 5123 for uint16_t and 5121 for uint8_t. The
    // byte length comes from T and the reader's view of the data from the code, so a mismatch
    // would describe other indices than the ones stored.
    template <class T>
    int indices(const std::vector<T>& values, int componentType) {
        int v = view(values.data(), values.size() * sizeof(T));
        doc["accessors"].push_back(
            {{"bufferView", v}, {"componentType", componentType}, {"count", values.size()}, {"type", "SCALAR"}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    // Records the buffer's final size, so it comes after the last view. It replaces the whole
    // "buffers" array: a uri set earlier is lost, which is why the tests for text files call this
    // first, add the uri, and then dump `doc` themselves instead of calling glb().
    void finish() { doc["buffers"] = json::array({{{"byteLength", bin.size()}}}); }

    // Lays out the binary container: a 12-byte header, then a JSON chunk and a BIN chunk, each
    // behind 8 bytes of length and type. Both chunks must be a multiple of 4 long, the JSON filled
    // up with spaces and the binary with zeros. Because it calls finish(), changes made to `doc`
    // or `bin` just before are included.
    std::string glb() {
        finish();
        std::string j = doc.dump();
        while (j.size() % 4) j.push_back(' ');
        // A padded copy, so `bin` keeps its true size: "byteLength" in the JSON states the
        // unpadded length, and a second call gives the same file.
        std::string b = bin;
        while (b.size() % 4) b.push_back('\0');
        std::string out;
        // Copies the integer as it lies in memory; glTF wants little-endian, so this relies on a
        // little-endian host.
        auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        out += "glTF";
        u32(2);
        u32(static_cast<std::uint32_t>(12 + 8 + j.size() + 8 + b.size()));
        u32(static_cast<std::uint32_t>(j.size()));
        out += "JSON";
        out += j;
        u32(static_cast<std::uint32_t>(b.size()));
        out += "BIN";
        // The chunk type is four bytes, "BIN" and a zero. The zero is appended by itself because a
        // C string literal would end at it.
        out.push_back('\0');
        out += b;
        return out;
    }
};

// Starts with the PNG signature but holds no image, so a test can compare the bytes one by one and
// see that the reader passed them through untouched.
const std::string kImageBytes = "\x89PNG\r\n\x1a\nnot decoded by the engine";

// Two named nodes with TRS, the child carrying a mesh of two primitives
// (a triangle with normals, UVs and colours, and a quad with byte indices),
// two materials with factors, one of them textured.
GltfBuilder carFixture() {
    // The order of the calls below is part of the fixture, since tests reach in by number.
    // Accessor 0 is the triangle's positions, buffer view 4 its indices (at byte 144) and view 7
    // the image (at byte 208). The whole buffer is 241 bytes. A view inserted earlier would shift
    // the numbers that the broken-file cases patch.
    GltfBuilder g;
    const int pos = g.accessor({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    g.doc["accessors"][pos]["min"] = {0, 0, 0};
    g.doc["accessors"][pos]["max"] = {1, 1, 0};
    // The third normal is of unit length and leans along X, so the mirror's sign change shows in
    // it; the first two have no X and would look the same either way.
    const int nrm = g.accessor({0, 0, 1, 0, 0, 1, 0.6f, 0, 0.8f}, "VEC3", 3);
    const int uv = g.accessor({0, 0, 1, 0, 0, 1}, "VEC2", 2);
    const int col = g.accessor({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0.5f}, "VEC4", 4);
    const int tri = g.indices<std::uint16_t>({0, 1, 2}, 5123);
    // A flat quad in the XZ plane with positions only, which makes the reader fill in the colour
    // and work out the bounds by itself.
    const int quadPos = g.accessor({0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2}, "VEC3", 3);
    const int quadIdx = g.indices<std::uint8_t>({0, 2, 1, 0, 3, 2}, 5121);
    const int img = g.view(kImageBytes.data(), kImageBytes.size());
    g.doc["images"] = json::array({{{"bufferView", img}, {"mimeType", "image/png"}, {"name", "windows"}}});
    g.doc["samplers"] = json::array({{{"wrapS", 33071}, {"wrapT", 33648}}});
    g.doc["textures"] = json::array({{{"source", 0}, {"sampler", 0}}});
    // Glass comes first on purpose for the checks: the paint at index 1 can only be found by its
    // name, not by being the first material.
    g.doc["materials"] = json::array(
        {{{"name", "Glass"},
          {"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.2, 0.3, 0.5}}, {"baseColorTexture", {{"index", 0}}}}},
          {"alphaMode", "BLEND"}},
         {{"name", "Body"},
          {"pbrMetallicRoughness",
           {{"baseColorFactor", {0.8, 0.1, 0.05, 1}}, {"metallicFactor", 0.3}, {"roughnessFactor", 0.4}}},
          {"emissiveFactor", {1, 0.5, 0}},
          {"alphaMode", "MASK"},
          {"alphaCutoff", 0.3},
          {"doubleSided", true}}});
    g.doc["meshes"] =
        json::array({{{"name", "Hull"},
                      {"primitives",
                       {{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}, {"COLOR_0", col}}},
                         {"indices", tri},
                         {"material", 1}},
                        {{"attributes", {{"POSITION", quadPos}}}, {"indices", quadIdx}, {"material", 0}}}}}});
    // sin 45° and cos 45°, the Y and W parts of a quaternion that turns by 90 degrees; glTF stores
    // quaternions as x, y, z, w.
    const double s = std::sqrt(0.5);
    // Body and Light_Brake give their transforms as separate parts, Wheel_FL as a column-major
    // matrix whose last four numbers hold the translation, so both ways a node can state its place
    // are read.
    g.doc["nodes"] =
        json::array({{{"name", "Body"},
                      {"translation", {1, 2, 3}},
                      {"rotation", {0, s, 0, s}},  // 90 degrees about +Y
                      {"scale", {2, 2, 2}},
                      {"children", {1}}},
                     {{"name", "Light_Brake"}, {"translation", {0.5, 0, -2}}, {"mesh", 0}},
                     {{"name", "Wheel_FL"}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.8, 0.35, 1.3, 1}}}});
    // Node 1 is not listed, as it hangs below node 0; the roots are nodes 0 and 2.
    g.doc["scenes"] = json::array({{{"nodes", {0, 2}}}});
    g.doc["scene"] = 0;
    return g;
}

// Gives each test a folder of its own, named by process id and test name so that tests running at
// the same time don't share files, and a cleared model cache on both sides of the test.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("throttle-model-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "models");
        // The cache is one instance for the whole process. Without this, tests that use the same
        // relative path, such as models/car.glb, could meet each other's models.
        engine::ModelCache::instance().clear();
    }
    void TearDown() override {
        engine::ModelCache::instance().clear();
        // With an error code the removal reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Creates missing parent folders and replaces a file already there, which the refresh test
    // uses to edit a model. The stream is a temporary, so the file is flushed and closed before
    // the path is returned and can be read at once.
    std::string write(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir;
};

// Multiplies a column-major 4 x 4 matrix by a point: elements 12 to 14 are the translation, and W
// is taken as 1.
Vector3 apply(const float m[16], Vector3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}
void expectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

TEST_F(ModelTest, ABinaryFileComesOutMirroredIntoTheEngineFrameWithItsHierarchyAndMaterials) {
    std::string error;
    auto model = engine::readModel(write("car.glb", carFixture().glb()), error);
    ASSERT_TRUE(model) << error;

    // Hierarchy: named nodes, the default scene's roots, parent links.
    const int body = model->findNode("Body"), brake = model->findNode("Light_Brake"),
              wheel = model->findNode("Wheel_FL");
    // These three stop the test on failure, because the numbers index `nodes` below and -1 would
    // read before the start.
    ASSERT_GE(body, 0);
    ASSERT_GE(brake, 0);
    ASSERT_GE(wheel, 0);
    EXPECT_EQ(model->findNode("Spoiler_Mount"), -1);
    // Roots keep the order of the scene's own list.
    EXPECT_EQ(model->roots, (std::vector<int>{body, wheel}));
    EXPECT_EQ(model->nodes[brake].parent, body);
    EXPECT_EQ(model->nodes[body].children, std::vector<int>{brake});
    EXPECT_EQ(model->nodes[brake].mesh, 0);

    // Transforms: the mirror of what the file's matrix does to the mirror of a point.
    // Body turns +X (glTF) to -Z, doubles it and moves it by (1, 2, 3): in the engine
    // the point (-1, 0, 0) lands at (-1, 2, 3 - 2).
    expectNear(apply(model->nodes[body].local, {-1, 0, 0}), {-1, 2, 1}, "Body's TRS");
    // `local` is relative to the parent, so Body's turn and doubling don't show here: only the
    // node's own (0.5, 0, -2) with X negated.
    expectNear(apply(model->nodes[brake].local, {0, 0, 0}), {-0.5f, 0, -2}, "Light_Brake's translation");
    // The front-left wheel sits at +X in glTF, on the left (-X) in the engine.
    expectNear(apply(model->nodes[wheel].local, {0, 0, 0}), {-0.8f, 0.35f, 1.3f}, "Wheel_FL's matrix");

    // Geometry: X mirrored, normals too, and the winding turned so that a
    // triangle's right-hand normal still agrees with its vertex normals.
    ASSERT_EQ(model->meshes.size(), 1u);
    const auto& prims = model->meshes[0].primitives;
    ASSERT_EQ(prims.size(), 2u);
    const engine::ModelPrimitive& t = prims[0];
    ASSERT_EQ(t.vertices.size(), 3u);
    ASSERT_EQ(t.indices.size(), 3u);
    // Vertices keep their places in the list and only X changes sign: the file's second corner (1,
    // 0, 0) is still number 1, now at -1.
    EXPECT_FLOAT_EQ(t.vertices[1].position[0], -1);
    EXPECT_FLOAT_EQ(t.vertices[2].normal[0], -0.6f);
    EXPECT_FLOAT_EQ(t.vertices[2].normal[2], 0.8f);
    // Texture coordinates are not mirrored along with the positions; u stays 1.
    EXPECT_FLOAT_EQ(t.vertices[1].uv[0], 1);
    EXPECT_FLOAT_EQ(t.vertices[2].color[3], 0.5f);
    EXPECT_FLOAT_EQ(t.vertices[0].color[0], 1);
    // Mirroring alone would turn each face around. The triangle's corners become (0,0,0), (-1,0,0)
    // and (0,1,0), and in the file's order 0, 1, 2 their cross product is (0, 0, -1). Swapping the
    // last two indices brings it back to +Z, which is what the loop checks for each triangle.
    for (const engine::ModelPrimitive& p : prims)
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            // Finds corner k of the current triangle through the index list, so the check sees the
            // order that is really drawn.
            auto at = [&](int k) {
                const float* q = p.vertices[p.indices[i + k]].position;
                return Vector3{q[0], q[1], q[2]};
            };
            Vector3 n = Vector3::cross(at(1) - at(0), at(2) - at(0));
            // The triangle faces +Z; the quad (glTF counter-clockwise seen from above) faces +Y.
            EXPECT_GT(&p == &prims[0] ? n.z : n.y, 0)
                << "triangle " << i / 3 << " of primitive " << (&p - prims.data());
        }
    EXPECT_EQ(prims[1].indices.size(), 6u);
    // The mirror swaps the ends of the X range: 0 to 2 in the file becomes -2 to 0, so the old
    // maximum now gives the minimum. The quad's accessor declares no min or max, so the bounds
    // have to come from the vertices.
    expectNear(prims[1].boundsMin, {-2, 0, 0}, "quad bounds min");
    expectNear(prims[1].boundsMax, {0, 0, 2}, "quad bounds max");
    EXPECT_FLOAT_EQ(prims[1].vertices[0].color[0], 1) << "white without COLOR_0";

    // Materials: factors as stored, the paint found by name, the texture kept encoded.
    ASSERT_EQ(model->materials.size(), 2u);
    EXPECT_EQ(model->bodyMaterial(), 1);
    const engine::ModelMaterial& paint = model->materials[1];
    EXPECT_FLOAT_EQ(paint.baseColor[0], 0.8f);
    EXPECT_FLOAT_EQ(paint.metallic, 0.3f);
    EXPECT_FLOAT_EQ(paint.roughness, 0.4f);
    EXPECT_FLOAT_EQ(paint.emissive[1], 0.5f);
    EXPECT_TRUE(paint.doubleSided);
    EXPECT_TRUE(paint.mask);
    EXPECT_FALSE(paint.blend);
    EXPECT_FLOAT_EQ(paint.alphaCutoff, 0.3f);
    // -1 stands for a material without a base colour texture; any other value is an index into the
    // model's images.
    EXPECT_EQ(paint.baseColorImage, -1);
    const engine::ModelMaterial& glass = model->materials[0];
    EXPECT_TRUE(glass.blend);
    EXPECT_FALSE(glass.mask);
    EXPECT_EQ(glass.wrapS, 33071) << "the sampler clamps along u";
    EXPECT_EQ(glass.wrapT, 33648) << "and mirrors along v";
    ASSERT_EQ(glass.baseColorImage, 0);
    ASSERT_EQ(model->images.size(), 1u);
    EXPECT_EQ(model->images[0].mimeType, "image/png");
    EXPECT_EQ(std::string(model->images[0].encoded.begin(), model->images[0].encoded.end()), kImageBytes);
    // One triangle and the two halves of the quad.
    EXPECT_EQ(model->triangleCount(), 3);
}

// Encodes the fixture's buffer as base64 into a data URI and checks that the reader ends up with
// the same model whichever container it came in.
TEST_F(ModelTest, ATextFileWithAnEmbeddedBufferReadsTheSameAsTheBinaryOne) {
    GltfBuilder g = carFixture();
    g.finish();
    static const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (std::size_t i = 0; i < g.bin.size(); i += 3) {
        // Three bytes are packed into 24 bits and cut into four groups of 6. The cast to unsigned
        // char matters where char is signed: a byte such as 0x89 from the PNG signature would
        // otherwise be negative and spill ones over the higher bits.
        std::uint32_t n = static_cast<unsigned char>(g.bin[i]) << 16;
        if (i + 1 < g.bin.size()) n |= static_cast<unsigned char>(g.bin[i + 1]) << 8;
        if (i + 2 < g.bin.size()) n |= static_cast<unsigned char>(g.bin[i + 2]);
        b64 += kB64[(n >> 18) & 63];
        b64 += kB64[(n >> 12) & 63];
        // Missing input bytes are written as '='. The fixture's 241 bytes make 80 full groups and
        // one single byte, so the text is 324 characters long and ends in "==".
        b64 += i + 1 < g.bin.size() ? kB64[(n >> 6) & 63] : '=';
        b64 += i + 2 < g.bin.size() ? kB64[n & 63] : '=';
    }
    // Set after finish() and dumped directly, because glb() would build "buffers" anew and drop
    // the uri.
    g.doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + b64;
    std::string error;
    auto text = engine::readModel(write("car.gltf", g.doc.dump()), error);
    ASSERT_TRUE(text) << error;
    auto binary = engine::readModel(write("car.glb", carFixture().glb()), error);
    ASSERT_TRUE(binary) << error;
    ASSERT_EQ(text->nodes.size(), binary->nodes.size());
    EXPECT_EQ(text->triangleCount(), binary->triangleCount());
    // Compared bit for bit, with no tolerance: both files carry the same numbers and should go
    // through the same arithmetic.
    EXPECT_EQ(std::memcmp(text->nodes[0].local, binary->nodes[0].local, sizeof text->nodes[0].local), 0);
    EXPECT_EQ(text->meshes[0].primitives[0].indices, binary->meshes[0].primitives[0].indices);
}

TEST_F(ModelTest, BrokenFilesAreRefusedWithAReason) {
    // `bytes` is a function, so each case builds and damages a fixture of its own only when its
    // turn comes; `says` is a part of the message, not all of it.
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not glTF at all", [] { return std::string("hello, I am a text file"); }, "not a readable glTF 2.0 file"},
        {"a binary file cut short", [] { return carFixture().glb().substr(0, 60); }, "not a readable glTF 2.0 file"},
        {"an accessor past its buffer",
         [] {
             GltfBuilder g = carFixture();
             // A thousand VEC3 floats need 12000 bytes where the view has 36.
             g.doc["accessors"][0]["count"] = 1000;
             return g.glb();
         },
         "reaches past the end of its buffer"},
        {"an index past the vertices",
         [] {
             GltfBuilder g = carFixture();
             // View 4 holds the triangle's 16-bit indices. Changing its first byte, the low one,
             // makes the first index 9 in a primitive of three vertices.
             g.bin[g.doc["bufferViews"][4]["byteOffset"].get<std::size_t>()] = 9;
             return g.glb();
         },
         "an index points past the vertices"},
        {"a node that is its own ancestor",
         [] {
             GltfBuilder g = carFixture();
             // Node 0 already has node 1 as its child, so this closes the loop 0, 1, 0.
             g.doc["nodes"][1]["children"] = {0};
             return g.glb();
         },
         "not a tree"},
        {"a .gltf naming a buffer outside its folder",
         [] {
             GltfBuilder g = carFixture();
             g.finish();
             g.doc["buffers"][0]["uri"] = "../../outside.bin";
             return g.doc.dump();
         },
         "outside the model's folder"},
    };
    // The escaping uri really leads here from models/deep, and the file is larger than the 241
    // bytes needed. The case can therefore fail only by the folder rule, not because the buffer is
    // missing or short.
    write("outside.bin", std::string(4096, '\0'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // All cases go into a file ending in .gltf, even the binary ones; the messages expected
        // about accessors and indices show that the reader tells the two forms apart by content,
        // not by extension.
        EXPECT_FALSE(engine::readModel(write("models/deep/broken.gltf", c.bytes()), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    std::string error;
    EXPECT_FALSE(engine::readModel((dir / "models/none.glb").string(), error));
    // The full text, since callers put it behind the name of the file they asked for.
    EXPECT_EQ(error, "no such file");
}

// The caps of the model reader for one test, put back after it.
struct LimitsForTest {
    // Copied when the object is created, so it must be declared before the test changes a cap. The
    // destructor also runs when an ASSERT leaves the test early, which keeps a lowered cap from
    // reaching the next test.
    engine::ModelLimits saved = engine::modelLimits();
    ~LimitsForTest() { engine::modelLimits() = saved; }
};

// The header of a PNG declaring its size, and nothing a decoder could use:
// the reader must judge it by the header alone.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    // The lengths given here and for the five bytes below keep the string from being measured up
    // to a zero byte; those five contain zeros.
    std::string out("\x89PNG\r\n\x1a\n", 8);
    // PNG numbers are big-endian: 4096 is written as 00 00 10 00.
    auto be = [&out](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    // The length of the IHDR data: 4 bytes of width, 4 of height and the 5 below, which state 8
    // bits per channel, RGBA and the default methods.
    be(13);
    out += "IHDR";
    be(w);
    be(h);
    out += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);  // the CRC, which nothing here checks
    be(0);
    out += "IEND";
    be(0);
    return out;
}

// A file that would crash the reader, read past a buffer, or cost far more
// memory or time than the game can give a model is refused with one line
// naming the problem, before tinygltf or a decoder is handed it.
TEST_F(ModelTest, HostileFilesAreRefusedBeforeTheyCostMemoryOrReadPastTheirBytes) {
    LimitsForTest restore;
    struct Case {
        const char* what;
        std::function<std::string()> file;  // writes the file, gives its path
        const char* says;
        // Does nothing unless a case lowers a cap, so the loop can call it without asking.
        std::function<void()> limits = [] {};
    };
    auto glbOf = [](GltfBuilder g) { return g.glb(); };
    const std::vector<Case> cases = {
        {"an image's buffer view a gigabyte past its buffer",
         [&] {
             GltfBuilder g = carFixture();
             // The image's view, unlike an accessor's, is reached only through the image, so its
             // range needs a check of its own.
             g.doc["bufferViews"][g.doc["images"][0]["bufferView"].get<int>()]["byteOffset"] = 1u << 30;
             return write("models/far.glb", glbOf(g));
         },
         "reaches past the end of buffer 0"},
        {"an image's buffer view 4 KiB past its buffer",
         [&] {
             GltfBuilder g = carFixture();
             // The view starts at byte 208 of a 241-byte buffer. This one ends only a little too
             // far, where a stray read might go unnoticed instead of crashing.
             g.doc["bufferViews"][g.doc["images"][0]["bufferView"].get<int>()]["byteLength"] = 4096;
             return write("models/near.glb", glbOf(g));
         },
         "reaches past the end of buffer 0"},
        {"an image naming a buffer view that does not exist",
         [&] {
             GltfBuilder g = carFixture();
             g.doc["images"][0]["bufferView"] = 99;
             return write("models/noview.glb", glbOf(g));
         },
         "image 0 names buffer view 99, which does not exist"},
        {"an accessor count of 2^62+1, which wraps a size computed without care",
         [&] {
             GltfBuilder g = carFixture();
             // At 12 bytes an element the size is 3 * 2^64 + 12, which wraps to 12 in 64 bits and
             // would seem to fit the 36-byte view. The check has to work without that
             // multiplication overflowing.
             g.doc["accessors"][0]["count"] = (std::uint64_t{1} << 62) + 1;
             return write("models/wrap.glb", glbOf(g));
         },
         "accessor 0 (4611686018427387905 elements) reaches past the end of its buffer view"},
        {"extras nested 20 000 deep",
         [&] {
             GltfBuilder g = carFixture();
             g.finish();
             std::string text = g.doc.dump();
             // Inserted as text just before the closing brace of the document, so no JSON value
             // 20000 levels deep has to be built here.
             text.insert(text.size() - 1, ",\"extras\":" + std::string(20000, '[') + std::string(20000, ']'));
             return write("models/deep.gltf", text);
         },
         "its JSON nests values more than 64 deep"},
        {"a chain of 200 000 nodes",
         [&] {
             GltfBuilder g = carFixture();
             json nodes = json::array();
             // Each node has the next as its only child and the last is an empty object, so the
             // depth of the tree equals the number of nodes.
             for (int i = 0; i < 200000; ++i)
                 nodes.push_back(i + 1 < 200000 ? json{{"children", {i + 1}}} : json::object());
             g.doc["nodes"] = nodes;
             g.doc["scenes"] = json::array({{{"nodes", {0}}}});
             return write("models/chain.glb", glbOf(g));
         },
         "it has 200000 nodes, more than the 10000 a model may have"},
        {"400 primitives sharing one accessor (the vertex cap lowered to 100 000)",
         [&] {
             GltfBuilder g;
             const int pos = g.accessor(std::vector<float>(3 * 1000, 0.5f), "VEC3", 3);
             json prims = json::array();
             // The file stores 1000 positions once, in 12000 bytes, but 400 primitives each count
             // them again: 400 x 1000 = 400000 vertices. The cap must look at what the model would
             // take in memory, not at the file's size.
             for (int i = 0; i < 400; ++i) prims.push_back({{"attributes", {{"POSITION", pos}}}});
             g.doc["meshes"] = json::array({{{"primitives", prims}}});
             g.doc["nodes"] = json::array({{{"mesh", 0}}});
             return write("models/shared.glb", g.glb());
         },
         "its primitives hold 400000 vertices, more than the 100000 a model may have",
         [] { engine::modelLimits().vertices = 100000; }},
        {"24 embedded 4096 x 4096 PNGs",
         [&] {
             // Each image is exactly at the limit of 4096 a side and takes 4096 x 4096 x 4 bytes,
             // 64 MiB, so four would just fit and the fifth goes over. Only the sum can refuse
             // this file, and it counts images that no texture uses: the fixture's texture names
             // only image 0.
             GltfBuilder g = carFixture();
             const std::string png = pngHeader(4096, 4096);
             g.doc["images"] = json::array();
             for (int i = 0; i < 24; ++i)
                 g.doc["images"].push_back({{"bufferView", g.view(png.data(), png.size())}, {"mimeType", "image/png"}});
             return write("models/textures.glb", g.glb());
         },
         "its images take more than the 256 MiB of texture memory a model may have"},
        {"a PNG declaring 100 000 x 100 000",
         [&] {
             GltfBuilder g = carFixture();
             const std::string png = pngHeader(100000, 100000);
             g.doc["images"][0]["bufferView"] = g.view(png.data(), png.size());
             return write("models/huge_image.glb", g.glb());
         },
         "image 0 declares 100000 x 100000 pixels, more than the 4096 a side an image may have"},
        {"a 2 GB file (sparse, so it costs the test nothing)",
         [&] {
             const std::string file = write("models/huge.glb", carFixture().glb());
             // The 64-bit type is needed for the shift, as 2 << 30 doesn't fit in an int.
             fs::resize_file(file, std::uintmax_t{2} << 30);
             return file;
         },
         "the file is 2147483648 bytes, more than the 64 MiB a model may be"},
        {"a .gltf whose external buffer is over the file cap (lowered to 1 MiB)",
         [&] {
             GltfBuilder g = carFixture();
             g.finish();
             const std::string bin = write("models/big.bin", g.bin);
             // The buffer lies beside the model and its size agrees with the declared
             // "byteLength", so neither the folder rule nor a short buffer can be the reason for
             // the refusal. The .gltf itself stays far below the lowered cap.
             fs::resize_file(bin, 2u << 20);
             g.doc["buffers"][0] = {{"uri", "big.bin"}, {"byteLength", 2u << 20}};
             return write("models/external.gltf", g.doc.dump());
         },
         "buffer 0 is larger than the 1 MiB a file may be", [] { engine::modelLimits().fileBytes = 1u << 20; }},
        {"a chunk length past the end of the file",
         [&] {
             std::string out = carFixture().glb();
             const std::uint32_t huge = 0xfffffff0u;
             // Byte 12, right after the file header, is the JSON chunk's length. Added to the 20
             // bytes before the chunk's data in 32 bits, 0xfffffff0 wraps to 4 and would look as
             // if it fitted.
             std::memcpy(out.data() + 12, &huge, 4);
             return write("models/chunk.glb", out);
         },
         "not a readable glTF 2.0 file: its first chunk is not JSON that fits in the file"},
        {"a negative offset",
         [&] {
             GltfBuilder g = carFixture();
             g.doc["bufferViews"][0]["byteOffset"] = -12;
             return write("models/negative.glb", glbOf(g));
         },
         "buffer view 0: \"byteOffset\" is not a whole number of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the original caps; otherwise the 100000 vertices set by one would
        // still hold for the cases after it. The case's own cap is then in place before the file
        // is read.
        engine::modelLimits() = restore.saved;
        c.limits();
        const std::string file = c.file();
        std::string error;
        EXPECT_FALSE(engine::readModel(file, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// What the caps leave: ordinary files of every shape still load, a long
// chain of nodes is checked in one step a node, and primitives made of the
// same accessors are decoded once and come out alike.
TEST_F(ModelTest, FilesWithinTheCapsStillLoad) {
    {
        // Exactly as many nodes as a model may have, so the cap itself is still allowed.
        GltfBuilder g = carFixture();
        json nodes = json::array();
        for (int i = 0; i < 10000; ++i) nodes.push_back(i + 1 < 10000 ? json{{"children", {i + 1}}} : json::object());
        g.doc["nodes"] = nodes;
        g.doc["scenes"] = json::array({{{"nodes", {0}}}});
        std::string error;
        auto m = engine::readModel(write("models/chain.glb", g.glb()), error);
        ASSERT_TRUE(m) << error;
        EXPECT_EQ(m->nodes.size(), 10000u);
        EXPECT_EQ(m->nodes[9999].parent, 9998);
        EXPECT_EQ(m->roots, std::vector<int>{0});
    }
    {
        GltfBuilder g;
        const int pos = g.accessor({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
        json prims = json::array();
        for (int i = 0; i < 4; ++i) prims.push_back({{"attributes", {{"POSITION", pos}}}});
        g.doc["meshes"] = json::array({{{"primitives", prims}}, {{"primitives", prims}}});
        g.doc["nodes"] = json::array({{{"mesh", 0}}, {{"mesh", 1}}});
        std::string error;
        auto m = engine::readModel(write("models/shared.glb", g.glb()), error);
        ASSERT_TRUE(m) << error;
        ASSERT_EQ(m->meshes.size(), 2u);
        for (const engine::ModelMesh& mesh : m->meshes) {
            ASSERT_EQ(mesh.primitives.size(), 4u);
            for (const engine::ModelPrimitive& p : mesh.primitives) {
                ASSERT_EQ(p.vertices.size(), 3u);
                // The eight primitives share one accessor. Mirroring shared vertices again for
                // each use would bring X back to 1 on every second one.
                EXPECT_EQ(p.vertices[1].position[0], -1.0f) << "mirrored like the first";
                // The primitives have no index list. The reader makes up 0, 1, 2 and then turns
                // the winding as for any other triangle.
                EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 2, 1}));
            }
        }
    }
    {
        GltfBuilder g = carFixture();
        const std::string png = pngHeader(64, 32);
        g.doc["images"][0]["bufferView"] = g.view(png.data(), png.size());
        std::string error;
        auto m = engine::readModel(write("models/textured.glb", g.glb()), error);
        ASSERT_TRUE(m) << error;
        // The size comes from the header written by pngHeader, as there are no pixels to decode,
        // and the memory is counted as 4 bytes a pixel: 8192 for 64 x 32.
        EXPECT_EQ(m->images[0].width, 64);
        EXPECT_EQ(m->images[0].height, 32);
        EXPECT_EQ(m->textureBytes(), 64u * 32u * 4u);
    }
}

// A model path in screen data names a file inside the content folder and
// nothing else: not an absolute path, not one climbing out with "..", and
// not a link inside the folder that leads out of it. Nothing outside is read.
TEST_F(ModelTest, ModelPathsResolveInsideTheContentFolderOnly) {
    // Placed beside the test's folder, not in it, under a name derived from it so that it stays
    // unique.
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside.glb");
    std::ofstream(outside, std::ios::binary) << carFixture().glb();
    fs::create_directories(dir / "content/models");
    fs::create_symlink(outside, dir / "content/models/link.glb");
    write("content/models/car.glb", carFixture().glb());
    engine::ModelCache& cache = engine::ModelCache::instance();
    cache.addContentDir((dir / "content").string());
    struct Case {
        std::string path;
        const char* says;  // empty: it loads
    };
    // The absolute paths and those climbing out are turned away by how they are written. The link
    // has an ordinary path and is caught only by looking at where it leads. A "." in the path
    // changes nothing and still loads.
    for (const Case& c :
         {Case{"/etc/passwd", "expected a path inside the content folder"},
          Case{outside.string(), "expected a path inside the content folder"},
          Case{"../" + outside.filename().string(), "expected a path inside the content folder"},
          Case{"models/../../" + outside.filename().string(), "expected a path inside the content folder"},
          Case{"models/link.glb", "the file is a link leading out of the content folder"}, Case{"models/car.glb", ""},
          Case{"models/./car.glb", ""}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto m = cache.get(c.path, error);
        EXPECT_EQ(m != nullptr, !*c.says) << error;
        // An empty `says` is found in any string, so for the paths that load the check above is
        // the one that counts.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // "root:" would be a piece of /etc/passwd; an error that quoted the file's contents would
        // show it.
        EXPECT_EQ(error.find("root:"), std::string::npos) << "nothing of the file shows";
    }
    // TearDown removes only the test's own folder, so this file has to be removed here.
    fs::remove(outside);
}

// A bad model in a screen: the screen still loads, the object draws the
// placeholder, and one error line names the screen, the object, the file and
// the problem; models past the screen's texture memory are refused the same way.
TEST_F(ModelTest, ABadModelInAScreenIsOneLineNamingScreenObjectFileAndProblem) {
    LimitsForTest restore;
    // Room for one of the two good models: 1024 x 512 x 4 bytes is 2 MiB, and the second would
    // bring the screen to 4 MiB.
    engine::modelLimits().textureBytes = 3u << 20;  // each model below takes 2 MiB
    GltfBuilder bad = carFixture();
    bad.doc["accessors"][0]["count"] = (std::uint64_t{1} << 62) + 1;
    write("models/bad.glb", bad.glb());
    for (const char* name : {"models/a.glb", "models/b.glb"}) {
        GltfBuilder g = carFixture();
        const std::string png = pngHeader(1024, 512);
        g.doc["images"][0]["bufferView"] = g.view(png.data(), png.size());
        write(name, g.glb());
    }
    write("Yard.json", R"({ "screen": "Yard", "objects": [
        { "name": "Props", "children": [
          { "name": "Tower", "components": [ { "type": "ModelRenderer", "model": "models/bad.glb" } ] },
          { "name": "A", "components": [ { "type": "ModelRenderer", "model": "models/a.glb" } ] },
          { "name": "A2", "components": [ { "type": "ModelRenderer", "model": "models/a.glb" } ] },
          { "name": "B", "components": [ { "type": "ModelRenderer", "model": "models/b.glb" } ] } ] } ] })");
    tools::HostOptions o;
    o.contentDirs = {dir.string()};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(o);
    ASSERT_TRUE(host.launch("Yard"));
    // A frame is run before the log is read, so errors from the first drawing would be counted
    // too.
    host.frame();
    std::vector<std::string> errors;
    for (const auto& l : host.log().lines())
        if (l.level == services_impl::Log::Level::Error) errors.push_back(l.text);
    // Two lines for four renderers, in the order of the objects in the screen. The count must hold
    // before the two are indexed below.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    const std::string screen = (dir / "Yard.json").string();
    EXPECT_EQ(errors[0], screen +
                             ": Props/Tower: ModelRenderer.model: \"models/bad.glb\": accessor 0 "
                             "(4611686018427387905 elements) reaches past the end of its buffer view 0");
    EXPECT_EQ(errors[1], screen +
                             ": Props/B: ModelRenderer.model: \"models/b.glb\": its textures would take the "
                             "screen past the 3 MiB of texture memory a screen may use");
    auto loaded = [&](const char* path) {
        return host.runtime().world().find(path)->getComponent<engine::ModelRenderer>()->loaded() != nullptr;
    };
    EXPECT_FALSE(loaded("Props/Tower")) << "the placeholder";
    EXPECT_TRUE(loaded("Props/A"));
    EXPECT_TRUE(loaded("Props/A2")) << "a model drawn twice is counted once";
    EXPECT_FALSE(loaded("Props/B"));
    // The content check finds the same two problems without running the game. It relies on the
    // lowered cap, which stays in force until the test ends.
    EXPECT_EQ(engine::checkContent(dir.string()).size(), 2u);
}

TEST_F(ModelTest, TheCacheReadsEachFileOnceAndARendererSaysWhatIsMissing) {
    write("models/car.glb", carFixture().glb());
    engine::ModelCache& cache = engine::ModelCache::instance();
    cache.addContentDir(dir.string());
    std::string error;
    auto first = cache.get("models/car.glb", error);
    ASSERT_TRUE(first) << error;
    // With the file gone, the second request can be answered only from memory.
    fs::remove(dir / "models/car.glb");
    EXPECT_EQ(cache.get("models/car.glb", error), first) << "read once, shared after";

    struct Case {
        const char* model;
        const char* node;
        const char* problem;  // empty: it loads
    };
    // Put back for the cases below, two of which expect the model to load.
    write("models/car.glb", carFixture().glb());
    for (const Case& c : {Case{"models/car.glb", "", ""}, Case{"models/car.glb", "Wheel_FL", ""},
                          Case{"models/car.glb", "Spoiler_Mount",
                               "ModelRenderer.node: \"Spoiler_Mount\": no such node in models/car.glb"},
                          Case{"models/gone.glb", "",
                               "ModelRenderer.model: \"models/gone.glb\": no such file in the content folder"}}) {
        SCOPED_TRACE(std::string(c.model) + " " + c.node);
        engine::ModelRenderer r;
        r.model = c.model;
        r.node = c.node;
        // Only the start of the message is compared, so the renderer may add more after it. For
        // the cases that load, the start is empty and the check on loaded() decides.
        EXPECT_EQ(r.problem().substr(0, std::strlen(c.problem)), c.problem);
        EXPECT_EQ(r.loaded() != nullptr, !*c.problem);
    }
}

// What the live reload of models rests on: only files that changed are read again,
// and a model replaced while something still draws it stays alive.
TEST_F(ModelTest, ARefreshForgetsOnlyTheModelsWhoseFilesChanged) {
    write("models/car.glb", carFixture().glb());
    write("models/same.glb", carFixture().glb());
    engine::ModelCache& cache = engine::ModelCache::instance();
    cache.addContentDir(dir.string());
    std::string error;
    std::shared_ptr<const engine::Model> car = cache.get("models/car.glb", error);
    const auto same = cache.get("models/same.glb", error);
    ASSERT_TRUE(car && same) << error;
    // A failed request matters later: the cache remembers the path it was asked for, and refresh()
    // reports it once the file turns up.
    EXPECT_FALSE(cache.get("models/late.glb", error));
    // A file that was missing and still is doesn't count as a change.
    EXPECT_TRUE(cache.refresh().empty()) << "nothing changed yet";

    GltfBuilder edited = carFixture();
    edited.doc["nodes"][0]["name"] = "Renamed";
    const std::string file = write("models/car.glb", edited.glb());
    // Both writes can fall within one step of the file system's clock. Moving the time on by two
    // seconds makes the edit visible by its time stamp without a wait.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    write("models/late.glb", carFixture().glb());
    // Watches the old model without holding it. After the reset the test owns no reference, so
    // whether it lives on depends on the cache alone.
    const std::weak_ptr<const engine::Model> old = car;
    car.reset();

    EXPECT_EQ(cache.refresh(), (std::vector<std::string>{"models/car.glb", "models/late.glb"}));
    EXPECT_FALSE(old.expired()) << "a replaced model stays for whatever still draws it";
    const auto again = cache.get("models/car.glb", error);
    ASSERT_TRUE(again) << error;
    // Comparing addresses means something only because the old model is still alive; a freed one
    // could have its address used again.
    EXPECT_NE(again.get(), old.lock().get());
    EXPECT_GE(again->findNode("Renamed"), 0);
    // The very same object as before: a refresh must not reload a model whose file was left alone.
    EXPECT_EQ(cache.get("models/same.glb", error), same);
    EXPECT_TRUE(cache.get("models/late.glb", error)) << error;

    // A deleted file counts as a change as well, and afterwards the cache answers with an error
    // instead of the model it had.
    fs::remove(dir / "models/same.glb");
    EXPECT_EQ(cache.refresh(), std::vector<std::string>{"models/same.glb"});
    EXPECT_FALSE(cache.get("models/same.glb", error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

// The screen with a model that is not there: check-content reports it, the game still loads the screen.
TEST_F(ModelTest, AScreenNamingAMissingModelLoadsAndLogsOneErrorButFailsTheContentCheck) {
    write("Yard.json", R"({ "screen": "Yard", "objects": [
        { "name": "Props", "children": [
          { "name": "Tower", "components": [ { "type": "ModelRenderer", "model": "models/world/tower.glb" } ] } ] } ] })");
    std::vector<std::string> errors = engine::checkContent(dir.string());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Yard.json: Props/Tower: ModelRenderer.model: \"models/world/tower.glb\""),
              std::string::npos)
        << errors[0];

    // The content check has already asked for the missing model. Clearing lets the launch start
    // without that memory, so the error counted below comes from the game's own load.
    engine::ModelCache::instance().clear();
    tools::HostOptions o;
    o.contentDirs = {dir.string()};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(o);
    ASSERT_TRUE(host.launch("Yard"));
    host.frame();
    // Only error lines naming this file are counted, so other messages in the log don't disturb
    // the result.
    int lines = 0;
    for (const auto& l : host.log().lines())
        if (l.level == services_impl::Log::Level::Error && l.text.find("models/world/tower.glb") != std::string::npos) {
            ++lines;
            EXPECT_NE(l.text.find("Props/Tower"), std::string::npos) << l.text;
        }
    EXPECT_EQ(lines, 1);
    SceneObject* tower = host.runtime().world().find("Props/Tower");
    ASSERT_TRUE(tower);
    auto* renderer = tower->getComponent<engine::ModelRenderer>();
    ASSERT_TRUE(renderer);
    // The object still counts as visible although it has no model, which is what lets the
    // placeholder appear in its place.
    EXPECT_TRUE(renderer->visible());
    EXPECT_EQ(renderer->loaded(), nullptr) << "drawn as the placeholder";
}

}  // namespace
