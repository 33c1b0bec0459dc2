#include "frontend/CardPanel.h"

#include "platform/scene_object.h"

// Only the first start closes it: a panel shown again later stays open.
void CardPanel::onStart() { invoke("Of", 3); }

void CardPanel::Of() { gameObject().setActive(false); }

void CardPanel::declare(ClassDecl<CardPanel>& d) { d.method("Of", &CardPanel::Of); }

THROTTLE_COMPONENT(CardPanel)
