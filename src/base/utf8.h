#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (up to U+10FFFF; the caller keeps surrogates out).
void AppendUtf8(std::string& out, char32_t code_point);

// ASCII-only case folding, for names that the program compares without regard to case.
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// `text` begins with `prefix`, ASCII case ignored ("HTTP://" begins with "http://").
bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace kestrel
