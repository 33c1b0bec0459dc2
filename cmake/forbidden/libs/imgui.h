// Stands in for <imgui.h> where a layer may not use it, so the include fails to compile.
#error \
    "this layer compiles against platform/ and the standard library only (docs/architecture.md, \"Layers as build targets\")"
