/*
 * Parses JSON text strictly into a tree of small view values, or gives a message saying where it
 * failed. The document first takes ownership of the text, then a single recursive pass walks it
 * and builds the values. Non-empty containers and strings with escapes are copied into the arena,
 * while other strings and the spelling of numbers point into the text. Text and arena must
 * therefore live as long as the values. A syntax failure is thrown from any depth and caught in
 * parse, which turns its byte offset into a line and column.
 */
#include "engine/json_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace engine {

// The size is kept in 32 bits, so element counts and byte lengths must stay below 2^32.
JsonValue JsonValue::make(Kind kind, std::size_t size) {
    JsonValue v;
    v.kind_ = kind;
    v.size_ = static_cast<std::uint32_t>(size);
    return v;
}

JsonValue JsonValue::ofBool(bool b) {
    JsonValue v = make(Kind::Bool, 0);
    v.u_.b = b;
    return v;
}

// The value keeps a pointer to `written`, not a copy, so those characters must outlive it;
// describe quotes them.
JsonValue JsonValue::ofInteger(std::int64_t i, std::string_view written) {
    JsonValue v = make(Kind::Integer, written.size());
    v.u_.i = i;
    v.written_ = written.data();
    return v;
}

JsonValue JsonValue::ofNumber(double d, std::string_view written) {
    JsonValue v = make(Kind::Number, written.size());
    v.u_.d = d;
    v.written_ = written.data();
    return v;
}

JsonValue JsonValue::ofText(std::string_view text) {
    JsonValue v = make(Kind::Text, text.size());
    v.u_.s = text.data();
    return v;
}

JsonValue JsonValue::ofArray(std::span<const JsonValue> elements) {
    JsonValue v = make(Kind::Array, elements.size());
    v.u_.elements = elements.data();
    return v;
}

JsonValue JsonValue::ofObject(std::span<const JsonMember> members) {
    JsonValue v = make(Kind::Object, members.size());
    v.u_.members = members.data();
    return v;
}

// The kind check guards the union: for a scalar, the same bytes hold a number or a flag, not a
// pointer.
std::span<const JsonValue> JsonValue::elements() const {
    if (!isArray()) return {};
    return {u_.elements, size_};
}

std::span<const JsonMember> JsonValue::members() const {
    if (!isObject()) return {};
    return {u_.members, size_};
}

// A linear search in written order that gives the first match. On a value that is no object,
// members() is empty and the result is null.
const JsonValue* JsonValue::find(std::string_view key) const {
    for (const JsonMember& m : members())
        if (m.key == key) return &m.value;
    return nullptr;
}

std::string JsonValue::describe() const {
    std::string s;
    switch (kind_) {
        case Kind::Null:
            return "null";
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array of " + std::to_string(size_);
        case Kind::Bool:
            return u_.b ? "true" : "false";
        case Kind::Integer:
        case Kind::Number:
            // Quoting the spelling rather than the parsed number keeps 1.50 from turning into 1.5
            // in a message.
            s.assign(written_, size_);
            break;
        case Kind::Text: {
            s = "\"";
            for (char c : text()) {
                if (c == '"' || c == '\\') {
                    s += '\\';
                    s += c;
                } else if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                    s += buf;
                } else {
                    s += c;
                }
            }
            s += '"';
            break;
        }
    }
    // The limit counts bytes, quotes included. A text of 100 plain letters is 102 bytes here and
    // ends up as the opening quote, 56 letters and three dots, 60 in all.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// Copies the elements, so the caller may reuse its buffer at once. The memory is raw, hence the
// uninitialized copy, and it is given back when the arena goes, not value by value. An empty array
// takes no memory.
JsonValue JsonArena::array(std::span<const JsonValue> elements) {
    if (elements.empty()) return JsonValue::ofArray({});
    auto* out = static_cast<JsonValue*>(memory_.allocate(elements.size_bytes(), alignof(JsonValue)));
    std::uninitialized_copy(elements.begin(), elements.end(), out);
    return JsonValue::ofArray({out, elements.size()});
}

JsonValue JsonArena::object(std::span<const JsonMember> members) {
    if (members.empty()) return JsonValue::ofObject({});
    auto* out = static_cast<JsonMember*>(memory_.allocate(members.size_bytes(), alignof(JsonMember)));
    std::uninitialized_copy(members.begin(), members.end(), out);
    return JsonValue::ofObject({out, members.size()});
}

// The copy has no terminating zero; the length travels in the value.
JsonValue JsonArena::text(std::string_view text) {
    if (text.empty()) return JsonValue::ofText({});
    auto* out = static_cast<char*>(memory_.allocate(text.size(), 1));
    std::memcpy(out, text.data(), text.size());
    return JsonValue::ofText({out, text.size()});
}

