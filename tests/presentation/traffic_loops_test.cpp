// The shipped yard's spline traffic, played for minutes in a free drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/prefs_store.h"
#include "presentation/Spline.h"
#include "tools/headless_host.h"

namespace {

// The closest two cars of a loop, as the crow flies.
float closestTwo(const Spline& loop) {
    float closest = 1e9f;
    const auto& cars = loop.contexts();
    for (std::size_t i = 0; i < cars.size(); ++i)
        for (std::size_t j = i + 1; j < cars.size(); ++j)
            closest = std::min(closest, Vector3::distance(cars[i].Dragable->position(), cars[j].Dragable->position()));
    return closest;
}

// Each loop opens full of cars at its spawn spacing and keeps exactly those
// lap after lap: no car is ever put onto another coming round.
TEST(ShippedTrafficLoops, OpenFullAndKeepTheirCarsApartLapAfterLap) {
    tools::HostOptions o;
    o.contentDirs = {THROTTLE_SOURCE_DIR "/content"};
    o.console = tools::HostOptions::Console::Quiet;
    tools::HeadlessHost host(o);
    host.prefs().setInt("Mode", 3);  // a free drive: the yard, no level
    ASSERT_TRUE(host.launch());
    host.load("Gameplay");
    for (int i = 0; i < 2; ++i) host.frame(1.0f / 60);

    std::vector<Component*> all;
    host.runtime().world().allComponents(all, false);
    std::vector<const Spline*> loops;
    for (Component* c : all)
        if (auto* s = dynamic_cast<const Spline*>(c)) loops.push_back(s);
    ASSERT_EQ(loops.size(), 3u);

    auto check = [&](const char* when) {
        for (const Spline* loop : loops) {
            const std::string name = loop->gameObject().name();
            const float spacing = loop->MoveSpeed * loop->SpawnDelay;
            ASSERT_GT(loop->SpawnCount, 0) << name;
            EXPECT_EQ(static_cast<int>(loop->contexts().size()), loop->SpawnCount) << name << " " << when;
            EXPECT_GT(closestTwo(*loop), 0.9f * spacing) << name << " " << when;
            // Full: the cars take up the loop but for less than two spacings.
            EXPECT_GT(loop->SpawnCount * spacing, loop->totalLength() - 2 * spacing) << name;
        }
    };
    check("on opening");
    for (int i = 0; i < 5 * 60 * 60; ++i) host.frame(1.0f / 60);  // more than two laps of every loop
    check("after five minutes");
}

}  // namespace
