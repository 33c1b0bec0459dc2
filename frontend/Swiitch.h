// A slideshow of background images: a timer cycles slides 0, 1 and 2, and
// buttons step through all of them.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"

class SceneObject;

class Swiitch : public Component {
public:
    std::vector<Ref<SceneObject>> background;  // the slides
    int index = 0;                             // the slide the next timer step shows
    float speed = 3;                           // seconds between timer steps

    void onStart() override;
    void onFrame() override;
    // Step one slide on or back, wrapping around at either end, and show only that slide.
    void Next();
    void Previous();
    // Runs for the life of the component: every `speed` seconds shows slide `index` and advances.
    Task StartAutoSlide();
    static void declare(ClassDecl<Swiitch>& d);

private:
    void advance();
    void show(int slide);
    void hide(int slide);
    void step(int delta);
};
