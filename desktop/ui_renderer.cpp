/*
 * Draws the game's widgets by walking the world's active objects, parents before children, and
 * adding ImGui shapes at the pixel boxes engine::UiLayout gives them. The walk order is the paint
 * order, so a child covers its parent and a later sibling covers an earlier one. The shapes go
 * into the foreground draw list, so draw must run between ImGui::NewFrame and ImGui::Render, and
 * init must have set the font before a text is measured. Raw images pass through a texture cache
 * that draw fills on demand.
 */
#include "desktop/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/gl.h"
#include "engine/render_components.h"
#include "engine/ui_layout.h"
#include "engine/world.h"
#include "platform/post_effect.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"

namespace desktop {
namespace {

// The light factor scales red, green and blue before the clamp and leaves alpha alone: 0.9 lit by
// 1.15 gives 1.035, which is held at 255 instead of overflowing its byte.
ImU32 colour(Color c, float alphaScale = 1.0f, float light = 1.0f) {
    auto ch = [&](float v) { return static_cast<int>(std::clamp(v * light, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), static_cast<int>(std::clamp(c.a * alphaScale, 0.0f, 1.0f) * 255));
}

// An inactive object ends the descent, so its whole subtree stays out of the list.
void walk(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i), out);
}
}  // namespace

// Null is allowed and gives null, so a press that hit nothing can be passed in as it is.
Button* buttonOf(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* b = o->getComponent<Button>()) return b;
    return nullptr;
}

bool UiRenderer::init(const char* fontPath) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    font_ = io.Fonts->AddFontFromFileTTF(fontPath, 48.0f, &cfg);
    if (!font_) font_ = io.Fonts->AddFontDefault();
    return font_ != nullptr;
}

UiRenderer::~UiRenderer() {
    for (auto& [texture, entry] : textures_) glDeleteTextures(1, &entry.second);
}

unsigned UiRenderer::textureFor(const std::shared_ptr<const Texture>& t) {
    // An address alone does not identify an image, since a new one may be allocated where a freed
    // one was. The weak reference tells them apart.
    auto it = textures_.find(t.get());
    if (it != textures_.end() && !it->second.first.expired()) return it->second.second;
    // A new image: the textures of images freed since (a screen left) go now.
    for (auto e = textures_.begin(); e != textures_.end();)
        if (e->second.first.expired()) {
            glDeleteTextures(1, &e->second.second);
            e = textures_.erase(e);
        } else {
            ++e;
        }
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // The default minifying filter needs mipmaps, and only level 0 is uploaded; without this line
    // the texture would be incomplete and would not show its image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    textures_[t.get()] = {t, id};
    return id;
}

