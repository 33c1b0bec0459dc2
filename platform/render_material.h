// Render materials shared by every object that uses them.
#pragma once

#include <string>
#include <string_view>

#include "platform/math.h"

class RenderMaterial {
public:
    virtual ~RenderMaterial() = default;
    virtual const std::string& name() const = 0;
    virtual Color color() const = 0;
    // Seen at once by every object drawn with this material, on every screen.
    virtual void setColor(Color c) = 0;
};

class Materials {
public:
    virtual ~Materials() = default;
    // The material of that content name, made (white) on first use.
    virtual RenderMaterial& material(std::string_view name) = 0;
    // The same, made with `initial` as its colour when it does not exist yet
    // (the first renderer that names a material gives it its factory colour).
    virtual RenderMaterial& material(std::string_view name, Color initial) = 0;
};
