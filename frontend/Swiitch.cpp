#include "frontend/Swiitch.h"

#include "platform/scene_object.h"

namespace {
// The timer cycles the first three slides whatever the number of slides.
constexpr int kTimerSlides = 3;
}  // namespace

void Swiitch::onStart() {
    index = 0;
    startTask("StartAutoSlide");
}

void Swiitch::onFrame() {
    if (index < 0) {
        index = 0;
        show(0);
    } else if (index == 0) {
        show(0);
    }
}

void Swiitch::advance() { index = index + 1 >= kTimerSlides ? 0 : index + 1; }

// Slides outside the list (fewer than three with the timer) are left alone instead of indexing past the end.
void Swiitch::show(int slide) {
    if (slide >= 0 && slide < static_cast<int>(background.size()))
        if (SceneObject* o = background[static_cast<std::size_t>(slide)].get()) o->setActive(true);
}

void Swiitch::hide(int slide) {
    if (slide >= 0 && slide < static_cast<int>(background.size()))
        if (SceneObject* o = background[static_cast<std::size_t>(slide)].get()) o->setActive(false);
}

Task Swiitch::StartAutoSlide() {
    advance();
    co_await WaitForSeconds{speed};
    for (;;) {
        for (int i = 0, n = static_cast<int>(background.size()); i < n; ++i) {
            hide(i);
            show(index);
        }
        advance();
        co_await WaitForSeconds{speed};
    }
}

void Swiitch::step(int delta) {
    int n = static_cast<int>(background.size());
    if (n == 0) return;
    // Wrap around at the ends: stepping past the last slide shows the first, and back from the first the last.
    index = ((index + delta) % n + n) % n;
    for (int i = 0; i < n; ++i) hide(i);
    show(index);
}

void Swiitch::Next() { step(1); }
void Swiitch::Previous() { step(-1); }

void Swiitch::declare(ClassDecl<Swiitch>& d) {
    d.field("background", &Swiitch::background)
        .field("index", &Swiitch::index)
        .field("speed", &Swiitch::speed)
        .method("Next", &Swiitch::Next)
        .method("Previous", &Swiitch::Previous)
        .task("StartAutoSlide", &Swiitch::StartAutoSlide);
}

THROTTLE_COMPONENT(Swiitch)
