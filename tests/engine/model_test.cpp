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
    json doc = {{"asset", {{"version", "2.0"}}}};
    std::string bin;

    int view(const void* data, std::size_t size) {
        while (bin.size() % 4) bin.push_back('\0');
        const std::size_t offset = bin.size();
        bin.append(static_cast<const char*>(data), size);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return static_cast<int>(doc["bufferViews"].size() - 1);
    }
    int accessor(const std::vector<float>& values, const char* type, int components) {
        int v = view(values.data(), values.size() * sizeof(float));
        doc["accessors"].push_back({{"bufferView", v},
                                    {"componentType", 5126},
                                    {"count", values.size() / static_cast<std::size_t>(components)},
                                    {"type", type}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    template <class T>
    int indices(const std::vector<T>& values, int componentType) {
        int v = view(values.data(), values.size() * sizeof(T));
        doc["accessors"].push_back(
            {{"bufferView", v}, {"componentType", componentType}, {"count", values.size()}, {"type", "SCALAR"}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    void finish() { doc["buffers"] = json::array({{{"byteLength", bin.size()}}}); }

    std::string glb() {
        finish();
        std::string j = doc.dump();
        while (j.size() % 4) j.push_back(' ');
        std::string b = bin;
        while (b.size() % 4) b.push_back('\0');
        std::string out;
        auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        out += "glTF";
        u32(2);
        u32(static_cast<std::uint32_t>(12 + 8 + j.size() + 8 + b.size()));
        u32(static_cast<std::uint32_t>(j.size()));
        out += "JSON";
        out += j;
        u32(static_cast<std::uint32_t>(b.size()));
        out += "BIN";
        out.push_back('\0');
        out += b;
        return out;
    }
};

const std::string kImageBytes = "\x89PNG\r\n\x1a\nnot decoded by the engine";

// Two named nodes with TRS, the child carrying a mesh of two primitives
// (a triangle with normals, UVs and colours, and a quad with byte indices),
// two materials with factors, one of them textured.
GltfBuilder carFixture() {
    GltfBuilder g;
    const int pos = g.accessor({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    g.doc["accessors"][pos]["min"] = {0, 0, 0};
    g.doc["accessors"][pos]["max"] = {1, 1, 0};
    const int nrm = g.accessor({0, 0, 1, 0, 0, 1, 0.6f, 0, 0.8f}, "VEC3", 3);
    const int uv = g.accessor({0, 0, 1, 0, 0, 1}, "VEC2", 2);
    const int col = g.accessor({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0.5f}, "VEC4", 4);
    const int tri = g.indices<std::uint16_t>({0, 1, 2}, 5123);
    const int quadPos = g.accessor({0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2}, "VEC3", 3);
    const int quadIdx = g.indices<std::uint8_t>({0, 2, 1, 0, 3, 2}, 5121);
    const int img = g.view(kImageBytes.data(), kImageBytes.size());
    g.doc["images"] = json::array({{{"bufferView", img}, {"mimeType", "image/png"}, {"name", "windows"}}});
    g.doc["samplers"] = json::array({{{"wrapS", 33071}, {"wrapT", 33648}}});
    g.doc["textures"] = json::array({{{"source", 0}, {"sampler", 0}}});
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
    const double s = std::sqrt(0.5);
    g.doc["nodes"] =
        json::array({{{"name", "Body"},
                      {"translation", {1, 2, 3}},
                      {"rotation", {0, s, 0, s}},  // 90 degrees about +Y
                      {"scale", {2, 2, 2}},
                      {"children", {1}}},
                     {{"name", "Light_Brake"}, {"translation", {0.5, 0, -2}}, {"mesh", 0}},
                     {{"name", "Wheel_FL"}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.8, 0.35, 1.3, 1}}}});
    g.doc["scenes"] = json::array({{{"nodes", {0, 2}}}});
    g.doc["scene"] = 0;
    return g;
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("throttle-model-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "models");
        engine::ModelCache::instance().clear();
    }
    void TearDown() override {
        engine::ModelCache::instance().clear();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir;
};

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
    ASSERT_GE(body, 0);
    ASSERT_GE(brake, 0);
    ASSERT_GE(wheel, 0);
    EXPECT_EQ(model->findNode("Spoiler_Mount"), -1);
    EXPECT_EQ(model->roots, (std::vector<int>{body, wheel}));
    EXPECT_EQ(model->nodes[brake].parent, body);
    EXPECT_EQ(model->nodes[body].children, std::vector<int>{brake});
    EXPECT_EQ(model->nodes[brake].mesh, 0);

    // Transforms: the mirror of what the file's matrix does to the mirror of a point.
    // Body turns +X (glTF) to -Z, doubles it and moves it by (1, 2, 3): in the engine
    // the point (-1, 0, 0) lands at (-1, 2, 3 - 2).
    expectNear(apply(model->nodes[body].local, {-1, 0, 0}), {-1, 2, 1}, "Body's TRS");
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
    EXPECT_FLOAT_EQ(t.vertices[1].position[0], -1);
    EXPECT_FLOAT_EQ(t.vertices[2].normal[0], -0.6f);
    EXPECT_FLOAT_EQ(t.vertices[2].normal[2], 0.8f);
    EXPECT_FLOAT_EQ(t.vertices[1].uv[0], 1);
    EXPECT_FLOAT_EQ(t.vertices[2].color[3], 0.5f);
    EXPECT_FLOAT_EQ(t.vertices[0].color[0], 1);
    for (const engine::ModelPrimitive& p : prims)
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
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
    EXPECT_EQ(model->triangleCount(), 3);
}

TEST_F(ModelTest, ATextFileWithAnEmbeddedBufferReadsTheSameAsTheBinaryOne) {
    GltfBuilder g = carFixture();
    g.finish();
    static const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (std::size_t i = 0; i < g.bin.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(g.bin[i]) << 16;
        if (i + 1 < g.bin.size()) n |= static_cast<unsigned char>(g.bin[i + 1]) << 8;
        if (i + 2 < g.bin.size()) n |= static_cast<unsigned char>(g.bin[i + 2]);
        b64 += kB64[(n >> 18) & 63];
        b64 += kB64[(n >> 12) & 63];
        b64 += i + 1 < g.bin.size() ? kB64[(n >> 6) & 63] : '=';
        b64 += i + 2 < g.bin.size() ? kB64[n & 63] : '=';
    }
    g.doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + b64;
    std::string error;
    auto text = engine::readModel(write("car.gltf", g.doc.dump()), error);
    ASSERT_TRUE(text) << error;
    auto binary = engine::readModel(write("car.glb", carFixture().glb()), error);
    ASSERT_TRUE(binary) << error;
    ASSERT_EQ(text->nodes.size(), binary->nodes.size());
    EXPECT_EQ(text->triangleCount(), binary->triangleCount());
    EXPECT_EQ(std::memcmp(text->nodes[0].local, binary->nodes[0].local, sizeof text->nodes[0].local), 0);
    EXPECT_EQ(text->meshes[0].primitives[0].indices, binary->meshes[0].primitives[0].indices);
}

TEST_F(ModelTest, BrokenFilesAreRefusedWithAReason) {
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
             g.doc["accessors"][0]["count"] = 1000;
             return g.glb();
         },
         "reaches past the end of its buffer"},
        {"an index past the vertices",
         [] {
             GltfBuilder g = carFixture();
             g.bin[g.doc["bufferViews"][4]["byteOffset"].get<std::size_t>()] = 9;
             return g.glb();
         },
         "an index points past the vertices"},
        {"a node that is its own ancestor",
         [] {
             GltfBuilder g = carFixture();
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
    write("outside.bin", std::string(4096, '\0'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(engine::readModel(write("models/deep/broken.gltf", c.bytes()), error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    std::string error;
    EXPECT_FALSE(engine::readModel((dir / "models/none.glb").string(), error));
    EXPECT_EQ(error, "no such file");
}

TEST_F(ModelTest, TheCacheReadsEachFileOnceAndARendererSaysWhatIsMissing) {
    write("models/car.glb", carFixture().glb());
    engine::ModelCache& cache = engine::ModelCache::instance();
    cache.addContentDir(dir.string());
    std::string error;
    auto first = cache.get("models/car.glb", error);
    ASSERT_TRUE(first) << error;
    fs::remove(dir / "models/car.glb");
    EXPECT_EQ(cache.get("models/car.glb", error), first) << "read once, shared after";

    struct Case {
        const char* model;
        const char* node;
        const char* problem;  // empty: it loads
    };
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
    EXPECT_FALSE(cache.get("models/late.glb", error));
    EXPECT_TRUE(cache.refresh().empty()) << "nothing changed yet";

    GltfBuilder edited = carFixture();
    edited.doc["nodes"][0]["name"] = "Renamed";
    const std::string file = write("models/car.glb", edited.glb());
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    write("models/late.glb", carFixture().glb());
    const std::weak_ptr<const engine::Model> old = car;
    car.reset();

    EXPECT_EQ(cache.refresh(), (std::vector<std::string>{"models/car.glb", "models/late.glb"}));
    EXPECT_FALSE(old.expired()) << "a replaced model stays for whatever still draws it";
    const auto again = cache.get("models/car.glb", error);
    ASSERT_TRUE(again) << error;
    EXPECT_NE(again.get(), old.lock().get());
    EXPECT_GE(again->findNode("Renamed"), 0);
    EXPECT_EQ(cache.get("models/same.glb", error), same);
    EXPECT_TRUE(cache.get("models/late.glb", error)) << error;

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

    engine::ModelCache::instance().clear();
    tools::HostOptions o;
    o.contentDirs = {dir.string()};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(o);
    ASSERT_TRUE(host.launch("Yard"));
    host.frame();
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
    EXPECT_TRUE(renderer->visible());
    EXPECT_EQ(renderer->loaded(), nullptr) << "drawn as the placeholder";
}

}  // namespace
