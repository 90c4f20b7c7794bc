/*
 * Builds one short spoken line from a list of items: the prefix, then the shortened file names of
 * at most the first three items, then a translated count of the rest.
 */
#include "playlist/names_summary.h"

#include <algorithm>

#include "engine/media_item.h"
#include "engine/tag_info_texts.h"
#include "i18n/translate.h"
#include "storage/ini_values.h"

namespace kestrel {
namespace {

constexpr std::size_t kNamedItems = 3;
constexpr std::size_t kLongestName = 80;

std::string ShortName(std::string_view item) {
  const std::string_view name = FileNameOf(item);
  std::string cut = CutToCharacters(name, kLongestName);
  // The ellipsis is added only when the cut name came back shorter in bytes than the original.
  if (cut.size() < name.size()) cut += "...";
  return cut;
}

}  // namespace

std::string NamesSummary(std::string_view translated_prefix, const std::vector<std::string>& items) {
  if (items.empty()) return {};
  std::string text(translated_prefix);
  const std::size_t named = std::min(items.size(), kNamedItems);
  for (std::size_t i = 0; i < named; ++i) text += (i == 0 ? " " : ", ") + ShortName(items[i]);
  if (items.size() > named) {
    // With ten items, three are named and this adds "and 7 more".
    text += " " + FillPlaceholders(Translate("and %d more"), {std::to_string(items.size() - named)});
  }
  return text;
}

}  // namespace kestrel
