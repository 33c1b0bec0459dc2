// Reading the content's JSON files strictly, into a document made for
// reading once: every value of a file sits in one arena that is released
// at once, strings point into the file's text wherever they hold no escape,
// and each object keeps its keys in the order written, so values are read,
// and their errors listed, in the author's order.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct JsonMember;

// One value of a document. It is a view: what it points to lives in the
// document (or the arena) that made it.
class JsonValue {
public:
    enum class Kind : std::uint8_t { Null, Bool, Integer, Number, Text, Array, Object };

    JsonValue() = default;
    static JsonValue ofBool(bool b);
    static JsonValue ofInteger(std::int64_t i, std::string_view written);
    static JsonValue ofNumber(double d, std::string_view written);
    // `text` must outlive the value.
    static JsonValue ofText(std::string_view text);
    static JsonValue ofArray(std::span<const JsonValue> elements);
    static JsonValue ofObject(std::span<const JsonMember> members);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    // An integer as written (no fraction, no exponent) that fits 64 bits.
    bool isInteger() const { return kind_ == Kind::Integer; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Number; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    // The scalar of its kind; a caller checks the kind first.
    bool boolean() const { return u_.b; }
    std::int64_t integer() const { return u_.i; }
    // Any number as a double.
    double number() const { return kind_ == Kind::Integer ? static_cast<double>(u_.i) : u_.d; }
    std::string_view text() const { return isText() ? std::string_view(u_.s, size_) : std::string_view(); }

    // Elements of an array or members of an object; empty for any other kind.
    std::size_t size() const { return isArray() || isObject() ? size_ : 0; }
    std::span<const JsonValue> elements() const;
    std::span<const JsonMember> members() const;
    const JsonValue& operator[](std::size_t i) const { return elements()[i]; }
    // The member's value, or null when an object has no such key (or this is no object).
    const JsonValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // What an author wrote, short enough for a message: 1.5, "Mainmenu", an array of 2, an object, null.
    std::string describe() const;

private:
    static JsonValue make(Kind kind, std::size_t size);

    Kind kind_ = Kind::Null;
    std::uint32_t size_ = 0;  // elements, members, text bytes, or the written number's bytes
    union {
        bool b;
        std::int64_t i;
        double d;
        const char* s;
        const JsonValue* elements;
        const JsonMember* members;
    } u_{};
    const char* written_ = nullptr;  // a number as the author wrote it
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

// Storage for values made while reading (a prefab merged with its object):
// it must outlive every value it made.
class JsonArena {
public:
    JsonValue array(std::span<const JsonValue> elements);
    JsonValue object(std::span<const JsonMember> members);
    JsonValue text(std::string_view text);
    std::pmr::memory_resource& resource() { return memory_; }

private:
    std::pmr::monotonic_buffer_resource memory_{64 * 1024};
};

// A parsed file: its text and every value in it.
class JsonDocument {
public:
    const JsonValue& root() const { return data_->root; }

    // The whole file parsed; on failure nothing, with `error` saying
    // "<path>: cannot be read", "<path>: invalid JSON at line L, column C: ..."
    // or that a key is given twice in one object (which a lenient parser
    // would let pass, keeping the last).
    static std::optional<JsonDocument> readFile(const std::string& path, std::string& error);
    // The same for text in memory; `name` stands for the path in errors.
    static std::optional<JsonDocument> parse(std::string text, const std::string& name, std::string& error);

private:
    struct Data {
        std::string text;
        JsonArena arena;
        JsonValue root;
    };
    std::unique_ptr<Data> data_;
};

}  // namespace engine
