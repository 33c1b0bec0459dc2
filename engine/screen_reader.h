// Screens as data: reading screen files into the world.
#pragma once

#include <string>
#include <vector>

namespace engine {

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
