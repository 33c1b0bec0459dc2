/*
 * Paints the game's UI into ImGui's foreground draw list, inside a frame that ImGui has begun.
 * Each draw flattens the active object tree into one list, asks the layout for each object's
 * window rectangle, and then paints picture, raw image, slider, text and particles in that fixed
 * order. Later entries cover earlier ones, so tree order is the stacking order. Text is first
 * shrunk, then broken into lines at the size that came out. Textures are made on first use and
 * cached, so drawing, like destruction, needs the GL context current.
 */
#include "desktop/ui_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/gl.h"
#include "engine/render_components.h"
#include "engine/ui_layout.h"
#include "engine/world.h"
#include "platform/post_effect.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"
#include "services/curl_web_fetch.h"

namespace desktop {
namespace {

// The four corners of a box turned `degrees` anticlockwise (as seen) about its centre, from its top-left on.
void turnedCorners(ImVec2 a, ImVec2 b, float degrees, ImVec2 out[4]) {
    const float t = degrees * 3.14159265f / 180.0f, c = std::cos(t), s = std::sin(t);
    const float cx = (a.x + b.x) * 0.5f, cy = (a.y + b.y) * 0.5f, hw = (b.x - a.x) * 0.5f, hh = (b.y - a.y) * 0.5f;
    // Corners run top-left, top-right, bottom-right, bottom-left; the texture coordinates given to
    // AddImageQuad follow the same order. At 90 degrees the top-left corner (-hw, -hh) lands at
    // (cx - hh, cy + hw), the lower left as seen.
    const float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    // Window y grows downwards, so an anticlockwise turn as seen is clockwise in its numbers.
    for (int i = 0; i < 4; ++i) out[i] = {cx + xs[i] * c + ys[i] * s, cy - xs[i] * s + ys[i] * c};
}

// Light scales only red, green and blue, and alphaScale only the opacity. Both are clamped after
// scaling, so a hover light of 1.15 turns 0.8 into 0.92 but leaves white at 255.
ImU32 colour(Color c, float alphaScale = 1.0f, float light = 1.0f) {
    auto ch = [&](float v) { return static_cast<int>(std::clamp(v * light, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), static_cast<int>(std::clamp(c.a * alphaScale, 0.0f, 1.0f) * 255));
}

// Parents go in before their children, so a label lands on top of its button's box. An inactive
// object ends the descent, which hides its whole subtree.
void walk(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i), out);
}
}  // namespace

float fittedTextSize(ImFont& font, float size, float boxWidth, const std::string& text) {
    // A label wider than its box shrinks to fit on one line (its widest line), to 70 % of its
    // size and never below 14 px; beyond that it wraps.
    float widest = 0;
    std::size_t start = 0;
    // The test is <= so that empty text still makes one pass, and text ending in a newline gets a
    // last empty piece; start passes size() only after the final piece.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        widest = std::max(widest, font.CalcTextSizeA(size, 1e9f, 0.0f, text.c_str() + start, text.c_str() + end).x);
        start = end + 1;
    }
    if (widest > boxWidth) size = std::max({size * 0.7f, std::min(size, 14.0f), size * boxWidth / widest});
    return size;
}

// Splits at newlines first, then wraps each piece to the box. Pass the size fittedTextSize
// returned, or the breaks will not match what is drawn.
std::vector<std::string> textLines(ImFont& font, float size, float boxWidth, const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const char* p = text.c_str() + start;
        const char* stop = text.c_str() + end;
        // A blank line in the text keeps its place as an empty string, so the block's height
        // counts it.
        if (p == stop) out.emplace_back();
        while (p < stop) {
            // ImGui wants a scale relative to the font's loaded size here, not a pixel size.
            const char* cut = font.CalcWordWrapPositionA(size / font.FontSize, p, stop, boxWidth);
            if (cut <= p) cut = p + 1;  // one glyph wider than the box still moves on
            std::string line(p, cut);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.push_back(line);
            p = cut;
            while (p < stop && *p == ' ') ++p;
        }
        start = end + 1;
    }
    return out;
}

// Gives the nearest button at or above the object, so a press that landed on a button's label
// counts for the button. Null in gives null out.
Button* buttonOf(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* b = o->getComponent<Button>()) return b;
    return nullptr;
}

bool UiRenderer::init(const char* fontPath) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    // Glyphs are rasterised once at 48 px and scaled to whatever size each text asks for.
    font_ = io.Fonts->AddFontFromFileTTF(fontPath, 48.0f, &cfg);
    if (!font_) font_ = io.Fonts->AddFontDefault();
    return font_ != nullptr;
}

