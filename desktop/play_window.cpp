// `throttle play` in a window, when a display is reachable.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/sdl_audio.h"
#include "desktop/window_host.h"
#include "tools/autoplay.h"
#include "tools/command.h"
#include "tools/headless_host.h"

namespace desktop {
namespace {

int playInWindow(std::vector<std::string>& args, tools::HostOptions options, const std::string& content,
                 const std::string& dataDir) {
    if (!displayAvailable()) return -1;
    WindowOptions w;
    w.width = std::atoi(takeOption(args, "--width", "1280").c_str());
    w.height = std::atoi(takeOption(args, "--height", "720").c_str());
    w.fullscreen = takeFlag(args, "--fullscreen");
    w.android = takeOption(args, "--platform", "desktop") == "android";
    std::string after = takeOption(args, "--screenshot-after");
    if (!after.empty()) {
        if (args.empty()) {
            std::fprintf(stderr, "play: --screenshot-after SECONDS needs a FILE\n");
            return 2;
        }
        w.screenshotAfter = static_cast<float>(std::atof(after.c_str()));
        w.screenshotFile = args.front();
        args.erase(args.begin());
    }
    w.dataDir = dataDir;
    SdlAudio audio(content + "/sounds");
    options.adapt = [&](Services& s) { s.audio = &audio; };
    tools::HeadlessHost host(std::move(options));
    if (w.android) host.app().setPlatform(RuntimePlatform::Android);
    if (!host.launch()) return 1;
    return runWindow(host.runtime(), w, [&](float dt) { host.frame(dt); });
}

[[maybe_unused]] const bool registered = tools::registerWindowPlay(&playInWindow);

}  // namespace
}  // namespace desktop
