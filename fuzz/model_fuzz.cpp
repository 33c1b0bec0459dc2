// A model file of any bytes, as a replaced or modded .glb would reach the
// game: the reader either gives a model whose every index is inside its
// vertices and whose hierarchy is a tree, or refuses it with one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The caps scaled down so that a few mutated bytes cannot make one input
    // cost a gigabyte within the caps (the caps are what keeps that bounded).
    engine::ModelLimits& limits = engine::modelLimits();
    limits.fileBytes = 4u << 20;
    limits.vertices = 200'000;
    limits.indices = 600'000;
    limits.textureBytes = 64u << 20;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto model = engine::readModelFromMemory(bytes, "fuzzed.glb", error);
    if (!model) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();  // one line says why
        return 0;
    }
    const int nodes = static_cast<int>(model->nodes.size());
    for (const engine::ModelMesh& mesh : model->meshes)
        for (const engine::ModelPrimitive& p : mesh.primitives)
            for (std::uint32_t i : p.indices)
                if (i >= p.vertices.size()) __builtin_trap();
    for (int i = 0; i < nodes; ++i) {
        // Walking up ends at a root within as many steps as there are nodes.
        int steps = 0;
        for (int at = model->nodes[static_cast<std::size_t>(i)].parent; at >= 0;
             at = model->nodes[static_cast<std::size_t>(at)].parent)
            if (at >= nodes || ++steps > nodes) __builtin_trap();
    }
    for (int r : model->roots)
        if (r < 0 || r >= nodes) __builtin_trap();
    return 0;
}