namespace {

// "line 3, column 7" of a byte offset into the text.
std::string lineColumn(std::string_view text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// `at` is a byte offset into the text. `why` starts with "syntax error: " when it comes from fail,
// and with "the key " for a repeated key; parse tells the two apart by that start.
struct SyntaxError {
    std::size_t at;
    std::string why;
};

// Deep enough for any screen, shallow enough that the recursion cannot
// exhaust the stack on a hostile file.
constexpr int kMaxDepth = 512;

// A recursive-descent parser over the whole text. Containers collect their
// children on shared stacks and move them into the arena once closed, so a
// document costs one arena and no allocation per value.
class Parser {
public:
    Parser(std::string_view text, JsonArena& arena) : text_(text), arena_(arena) {}

    JsonValue document() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;  // some editors start UTF-8 with a byte-order mark
        JsonValue root = value(0);
        skipSpace();
        // White space may follow the root value, but nothing else: in "{} x" the failure points at
        // the x.
        if (at_ < text_.size()) fail("expected the end of the file after the value, got " + seen());
        return root;
    }

private:
    // Reports the current position, so callers must leave at_ on the offending byte.
    [[noreturn]] void fail(std::string why) { throw SyntaxError{at_, "syntax error: " + std::move(why)}; }

    // Names the byte at at_ without moving. Bytes outside printable ASCII are given in hex, so a
    // tab reads as byte 0x09.
    std::string seen() const {
        if (at_ >= text_.size()) return "the end of the file";
        unsigned char c = static_cast<unsigned char>(text_[at_]);
        if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
        char buf[16];
        std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
        return buf;
    }

    void skipSpace() {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++at_;
        }
    }

