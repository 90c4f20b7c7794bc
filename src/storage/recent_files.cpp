/*
 * Moves the recent-files list between a vector and the numbered File keys of [RecentFiles].
 * Reading asks for at most kMaxRecentFiles keys, turns each line back into an item with
 * ItemFromLine and cuts it to kLongestStoredPath characters. Writing clears the section, converts
 * each entry with ItemAsLine and numbers the ones stored without gaps.
 */
#include "storage/recent_files.h"

#include <optional>

#include "base/item_lines.h"
#include "diag/logger.h"
#include "storage/ini_values.h"
#include "storage/numbered_keys.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

constexpr std::string_view kSection = "RecentFiles";
constexpr std::string_view kPrefix = "File";

}  // namespace

std::vector<std::string> ReadRecentFiles(const IniDocument& document) {
  std::vector<std::string> files;
  // Cut once the path is whole again: a file URL is longer than the path it stands for.
  for (NumberedValue& entry : ReadNumberedValues(document, kSection, kPrefix, kMaxRecentFiles,
                                                 std::string::npos)) {
    if (!entry.value.empty()) files.push_back(CutToCharacters(ItemFromLine(entry.value), kLongestStoredPath));
  }
  return files;
}

bool WriteRecentFiles(IniDocument& document, const std::vector<std::string>& files) {
  document.ClearSection(kSection);
  bool all_written = true;
  int written = 0;
  for (const std::string& file : files) {
    // The cap counts entries written, so skipped ones take no slot: {"a", "", "b"} gives File0 "a"
    // and File1 "b".
    if (written == kMaxRecentFiles) break;
    if (file.empty()) continue;
    const std::optional<std::string> line = ItemAsLine(file);
    if (line && document.Set(kSection, NumberedKey(kPrefix, written), *line)) {
      ++written;
    } else {
      LogText("SETTINGS", "a recent file whose name holds a line break was left out of the settings");
      all_written = false;
    }
  }
  return all_written;
}

}  // namespace kestrel
