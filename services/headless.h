// Platform adapters for running without a window: they keep what the game
// asked for, so that tests and scripted runs can see it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics_sink.h"
#include "platform/app_shell.h"
#include "platform/audio_out.h"
#include "platform/graphics_quality.h"
#include "platform/local_clock.h"
#include "platform/render_material.h"
#include "platform/vehicle_controller.h"
#include "platform/web_fetch.h"

namespace services_impl {

class RecordingAudio final : public AudioOut {
public:
    // A looping voice as last set; `playing` goes false when it is stopped.
    struct Voice {
        std::string clip;
        float volume = 0, pitch = 1;
        bool playing = true;
    };
    struct Shot {
        std::string clip;
        float volume;  // the volume scale asked for
    };

    float volume() const override { return volume_; }
    void setVolume(float v) override { volume_ = v; }
    bool paused() const override { return paused_; }
    void setPaused(bool p) override { paused_ = p; }
    void playOneShot(std::string_view clip, float volumeScale) override {
        oneShots_.emplace_back(clip);
        shots_.push_back({std::string(clip), volumeScale});
    }
    void playMusic(std::string_view clip) override { music_ = std::string(clip); }
    std::string currentMusic() const override { return music_; }
    float sfxVolume() const override { return sfx_; }
    void setSfxVolume(float v) override { sfx_ = v; }
    int startLoop(std::string_view clip) override {
        voices_.push_back({std::string(clip)});
        return static_cast<int>(voices_.size());
    }
    void setLoop(int voice, float volume, float pitch) override {
        if (Voice* v = live(voice)) v->volume = volume, v->pitch = pitch;
    }
    void stopLoop(int voice) override {
        if (Voice* v = live(voice)) v->playing = false;
    }

    const std::vector<std::string>& oneShots() const { return oneShots_; }
    const std::vector<Shot>& shots() const { return shots_; }
    // Every voice ever started, by id - 1.
    const std::vector<Voice>& voices() const { return voices_; }
    // The voices of `clip` still playing.
    std::vector<Voice> playing(std::string_view clip) const {
        std::vector<Voice> out;
        for (const Voice& v : voices_)
            if (v.playing && v.clip == clip) out.push_back(v);
        return out;
    }

private:
    Voice* live(int id) {
        if (id < 1 || id > static_cast<int>(voices_.size())) return nullptr;
        Voice& v = voices_[static_cast<std::size_t>(id - 1)];
        return v.playing ? &v : nullptr;
    }
    float volume_ = 1, sfx_ = 1;
    bool paused_ = false;
    std::string music_;
    std::vector<std::string> oneShots_;
    std::vector<Shot> shots_;
    std::vector<Voice> voices_;
};

class Quality final : public GraphicsQuality {
public:
    int qualityLevel() const override { return level_; }
    void setQualityLevel(int l) override { level_ = l; }

private:
    int level_ = 4;
};

class HeadlessAppShell final : public AppShell {
public:
    RuntimePlatform platform() const override { return platform_; }
    std::string version() const override { return version_; }
    void openURL(std::string_view url) override { opened_.emplace_back(url); }
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    NetworkReachability reachability() const override { return reach_; }
    void setSleepTimeout(int s) override { sleep_ = s; }
    float screenAspect() const override { return aspect_; }

    void setPlatform(RuntimePlatform p) { platform_ = p; }
    void setVersion(std::string v) { version_ = std::move(v); }
    void setReachability(NetworkReachability r) { reach_ = r; }
    // The window host reports its drawable's shape here.
    void setScreenAspect(float a) { aspect_ = a > 0 ? a : aspect_; }
    void clearQuit() { quit_ = false; }
    const std::vector<std::string>& openedUrls() const { return opened_; }
    int sleepTimeout() const { return sleep_; }

private:
    RuntimePlatform platform_ = RuntimePlatform::Desktop;
    std::string version_ = "1.0";
    NetworkReachability reach_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> opened_;
    bool quit_ = false;
    int sleep_ = 0;
    float aspect_ = 16.0f / 9.0f;
};

class MaterialLibrary final : public Materials {
public:
    MaterialLibrary();
    ~MaterialLibrary() override;
    RenderMaterial& material(std::string_view name) override;
    RenderMaterial& material(std::string_view name, Color initial) override;

private:
    class Mat;
    std::map<std::string, std::unique_ptr<Mat>, std::less<>> mats_;
};

class MemoryAnalytics final : public AnalyticsSink {
public:
    void logEvent(std::string_view name) override { events_.emplace_back(name); }
    const std::vector<std::string>& events() const { return events_; }
    bool contains(std::string_view name) const;

private:
    std::vector<std::string> events_;
};

class ControlScheme final : public VehicleSettings {
public:
    int mobileControlScheme() const override { return scheme_; }
    void setMobileControlScheme(int s) override { scheme_ = s; }

private:
    int scheme_ = 0;
};

// The device clock, or a fixed one that runs on with the frames (tests).
class DeviceClock final : public LocalClock {
public:
    LocalDateTime now() const override;
    std::int64_t ticks() const override;
    // From now on the clock reads `t` plus the game time run since (scaled or not).
    void set(const LocalDateTime& t, double runtimeNow);
    void advance(double seconds) { offset_ += seconds; }
    // Source of the elapsed time for a set clock.
    void setTimeSource(const double* runtimeSeconds) { source_ = runtimeSeconds; }
    bool isSet() const { return set_; }

private:
    bool set_ = false;
    std::int64_t base_ = 0;
    double at_ = 0, offset_ = 0;
    const double* source_ = nullptr;
};

// Web fetches where there is no network: every request fails at once.
class NoWeb final : public WebFetch {
public:
    std::shared_ptr<WebRequest> getText(std::string_view url) override;
    std::shared_ptr<WebRequest> getImage(std::string_view url) override;
    void poll() override {}
};

}  // namespace services_impl
