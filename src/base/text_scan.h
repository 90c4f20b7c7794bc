#pragma once

#include <string_view>

// Small helpers for the plain text the program scans: blanks around values, and the value of a
// named line in a block of "Name: value" header lines.
namespace kestrel {

// A blank and a tab: what surrounds values in playlists, headers and hand-written files.
inline constexpr std::string_view kBlanks = " \t";

// `text` without the given characters at either end, at its start, or at its end.
std::string_view Trim(std::string_view text, std::string_view characters = kBlanks);
std::string_view TrimLeading(std::string_view text, std::string_view characters = kBlanks);
std::string_view TrimTrailing(std::string_view text, std::string_view characters = kBlanks);

// The value of header `name` in a block of "Name: value" lines separated by NUL, CR or LF and
// ended by an empty line (the LF of a CR LF pair is no empty line): the first line whose text
// before its colon is the name (ASCII case ignored, blanks around it allowed), with the blanks
// around the value removed. Empty when no line has the name.
std::string_view HeaderValue(std::string_view block, std::string_view name);

}  // namespace kestrel