    // White space is skipped even when `c` is not found. A failure reported afterwards thus points
    // at the next real character.
    bool take(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // `depth` is the number of containers around this value; an object or array adds itself before
    // checking the limit.
    JsonValue value(int depth) {
        skipSpace();
        if (at_ >= text_.size()) fail("expected a value, got the end of the file");
        switch (text_[at_]) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"':
                return JsonValue::ofText(string());
            case 't':
                return literal("true", JsonValue::ofBool(true));
            case 'f':
                return literal("false", JsonValue::ofBool(false));
            case 'n':
                return literal("null", JsonValue());
            default:
                if (text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9')) return number();
                // fail never returns, so no path leaves the switch without a value.
                fail("expected a value, got " + seen());
        }
    }

    // What follows the word is not checked here: "truex" yields true, and the caller then stops at
    // the x, where it expects a comma, a closing bracket or the end.
    JsonValue literal(std::string_view word, JsonValue v) {
        if (text_.substr(at_, word.size()) != word) fail("expected a value, got " + seen());
        at_ += word.size();
        return v;
    }

    // Entered with at_ on a minus sign or a digit. The grammar is checked by hand first, so the
    // conversions below see nothing but well-formed numbers.
    JsonValue number() {
        std::size_t start = at_;
        auto digits = [&] {
            std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        if (text_[at_] == '-') ++at_;
        // A leading zero stands alone. In "01" the number ends after the 0, and the caller rejects
        // the 1 that follows.
        if (at_ < text_.size() && text_[at_] == '0') {
            ++at_;
        } else if (digits() == 0) {
            fail("expected a digit in the number, got " + seen());
        }
        bool whole = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            whole = false;
            if (digits() == 0) fail("expected a digit after the decimal point, got " + seen());
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            whole = false;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (digits() == 0) fail("expected a digit in the exponent, got " + seen());
        }
        std::string_view written = text_.substr(start, at_ - start);
        const char* first = written.data();
        const char* last = first + written.size();
        // Whole numbers stay exact while they fit 64 bits. 9223372036854775807 becomes an Integer;
        // 9223372036854775808 overflows, fails the test and goes on to be read as a double.
        if (whole) {
            std::int64_t i = 0;
            if (auto r = std::from_chars(first, last, i); r.ec == std::errc() && r.ptr == last)
                return JsonValue::ofInteger(i, written);
        }
        double d = 0;
        // On a range error from_chars leaves `d` as it was, so 1e999 would read as 0 without the
        // second conversion, which needs a zero-terminated copy.
        auto r = std::from_chars(first, last, d);
        // Out of range: the nearest a double can say (an infinity or zero),
        // which a field then refuses or takes as an author would expect.
        if (r.ec == std::errc::result_out_of_range) d = std::strtod(std::string(written).c_str(), nullptr);
        return JsonValue::ofNumber(d, written);
    }

    // Length of the UTF-8 sequence starting at `at_`, or 0 if it is not one.
    std::size_t utf8Length() const {
        // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the
        // end of the text is refused.
        auto byte = [&](std::size_t k) -> unsigned {
            return at_ + k < text_.size() ? static_cast<unsigned char>(text_[at_ + k]) : 0u;
        };
        auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
            unsigned b = byte(k);
            return b >= lo && b <= hi;
        };
        unsigned c = byte(0);
        // The lead bytes C0 and C1 are left out because they could only spell ASCII in two bytes.
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        // After E0 the second byte starts at A0; lower ones would spell a character that fits in
        // two bytes. F0 below has the same rule, starting at 90.
        if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        // After ED the second byte stops at 9F, since ED A0 80 would be U+D800, a surrogate half,
        // which UTF-8 does not allow.
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        // Stopping at 8F keeps the result within U+10FFFF, the last code point.
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    // Starts on the first digit and ends just past the fourth; on failure at_ is on the bad one.
    // "00e9" gives 14 * 16 + 9 = 233.
    unsigned hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k, ++at_) {
            char c = at_ < text_.size() ? text_[at_] : '\0';
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) fail("expected four hex digits after \\u, got " + seen());
            v = v * 16 + static_cast<unsigned>(d);
        }
        return v;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which string ensures. U+20AC takes
    // the three-byte branch and becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // The text of a string literal at `at_`: a view into the file when it
    // holds no escape, else decoded into the arena.
    std::string_view string() {
        ++at_;  // the opening quote
        std::size_t start = at_;
        bool escaped = false;
        // The buffer is shared by all strings of the parse to reuse its capacity, so what the
        // previous one left must go.
        decoded_.clear();
        while (true) {
            if (at_ >= text_.size()) fail("the file ends inside text; expected a closing '\"'");
            unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') break;
            if (c < 0x20) fail("a control character in text must be written as an escape such as \\n, got " + seen());
            if (c == '\\') {
                // The first escape copies the plain run before it; from then on each piece is
                // appended as it is read.
                if (!escaped) decoded_.assign(text_.substr(start, at_ - start));
                escaped = true;
                ++at_;
                // At the end of the text this is a zero byte, which matches no escape and fails in
                // the default case.
                char e = at_ < text_.size() ? text_[at_] : '\0';
                switch (e) {
                    case '"':
                        decoded_ += '"';
                        break;
                    case '\\':
                        decoded_ += '\\';
                        break;
                    case '/':
                        decoded_ += '/';
                        break;
                    case 'b':
                        decoded_ += '\b';
                        break;
                    case 'f':
                        decoded_ += '\f';
                        break;
                    case 'n':
                        decoded_ += '\n';
                        break;
                    case 'r':
                        decoded_ += '\r';
                        break;
                    case 't':
                        decoded_ += '\t';
                        break;
                    case 'u': {
                        ++at_;
                        unsigned cp = hex4();
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            if (text_.substr(at_, 2) != "\\u")
                                fail("expected the second half of a surrogate pair (\\uDC00-\\uDFFF)");
                            at_ += 2;
                            unsigned low = hex4();
                            if (low < 0xDC00 || low > 0xDFFF)
                                fail("expected the second half of a surrogate pair (\\uDC00-\\uDFFF)");
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                            fail("a lone second half of a surrogate pair");
                        }
                        appendUtf8(decoded_, cp);
                        continue;  // hex4 has moved past the digits
                    }
                    default:
                        fail("expected an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\uXXXX), got " + seen());
                }
                ++at_;
                continue;
            }
            std::size_t n = 1;
            // The whole sequence is checked and stepped over at once, so its continuation bytes
            // are not taken for lead bytes on the next round.
            if (c >= 0x80 && (n = utf8Length()) == 0) fail("text must be UTF-8, got " + seen());
            if (escaped) decoded_.append(text_.substr(at_, n));
            at_ += n;
        }
        // Decoded text has to move to the arena, because the next string overwrites the buffer.
        // The plain view is measured before at_ passes the closing quote.
        std::string_view out = escaped ? arena_.text(decoded_).text() : text_.substr(start, at_ - start);
        ++at_;  // the closing quote
        return out;
    }

    JsonValue array(int depth) {
        // 512 nested containers pass and the 513th fails. The check comes before at_ moves, so the
        // error points at the opening bracket.
        if (depth > kMaxDepth) fail("values nested deeper than " + std::to_string(kMaxDepth));
        ++at_;
        // Entries below `base` belong to arrays still open around this one. In [1,[2,3]] the inner
        // array starts at base 1, copies 2 and 3 out and shrinks the stack back to 1; the outer
        // one then adds it as its second element.
        std::size_t base = elements_.size();
        if (!take(']')) {
            // A comma must be followed by another value, so "[1,]" fails at the closing bracket.
            do {
                JsonValue v = value(depth);
                elements_.push_back(v);
            } while (take(','));
            if (!take(']')) fail("expected ',' or ']' after an element of an array, got " + seen());
        }
        JsonValue out = arena_.array(std::span<const JsonValue>(elements_).subspan(base));
        elements_.resize(base);
        return out;
    }

    JsonValue object(int depth) {
        if (depth > kMaxDepth) fail("values nested deeper than " + std::to_string(kMaxDepth));
        ++at_;
        std::size_t base = members_.size();
        // The keys seen, once an object has more than a handful.
        std::unique_ptr<std::unordered_set<std::string_view>> many;
        if (!take('}')) {
            do {
                skipSpace();
                if (at_ >= text_.size() || text_[at_] != '"') fail("expected a key in double quotes, got " + seen());
                // Kept so that a repeated key is reported at its own opening quote rather than
                // after it.
                std::size_t keyAt = at_;
                std::string_view key = string();
                // This view is good only until value() runs below, since nested objects push onto
                // the same stack and may move it.
                std::span<const JsonMember> earlier = std::span<const JsonMember>(members_).subspan(base);
                bool twice;
                if (many) {
                    twice = !many->insert(key).second;
                } else {
                    twice =
                        std::any_of(earlier.begin(), earlier.end(), [&](const JsonMember& m) { return m.key == key; });
                    // Up to the 17th key each is compared with all before it. That 17th also fills
                    // the set with the 16 earlier keys and itself, and from the 18th on the set
                    // alone decides.
                    if (earlier.size() >= 16) {
                        many = std::make_unique<std::unordered_set<std::string_view>>();
                        for (const JsonMember& m : earlier) many->insert(m.key);
                        many->insert(key);
                    }
                }
                // A lenient parser keeps the last of two equal keys; an
                // author who wrote both meant one of them, so say so instead of guessing.
                if (twice)
                    throw SyntaxError{keyAt, "the key \"" + std::string(key) + "\" is given twice in one object"};
                if (!take(':')) fail("expected ':' after the key \"" + std::string(key) + "\", got " + seen());
                JsonValue v = value(depth);
                members_.push_back({key, v});
            } while (take(','));
            if (!take('}')) fail("expected ',' or '}' after a member of an object, got " + seen());
        }
        JsonValue out = arena_.object(std::span<const JsonMember>(members_).subspan(base));
        // Drops this object's members, now copied, and leaves those of the enclosing objects in
        // place.
        members_.resize(base);
        return out;
    }

    std::string_view text_;
    JsonArena& arena_;
    // Byte offset of the next unread character.
    std::size_t at_ = 0;
    std::vector<JsonValue> elements_;
    std::vector<JsonMember> members_;
    std::string decoded_;
};

}  // namespace

