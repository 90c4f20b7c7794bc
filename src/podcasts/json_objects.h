#pragma once

#include <functional>
#include <string>
#include <string_view>

// The small JSON answers the podcast code reads (a chapters file, a search answer) are read by
// scanning, not by a general JSON parser: the objects of one array, each with the string and
// number values of the keys asked for. Strings are followed with their escapes, so a brace or a
// quote inside a title neither splits an object nor ends a value early.
namespace kestrel::podcasts {

// One object's text, from "{" to its "}".
using ObjectVisitor = std::function<void(std::string_view object)>;

// Calls `visit` for each object directly inside the array that follows the first quoted key
// `array_key` (`"key"` then `:` then `[`), in order; nested objects are part of their parent's
// text. Stops at the array's end, or at the end of the text when the array is not closed (an
// object not closed by then is not visited). False when the key or its array is missing.
bool ForEachObjectInArray(std::string_view text, std::string_view array_key, const ObjectVisitor& visit);

// The value of `key` in an object's own text (nested objects and arrays skipped): a string
// value with its escapes decoded (a lone or invalid \u escape gives U+FFFD), or the text of a
// number, true, false or null as written. Empty when the key is absent.
std::string ObjectValue(std::string_view object, std::string_view key);

}  // namespace kestrel::podcasts
