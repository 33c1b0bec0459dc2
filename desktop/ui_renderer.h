// Draws the UI widget model with Dear ImGui draw lists: images with fill
// and colour, texts in a TrueType font, buttons with hover, press and
// disabled looks, sliders, raw images, the confetti burst, and the boost
// overlay of an enabled post-processing effect.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mat4.h"
#include "platform/math.h"

namespace engine {
class World;
}
class Button;
class SceneObject;
struct ImFont;
struct ImDrawList;
struct Texture;

namespace desktop {

struct PointerState {
    Vector2 position;  // window pixels, y down
    bool down = false;
    SceneObject* pressed = nullptr;  // the object the current press started on
};

// The lettering of every label, in the window and in the layout tests.
inline constexpr const char* WindowFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The size a label of `size` pixels is drawn at in a box `boxWidth` wide:
// its own, or smaller (to 70 %, never below 14 px) until its widest line fits.
float fittedTextSize(ImFont& font, float size, float boxWidth, const std::string& text);
// The lines a label is drawn in at that size: its own lines, each wrapped at
// the box's width where it is still too wide.
std::vector<std::string> textLines(ImFont& font, float size, float boxWidth, const std::string& text);

// The button an object belongs to (its own or its nearest ancestor's): what a press on it works.
Button* buttonOf(SceneObject* o);

class UiRenderer {
public:
    UiRenderer() = default;
    // Deletes the textures it made: destroy it while their OpenGL context is current.
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool init(const char* fontPath);
    // A folder an Image's sprite ("ui/heart") is looked up in, as content/ui/heart.png; first added, first searched.
    void addContentDir(const std::string& dir) { contentDirs_.push_back(dir); }
    // Every box drawn with rounded corners takes this radius (reference units), so the screens agree.
    static constexpr float kCornerRadius = 12.0f;
    void draw(const engine::World& world, int width, int height, const PointerState& pointer, const Mat4& viewProj,
              SceneObject* camera, double time);
    ImFont* font() const { return font_; }

private:
    unsigned textureFor(const std::shared_ptr<const Texture>& t);
    // The texture of a sprite, read on first use; 0 (and said once) when it is missing or broken.
    unsigned spriteTexture(const std::string& name);
    ImFont* font_ = nullptr;
    std::vector<std::string> contentDirs_;
    std::map<std::string, unsigned> sprites_;
    std::map<const Texture*, std::pair<std::weak_ptr<const Texture>, unsigned>> textures_;
};

}  // namespace desktop
