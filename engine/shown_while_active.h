// Keeps other objects shown exactly while this one is active.
//
// A HUD piece that belongs to some levels only (the enemy's health gauge)
// sits on the canvas, not in the level; content puts this on each level that
// needs it, so the piece appears with the chosen level and nowhere else.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/lifetime.h"

namespace engine {

class ShownWhileActive final : public Component {
public:
    std::vector<Ref<SceneObject>> objects;

    void onEnable() override;
    void onDisable() override;
    static void declare(ClassDecl<ShownWhileActive>& d);

private:
    void showAll(bool shown);
};

}  // namespace engine
