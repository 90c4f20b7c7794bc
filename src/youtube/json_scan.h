#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reading the few fields the YouTube code needs from JSON text (yt-dlp's lines, the Data API's
// answers, GitHub's release answer) by scanning, without building a document. The scan knows
// where strings, objects and arrays begin and end, so a key is found only where it is a member
// of the object asked about, never inside a nested object or a string; broken or truncated text
// gives "not found", never a read past its end. Nothing recurses: hostile nesting costs nothing.
namespace kestrel::youtube {

// The text of the value of member `key` of the object starting at `object` (blanks before its
// "{" allowed): a string with its quotes, a number, an object or array with its brackets.
// Empty when `object` is not an object or has no such member before the text breaks off.
std::string_view MemberValue(std::string_view object, std::string_view key);

// The decoded text of a JSON string value (as MemberValue gives it, quotes included): escapes
// decoded (\uXXXX with surrogate pairs to UTF-8, \\ \/ \" ), line breaks and tabs as blanks,
// other control characters dropped. Empty when `value` is not a string.
std::string DecodeString(std::string_view value);

// DecodeString(MemberValue(object, key)).
std::string StringMember(std::string_view object, std::string_view key);

// The values of the array starting at `array` (blanks before its "[" allowed), in order; as
// many as are whole before the text breaks off.
std::vector<std::string_view> ArrayElements(std::string_view array);

}  // namespace kestrel::youtube
