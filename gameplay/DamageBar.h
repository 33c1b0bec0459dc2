// Holds the enemy's health gauge of a screen with an enemy.
#pragma once

#include "platform/component.h"
#include "platform/lifetime.h"
#include "platform/ui_widgets.h"

class DamageBar : public Component {
public:
    Ref<Image> _My_Fill;  // full at 1

    static void declare(ClassDecl<DamageBar>& d) { d.field("_My_Fill", &DamageBar::_My_Fill); }
};
