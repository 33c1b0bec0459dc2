// Scenario scripts as text: one command a line, `#` where a word would
// begin starts a comment (inside a word, as in "Mover#2", it is part of the
// word), "double quotes" hold text with spaces (\" and \\ inside them).
#pragma once

#include <string>
#include <vector>

namespace tools {

struct Word {
    std::string text;
    bool quoted = false;  // written in double quotes: always text, never a number or a name
};

struct ScriptLine {
    int number = 0;  // 1-based line in the file
    std::vector<Word> words;
    std::string error;  // the line cannot be read (an unclosed quote); words is empty
};

// The commands of a script, blank and comment lines left out. A line that
// cannot be read is kept with its error, so the runner reports it in its place.
std::vector<ScriptLine> parseScript(const std::string& text);

}  // namespace tools
