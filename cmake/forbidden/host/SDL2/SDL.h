// Stands in for <SDL2/SDL.h> where a layer may not use it, so the include fails to compile.
#error \
    "the engine, services and physics see no host: window, input and drawing belong to desktop/ (docs/architecture.md, \"Layers as build targets\")"
