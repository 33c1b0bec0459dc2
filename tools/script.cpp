#include "tools/script.h"

#include <sstream>

namespace tools {
namespace {
// Splits one line; false with `error` set when a quote is left open.
bool splitLine(const std::string& line, std::vector<Word>& out, std::string& error) {
    std::size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Word w;
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char d = line[i++];
                if (d == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    w.text += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    w.text += d;
                }
            }
            if (!closed) {
                error = "a quoted text is not closed";
                return false;
            }
        } else {
            // A '#' inside a word belongs to it ("Mover#2"); only one where a word would begin starts a comment.
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') w.text += line[i++];
        }
        out.push_back(std::move(w));
    }
    return true;
}
}  // namespace

std::vector<ScriptLine> parseScript(const std::string& text) {
    std::vector<ScriptLine> script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        ScriptLine sl;
        sl.number = number;
        // Words read before the open quote are dropped, so half a command is never left to run.
        if (!splitLine(line, sl.words, sl.error)) sl.words.clear();
        if (!sl.words.empty() || !sl.error.empty()) script.push_back(std::move(sl));
    }
    return script;
}

}  // namespace tools
