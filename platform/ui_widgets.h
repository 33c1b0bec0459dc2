// UI widgets: the components the rules read and write on interface objects.
//
// They hold the widget state; the runtime lays them out from their
// RectTransform, hit-tests pointer presses against them and the window host
// draws them. A widget's own properties are declared fields, so screen data
// sets them and the runner reads them like any other field.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/scene_event.h"
#include "platform/texture.h"

// Placement of a UI object inside its parent's rectangle (the root is the
// canvas, 1280 x 720 reference units). Anchors are fractions of the parent.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    static void declare(ClassDecl<RectTransform>& d);
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
const EnumInfo& enumInfo(TextAnchor);

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // A rim round every letter (transparent for none): lettering over the
    // world or over a fill of any colour stays readable.
    Color outline = Color::clear();
    static void declare(ClassDecl<Text>& d);
};

class Image : public Component {
public:
    Color color = Color::white();
    std::string
        sprite;  // content name of the picture ("ui/heart": content/ui/heart.png); empty draws a plain rectangle
    float rotation = 0;         // degrees anticlockwise on screen, about the rectangle's centre (a needle, an arrow)
    float fillAmount = 1.0f;    // 0..1, the shown fraction of a filled image
    bool raycastTarget = true;  // takes pointer presses (so an overlay blocks what is under it)
    void setFillAmount(float v);
    static void declare(ClassDecl<Image>& d);

private:
    void clampFill();
};

class Button : public Component {
public:
    bool interactable = true;
    SceneEvent onClick;  // calls wired in screen data
    // Listeners added by code run after the wired calls, in the order added.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    // A press: does nothing unless interactable.
    void click();
    // Told of every press that went through, before its calls run (a host
    // that keeps a drive's presses); null when nobody listens.
    static inline void (*pressed)(Button& button) = nullptr;
    static void declare(ClassDecl<Button>& d);

private:
    std::vector<std::function<void()>> listeners_;
};

class Slider : public Component {
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    SceneEvent onValueChanged;  // fires only when the value changes, with the new value
    void setValue(float v);
    static void declare(ClassDecl<Slider>& d);
};

class RawImage : public Component {
public:
    Color color = Color::white();
    std::shared_ptr<const Texture> texture;
    bool raycastTarget = true;  // takes pointer presses, as an Image does
    static void declare(ClassDecl<RawImage>& d);
};

// A burst of UI particles (confetti).
class UIParticle : public Component {
public:
    int particleCount = 60;
    float duration = 1.5f;
    void play();
    int playCount() const { return plays_; }
    double lastPlayTime() const { return lastPlay_; }
    static void declare(ClassDecl<UIParticle>& d);

private:
    int plays_ = 0;
    double lastPlay_ = -1;
};
