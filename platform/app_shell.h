// The application around the game: platform, links, quit, network, sleep.
#pragma once

#include <string>
#include <string_view>

enum class RuntimePlatform { Android, IPhonePlayer, Desktop };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// App pause, resume and quit reach components as Component::onAppPause and
// onAppQuit; the host reports them to the runtime.
class AppShell {
public:
    virtual ~AppShell() = default;
    virtual RuntimePlatform platform() const = 0;
    virtual std::string version() const = 0;
    // Opens an outside address. Callers pass only http and https addresses.
    virtual void openURL(std::string_view url) = 0;
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    virtual NetworkReachability reachability() const = 0;
    // Seconds before the screen dims; neverSleep keeps it on.
    static constexpr int neverSleep = -1;
    virtual void setSleepTimeout(int seconds) = 0;
    // Width over height of the picture the game is drawn in (16:9 where nothing is drawn).
    virtual float screenAspect() const { return 16.0f / 9.0f; }
};