UiRenderer::~UiRenderer() {
    for (auto& [texture, entry] : textures_) glDeleteTextures(1, &entry.second);
    for (auto& [name, id] : sprites_)
        if (id) glDeleteTextures(1, &id);
}

unsigned UiRenderer::spriteTexture(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    // The entry is made, as 0, before anything can fail. A bad or missing name is therefore
    // remembered as 0: it is reported once and its file is not looked for again each frame.
    unsigned& id = sprites_[name];
    // A sprite names a picture inside the content folders; anything that could climb out of them is no sprite.
    if (name.find("..") != std::string::npos || name.empty() || name[0] == '/') {
        std::fprintf(stderr, "throttle: the sprite \"%s\" is not a content name\n", name.c_str());
        return id;
    }
    std::string why = "it is in no content folder";
    for (const std::string& dir : contentDirs_) {
        std::ifstream in(dir + "/" + name + ".png", std::ios::binary);
        if (!in) continue;
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::shared_ptr<const Texture> t = services_impl::decodeImage(bytes.str(), 2048, why);
        // The first folder that holds the file decides; if that picture cannot be decoded, later
        // folders are not tried.
        if (!t) break;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
        // The minifying filter set above reads mipmaps, and without them the texture would be
        // incomplete and not sample properly.
        glGenerateMipmap(GL_TEXTURE_2D);
        return id;
    }
    std::fprintf(stderr, "throttle: the sprite \"%s\" is not drawn: %s\n", name.c_str(), why.c_str());
    return id;
}

