// A headless app in a few lines: the real runtime over in-memory adapters.
//
//   TEST_F(RuntimeTest, Something) {
//       auto* panel = object("Panel");
//       auto* probe = add<Probe>(panel);
//       start();            // activates what was built as the current screen
//       frames(3);
//   }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/process_state.h"
#include "services/headless.h"
#include "services/log.h"
#include "services/memory_prefs.h"

class RuntimeTest : public ::testing::Test {
protected:
    services_impl::MemoryPrefs prefs;
    services_impl::RecordingAudio audio;
    services_impl::Quality quality;
    services_impl::HeadlessAppShell app;
    services_impl::ControlScheme scheme;
    services_impl::MaterialLibrary materials;
    services_impl::MemoryAnalytics analytics;
    services_impl::Log log;
    services_impl::DeviceClock localClock;
    services_impl::NoWeb web;
    std::unique_ptr<engine::Runtime> rt;

    Services adapters() {
        Services s;
        s.prefs = &prefs;
        s.audio = &audio;
        s.quality = &quality;
        s.app = &app;
        s.vehicles = &scheme;
        s.materials = &materials;
        s.analytics = &analytics;
        s.log = &log;
        s.localClock = &localClock;
        s.web = &web;
        return s;
    }

    void SetUp() override {
        ProcessState::resetAll();
        rt = std::make_unique<engine::Runtime>(adapters());
    }
    void TearDown() override {
        rt.reset();
        ProcessState::resetAll();
    }

    engine::World& world() { return rt->world(); }
    // An object of the screen being built (no lifecycle until start()).
    engine::Object* object(const std::string& name, engine::Object* parent = nullptr, bool active = true) {
        engine::Object* o = world().buildObject(name, parent);
        world().setBuiltActive(*o, active);
        built_.push_back(o);
        return o;
    }
    template <class T>
    T* add(engine::Object* o) {
        return static_cast<T*>(o->attach(std::make_unique<T>()));
    }
    // Runs the lifecycle of everything built so far, as a screen load does.
    void start() {
        std::vector<engine::Object*> roots;
        for (auto* o : built_)
            if (!o->parentObject()) roots.push_back(o);
        world().activateBuilt(roots);
        built_.clear();
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) rt->frame(dt);
    }
    void seconds(float s) { rt->run(s); }

private:
    std::vector<engine::Object*> built_;
};
