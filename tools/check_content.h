// What `throttle check-content` finds wrong with a content folder; the
// autoplay checks its folder the same way before it plays.
#pragma once

#include <string>
#include <vector>

namespace tools {

// Every problem of the folder, one line each: each screen read as a load
// reads it (every field, reference and wiring), and, in a folder that holds
// the game's first screen, each of the game's screens that is missing.
// Empty when the folder is fit to play.
std::vector<std::string> contentProblems(const std::string& dir);

}  // namespace tools