unsigned UiRenderer::textureFor(const std::shared_ptr<const Texture>& t) {
    // The key is the image's address, which a new image may reuse after the old one is freed. The
    // expired check keeps such an image from being shown with the old one's texture.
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
    // No mipmaps are made here, so the minifying filter must be one that does not need them; GL's
    // default does.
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
                // The 48 lines stand 0.1309 radians apart, a full circle. Three times a second
                // they drift by about one gap and jump back, which reads as steady turning.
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
        // An object without a RectTransform paints nothing itself, but its children are already in
        // the list and are still drawn.
        if (!o->getComponent<RectTransform>()) continue;
        engine::UiRect r = layout.rectOf(*o);
        ImVec2 a{r.x, r.y}, b{r.x + r.width, r.y + r.height};
        Button* btn = o->getComponent<Button>();
        bool hover = btn && r.contains(pointer.position);
        float light = 1.0f, alpha = 1.0f;
        if (btn) {
            // Disabled wins over pressed, and pressed over hover. The pressed shade depends on
            // where the press began, so it stays while the pointer is held outside the box.
            if (!btn->interactable)
                alpha = 0.45f, light = 0.7f;
            else if (pointer.down && buttonOf(pointer.pressed) == btn)
                light = 0.75f;
            else if (hover)
                light = 1.15f;
        }
        if (auto* img = o->getComponent<Image>(); img && img->enabled()) {
            const float fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
            ImVec2 end = b;
            // A partial fill cuts the right side: a box from 100 to 300 at 0.25 ends at 150. A
            // sprite's texture coordinates stop at the same fraction, so the picture is cropped
            // and not squeezed.
            if (fill < 1.0f) end.x = a.x + (b.x - a.x) * fill;
            if (!img->sprite.empty()) {
                // A picture, turned about its centre; a partial fill shows its left part.
                if (unsigned id = spriteTexture(img->sprite); id && end.x > a.x) {
                    ImVec2 q[4];
                    turnedCorners(a, {end.x, b.y}, img->rotation, q);
                    dl->AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id)), q[0], q[1], q[2], q[3],
                                     {0, 0}, {fill, 0}, {fill, 1}, {0, 1}, colour(img->color, alpha, light));
                }
            } else if (end.x > a.x) {
                // One corner radius for every box of every screen; a thin bar becomes a pill. What
                // covers the whole window (a dimmer, a loading cover) keeps square corners.
                const bool wholeWindow =
                    r.width >= static_cast<float>(width) - 1 && r.height >= static_cast<float>(height) - 1;
                // The cap comes from the unfilled box, so the radius stays the same while a bar
                // fills.
                const float round =
                    wholeWindow ? 0.0f : std::min(kCornerRadius * scale, 0.5f * std::min(b.x - a.x, b.y - a.y));
                if (img->rotation != 0) {
                    ImVec2 q[4];
                    turnedCorners(a, end, img->rotation, q);
                    dl->AddQuadFilled(q[0], q[1], q[2], q[3], colour(img->color, alpha, light));
                } else {
                    dl->AddRectFilled(a, end, colour(img->color, alpha, light), round);
                }
            }
        }
        if (auto* raw = o->getComponent<RawImage>(); raw && raw->enabled() && raw->texture)
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(textureFor(raw->texture))), a, b, {0, 0},
                         {1, 1}, colour(raw->color));
        if (auto* sl = o->getComponent<Slider>(); sl && sl->enabled()) {
            // An empty or reversed range puts the knob at the left end and avoids dividing by
            // zero.
            float t = sl->maxValue > sl->minValue ? (sl->value - sl->minValue) / (sl->maxValue - sl->minValue) : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            // A slim track and a knob no taller than the slider's own box, so two sliders
            // one above the other never touch.
            const float cy = (a.y + b.y) * 0.5f, h = b.y - a.y, track = std::max(2.0f, h * 0.32f), hr = h * 0.5f;
            // The knob's centre travels one radius inside each end. A box from 100 to 300 and 20
            // high gives 110 to 290, so t = 0.5 puts it at 200. If the box is narrower than it is
            // high, both ends meet at x0.
            const float x0 = a.x + hr, x1 = std::max(x0, b.x - hr), hx = x0 + (x1 - x0) * t;
            dl->AddRectFilled({x0, cy - track / 2}, {x1, cy + track / 2}, IM_COL32(255, 255, 255, 60), track / 2);
            dl->AddRectFilled({x0, cy - track / 2}, {hx, cy + track / 2}, IM_COL32(255, 180, 0, 255), track / 2);
            dl->AddCircleFilled({hx, cy}, hr, IM_COL32(20, 22, 28, 220));
            dl->AddCircleFilled({hx, cy}, hr * 0.8f, IM_COL32(255, 255, 255, 255));
        }
        if (auto* tx = o->getComponent<Text>(); tx && tx->enabled() && !tx->text.empty()) {
            const float boxWidth = std::max(1.0f, b.x - a.x);
            const float size = fittedTextSize(*font_, static_cast<float>(tx->fontSize) * scale, boxWidth, tx->text);
            const std::vector<std::string> lines = textLines(*font_, size, boxWidth, tx->text);
            const float lineHeight = size, blockHeight = lineHeight * static_cast<float>(lines.size());
            // The alignment number is row * 3 + column, rows from the top and columns from the
            // left: 5 is row 1, column 2, so middle right.
            const int al = static_cast<int>(tx->alignment);
            float y = al / 3 == 0 ? a.y : (al / 3 == 1 ? (a.y + b.y - blockHeight) * 0.5f : b.y - blockHeight);
            // Text is pushed back inside the window. The inner max keeps the upper bound from
            // falling below 0, so a block taller than the window starts at its top.
            y = std::clamp(y, 0.0f, std::max(0.0f, static_cast<float>(height) - blockHeight));
            const ImU32 ink = colour(tx->color, alpha), rim = colour(tx->outline, alpha);
            for (const std::string& line : lines) {
                // Each line keeps to the alignment on its own, so a centred label of two lines is centred twice.
                const float w = font_->CalcTextSizeA(size, 1e9f, 0.0f, line.c_str()).x;
                float x = al % 3 == 0 ? a.x : (al % 3 == 1 ? (a.x + b.x - w) * 0.5f : b.x - w);
                x = std::clamp(x, 0.0f, std::max(0.0f, static_cast<float>(width) - w));
                if (tx->outline.a > 0) {
                    // The rim: the lettering drawn round itself in the outline colour first.
                    const float d = std::max(1.5f, size * 0.07f);
                    for (int k = 0; k < 12; ++k) {
                        // Twelve copies, 30 degrees apart, make the ring.
                        const float an = static_cast<float>(k) * 0.5235988f;
                        dl->AddText(font_, size, {x + std::cos(an) * d, y + std::sin(an) * d}, rim, line.c_str());
                    }
                }
                dl->AddText(font_, size, {x, y}, ink, line.c_str());
                y += lineHeight;
            }
        }
        if (auto* burst = o->getComponent<UIParticle>(); burst && burst->lastPlayTime() >= 0) {
            double t = time - burst->lastPlayTime();
            if (t >= 0 && t < burst->duration)
                for (int i = 0; i < burst->particleCount; ++i) {
                    // Place and speed come from the index alone, so nothing is stored between
                    // frames and a particle keeps its column. Speeds run from 0.6 to 1.59 box
                    // heights a second.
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
