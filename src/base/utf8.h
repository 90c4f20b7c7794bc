#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// ASCII-only case folding, for names that the program compares without regard to case.
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// `text` begins with `prefix`, ASCII case ignored ("HTTP://" begins with "http://").
bool StartsWithIgnoreAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace kestrel
