// Marks the traffic objects of a level; it has no data and does nothing.
#pragma once

#include "platform/component.h"

class TrafficData : public Component {
public:
    void onStart() override {}
    void onFrame() override {}
};
