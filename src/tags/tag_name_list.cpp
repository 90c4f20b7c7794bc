/*
 * Looks up values in lists of NUL-ended "NAME=value" strings and maps player field names to RIFF
 * INFO item ids. Value walks the list one entry at a time and stops at the first empty entry or
 * when the bytes run out. RiffInfoId scans a fixed table.
 */
#include "tags/tag_name_list.h"

#include <array>

#include "base/utf8.h"
#include "tags/tag_text.h"

namespace kestrel::tag_list {
namespace {

struct RiffInfoName {
  std::string_view name;
  std::string_view id;
};
// Some ids appear twice (DATE and YEAR, TRACK and TRACKNUMBER), so the table is searched only from
// name to id.
constexpr std::array<RiffInfoName, 9> kRiffInfoIds = {{
    {"TITLE", "INAM"}, {"ARTIST", "IART"}, {"ALBUM", "IPRD"}, {"DATE", "ICRD"},
    {"YEAR", "ICRD"}, {"TRACK", "ITRK"}, {"TRACKNUMBER", "ITRK"}, {"GENRE", "IGNR"},
    {"COMMENT", "ICMT"},
}};

}  // namespace

std::string Value(std::string_view list, std::string_view name) {
  if (name.empty()) return {};
  while (!list.empty()) {
    const std::size_t end = list.find('\0');
    const std::string_view entry = list.substr(0, end);
    if (entry.empty()) return {};  // the empty string ends the list
    // The '=' test at name.size() keeps a longer name from matching: for "TITLE", the entry
    // "TITLESORT=x" has 'S' there. The size test keeps that index in range.
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        StartsWithIgnoreAsciiCase(entry, name)) {
      return tag_text::CleanUtf8(entry.substr(name.size() + 1));
    }
    // The last entry has no NUL after it, so the walk ends here rather than removing past the end.
    if (end == std::string_view::npos) return {};
    list.remove_prefix(end + 1);
  }
  return {};
}

std::string_view RiffInfoId(std::string_view name) {
  for (const RiffInfoName& row : kRiffInfoIds) {
    if (EqualsIgnoreAsciiCase(row.name, name)) return row.id;
  }
  return {};
}

}  // namespace kestrel::tag_list
