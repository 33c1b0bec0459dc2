// The five screens, registered and loaded under their member names.
#pragma once

#include <string>

#include "platform/reflect.h"

enum class Scenes : int { Splash = 0, MainMenu = 1, PlayerSelection = 2, LevelSelection = 3, Gameplay = 4 };
const EnumInfo& enumInfo(Scenes);

// The screen name of a value: "Splash", "MainMenu", ...
std::string sceneName(Scenes s);
