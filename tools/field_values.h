// Reading, comparing and writing declared values by their TypeInfo, for the
// runner's `expect field`, `set` and `dump`.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/reflect.h"
#include "tools/script.h"
#include "tools/state_paths.h"

class Component;
class Scene;
class SceneObject;

namespace tools {

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };
// "==", "!=", "<", "<=", ">", ">="; nullopt for anything else.
std::optional<CompareOp> parseCompareOp(std::string_view text);
const char* compareOpText(CompareOp op);
// Numbers: floats are equal within 1e-4 (relative above 1), so 0.45 / 0.9 reads as 0.5.
bool compareNumbers(double observed, CompareOp op, double expected);

// A float as the double of its shortest decimal form, for printing (0.1f as 0.1, not 0.10000000149011612).
double tidyFloat(float f);

// A number written in a script (never a quoted word); nullopt when it is not one.
std::optional<double> scriptNumber(const Word& w);
std::optional<int> scriptInt(const Word& w);

// The value as JSON: numbers, bools, text, an enum's member name, vectors as
// arrays, references as the object's path ("path:Type" for a component) or null.
nlohmann::ordered_json valueJson(const TypeInfo& type, const void* address);
// The same, short, for messages: text in quotes, enum members bare.
std::string describeValue(const TypeInfo& type, const void* address);

// Compares the value with what a script wrote. False with `error` set when
// the literal does not fit the value's kind or the operator does not apply
// (only numbers order; enums compare by member name; references by path or null).
bool compareValue(const FieldSlot& slot, CompareOp op, const Word& expected, bool& holds, std::string& error);

// Writes what a script wrote into the value, then runs the field's changed hook.
bool assignValue(const Scene& scene, FieldSlot& slot, const Word& value, std::string& error);

// JSON text for people: two-space indents, a list of plain values on one line.
std::string readableJson(const nlohmann::ordered_json& j, int indent = 0);

// A component with every declared field, and an object tree with its components.
nlohmann::ordered_json componentJson(Component& c);
nlohmann::ordered_json objectJson(const SceneObject& o);

}  // namespace tools
