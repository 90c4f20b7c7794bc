/*
 * Splits a playlist item at its last slash or backslash to get the file name, then takes the
 * extension from the last dot of that name.
 */
#include "base/file_names.h"

#include "base/utf8.h"

namespace kestrel {

std::string_view FileNameOf(std::string_view item) {
  const std::size_t separator = item.find_last_of("/\\");
  return separator == std::string_view::npos ? item : item.substr(separator + 1);
}

std::string ExtensionOf(std::string_view item) {
  const std::string_view name = FileNameOf(item);
  const std::size_t dot = name.rfind('.');
  // "dir.v2/Clip.MKV" gives ".mkv"; "dir.v2/README" gives an empty string.
  return dot == std::string_view::npos ? std::string() : AsciiLower(name.substr(dot));
}

}  // namespace kestrel