std::optional<JsonDocument> JsonDocument::parse(std::string text, const std::string& name, std::string& error) {
    JsonDocument doc;
    // Held on the heap so that moving the document does not move the text or the arena its values
    // point into.
    doc.data_ = std::make_unique<Data>();
    // The text must be in its final place before parsing, because the values point straight into
    // it.
    doc.data_->text = std::move(text);
    const std::string& t = doc.data_->text;
    try {
        doc.data_->root = Parser(t, doc.data_->arena).document();
        return doc;
    } catch (const SyntaxError& e) {
        if (e.why.rfind("the key ", 0) == 0)
            error = name + ": " + e.why + " (" + lineColumn(t, e.at) + ")";
        else
            error = name + ": invalid JSON at " + lineColumn(t, e.at) + ": " + e.why;
        return std::nullopt;
    }
}

std::optional<JsonDocument> JsonDocument::readFile(const std::string& path, std::string& error) {
    // A folder opens as a stream on Linux and claims a size it cannot give.
    std::error_code ec;
    std::ifstream in;
    // With `ec` given, a missing path yields false instead of an exception, and the stream stays
    // closed.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    std::string text;
    // A stream that was never opened still tests true here; the seek then fails and tellg gives
    // -1, which leads to the error below.
    std::streamoff size = in ? static_cast<std::streamoff>(in.seekg(0, std::ios::end).tellg()) : -1;
    if (size >= 0) {
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // The count catches a file that became shorter after it was measured. An empty file passes
    // with 0 of 0 bytes and is then refused by parse, which expects a value.
    if (size < 0 || in.bad() || in.gcount() != static_cast<std::streamsize>(text.size())) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return parse(std::move(text), path, error);
}

}  // namespace engine