void UiRenderer::draw(const engine::World& world, int width, int height, const PointerState& pointer, const Mat4&,
                      SceneObject* camera, double time) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    engine::UiLayout layout({static_cast<float>(width), static_cast<float>(height)});
    const float scale = layout.scale();

    if (camera)
        if (auto* fx = camera->getComponent<PostProcessEffect>(); fx && fx->enabled()) {
            // Speed lines from the centre: the boost reads at a glance.
            ImVec2 c{width * 0.5f, height * 0.5f};
            for (int i = 0; i < 48; ++i) {
                // 48 steps of 0.1309 radians make one full circle. The added angle grows by about
                // one step and starts over three times a second, so the lines seem to turn without
                // a jump.
                float a = i * 0.1309f + static_cast<float>(std::fmod(time * 3.0, 1.0)) * 0.13f;
                float r0 = 0.35f * height + static_cast<float>((i * 37) % 11) * 8.0f, r1 = 0.9f * width;
                dl->AddLine({c.x + std::cos(a) * r0, c.y + std::sin(a) * r0},
                            {c.x + std::cos(a) * r1, c.y + std::sin(a) * r1},
                            IM_COL32(255, 255, 255, static_cast<int>(60 * fx->strength)), 2.0f * scale);
            }
        }

    std::vector<SceneObject*> order;
    for (SceneObject* r : world.roots()) walk(*r, order);
    for (SceneObject* o : order) {
        // Only the object itself is skipped; its children are in the list in their own right.
        if (!o->getComponent<RectTransform>()) continue;
        engine::UiRect r = layout.rectOf(*o);
        ImVec2 a{r.x, r.y}, b{r.x + r.width, r.y + r.height};
        Button* btn = o->getComponent<Button>();
        bool hover = btn && r.contains(pointer.position);
        float light = 1.0f, alpha = 1.0f;
        if (btn) {
            // The first match wins: disabled, then pressed, then hovered. The pressed look follows
            // the object the press began on, so it stays when the pointer slides off the button.
            if (!btn->interactable)
                alpha = 0.45f, light = 0.7f;
            else if (pointer.down && buttonOf(pointer.pressed) == btn)
                light = 0.75f;
            else if (hover)
                light = 1.15f;
        }
        if (auto* img = o->getComponent<Image>(); img && img->enabled()) {
            ImVec2 end = b;
            // The fill grows from the left edge: a box 200 wide at 0.25 is painted 50 wide, and at
            // 0 nothing is drawn.
            if (img->fillAmount < 1.0f) end.x = a.x + (b.x - a.x) * std::clamp(img->fillAmount, 0.0f, 1.0f);
            if (end.x > a.x) dl->AddRectFilled(a, end, colour(img->color, alpha, light), btn ? 10.0f * scale : 0.0f);
        }
        if (auto* raw = o->getComponent<RawImage>(); raw && raw->enabled() && raw->texture)
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(textureFor(raw->texture))), a, b, {0, 0},
                         {1, 1}, colour(raw->color));
        if (auto* sl = o->getComponent<Slider>(); sl && sl->enabled()) {
            // Equal ends give 0 instead of a division by zero.
            float t = sl->maxValue > sl->minValue ? (sl->value - sl->minValue) / (sl->maxValue - sl->minValue) : 0;
            dl->AddRectFilled(a, {a.x + (b.x - a.x) * t, b.y}, IM_COL32(255, 180, 0, 255), 6.0f * scale);
            float hx = a.x + (b.x - a.x) * t, hr = (b.y - a.y) * 0.8f;
            dl->AddCircleFilled({hx, (a.y + b.y) * 0.5f}, hr, IM_COL32(255, 255, 255, 255));
        }
        if (auto* tx = o->getComponent<Text>(); tx && tx->enabled() && !tx->text.empty()) {
            // A label wider than its box shrinks to fit on one line, to 70 % of its size
            // and never below 14 px; beyond that it wraps. Either way it stays inside the window.
            float size = static_cast<float>(tx->fontSize) * scale;
            const float boxWidth = std::max(1.0f, b.x - a.x);
            float oneLine = font_->CalcTextSizeA(size, 1e9f, 0.0f, tx->text.c_str()).x;
            if (oneLine > boxWidth) size = std::max({size * 0.7f, std::min(size, 14.0f), size * boxWidth / oneLine});
            ImVec2 ts = font_->CalcTextSizeA(size, 1e9f, boxWidth, tx->text.c_str());
            // The value counts row by row over a three by three grid: 5 gives column 2 (right) and
            // row 1 (middle).
            int al = static_cast<int>(tx->alignment);
            float x = al % 3 == 0 ? a.x : (al % 3 == 1 ? (a.x + b.x - ts.x) * 0.5f : b.x - ts.x);
            float y = al / 3 == 0 ? a.y : (al / 3 == 1 ? (a.y + b.y - ts.y) * 0.5f : b.y - ts.y);
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow; a text wider than the window starts at its left edge.
            x = std::clamp(x, 0.0f, std::max(0.0f, static_cast<float>(width) - ts.x));
            y = std::clamp(y, 0.0f, std::max(0.0f, static_cast<float>(height) - ts.y));
            dl->AddText(font_, size, {x, y}, colour(tx->color, alpha), tx->text.c_str(), nullptr, boxWidth + 4);
        }
        if (auto* burst = o->getComponent<UIParticle>(); burst && burst->lastPlayTime() >= 0) {
            double t = time - burst->lastPlayTime();
            if (t >= 0 && t < burst->duration)
                for (int i = 0; i < burst->particleCount; ++i) {
                    // Place and speed come from the index alone, so no particle needs stored
                    // state. Particle 1 starts at 0.919 of the width and falls 0.89 box heights a
                    // second.
                    float fx = static_cast<float>((i * 7919) % 1000) / 1000.0f;
                    float speed = 0.6f + static_cast<float>((i * 104729) % 100) / 100.0f;
                    float px = a.x + (b.x - a.x) * fx, py = a.y + static_cast<float>(t) * speed * (b.y - a.y);
                    static const ImU32 cols[] = {IM_COL32(255, 180, 0, 255), IM_COL32(56, 193, 114, 255),
                                                 IM_COL32(52, 144, 220, 255), IM_COL32(227, 52, 47, 255)};
                    dl->AddRectFilled({px, py}, {px + 10 * scale, py + 6 * scale}, cols[i % 4]);
                }
        }
    }
}

}  // namespace desktop
