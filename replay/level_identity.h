// Which version of a level a drive was made on. A level is its file under
// levels/ and the prefabs it places (the world pieces, their colliders);
// its identity is a hash of those files' bytes. Models are left out: in a
// level they are drawn only (the solid shapes are in the prefabs), so a
// model exported again with a new look keeps every replay of the level.
#pragma once

#include <string>

namespace replay {

// "levels/takedown_04.json" for mode 1 level 4, "levels/chase_02.json" for
// mode 2 level 2; empty for any other mode (a free drive has no level file).
std::string levelFileOf(int mode, int number);

// The identity of the level file `levelFile` (a path from the content
// folder), 16 hexadecimal digits; empty, with `error` set, when it or a
// prefab it places cannot be read.
std::string levelIdentity(const std::string& contentDir, const std::string& levelFile, std::string& error);

}  // namespace replay
