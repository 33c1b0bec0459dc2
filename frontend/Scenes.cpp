/*
 * Maps each screen value to its name through one table, built on the first call and shared by
 * later ones.
 */
#include "frontend/Scenes.h"

const EnumInfo& enumInfo(Scenes) {
    static const EnumInfo e = makeEnumInfo<Scenes>("Scenes", {{"Splash", Scenes::Splash},
                                                              {"MainMenu", Scenes::MainMenu},
                                                              {"PlayerSelection", Scenes::PlayerSelection},
                                                              {"LevelSelection", Scenes::LevelSelection},
                                                              {"Gameplay", Scenes::Gameplay}});
    return e;
}

std::string sceneName(Scenes s) {
    // A value the table does not know gives an empty string.
    const std::string* n = enumInfo(s).nameOf(static_cast<int>(s));
    return n ? *n : std::string();
}
