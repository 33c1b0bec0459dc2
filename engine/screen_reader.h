// Screens as data: reading screen files into the world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What one screen may hold, prefabs included, so that modded data costs no
// more memory and time than the game can give it; over a cap the screen is
// refused with a line naming the cap. A level file included from the
// Gameplay screen is one prefab level of the screen's.
struct ScreenLimits {
    std::uint64_t fileBytes = 16ull << 20;  // each screen or prefab file
    int prefabDepth = 16;                   // prefabs inside prefabs
    std::size_t objectDepth = 128;          // objects inside objects
    std::size_t objects = 50'000;
    std::size_t colliders = 5'000;
};
// The limits in force (tests lower them to keep their files small).
ScreenLimits& screenLimits();

class ScreenLoader;
class World;
class Object;

// Registers every screen file of `contentDir` (content/<Name>.json, whose
// "screen" names it) with the loader. Each load reads the file afresh, so a
// screen visited again starts from its data. Files that cannot even be
// parsed are reported in `errors` and not registered.
bool registerContentScreens(ScreenLoader& loader, const std::string& contentDir, std::vector<std::string>& errors);

// Builds one screen file into the world without lifecycle calls; on bad data
// builds nothing, returns false and says why: file, object path, field and what was expected.
bool readScreenFile(World& world, const std::string& path, std::vector<Object*>& roots,
                    std::vector<std::string>& errors);

// Reads every screen of the folder without running it; returns every error found.
std::vector<std::string> checkContent(const std::string& contentDir);

}  // namespace engine
