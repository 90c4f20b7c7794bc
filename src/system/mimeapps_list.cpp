#include "system/mimeapps_list.h"

#include <algorithm>

namespace kestrel {

std::vector<std::string> SplitDesktopIds(std::string_view value) {
  std::vector<std::string> ids;
  std::size_t at = 0;
  while (at <= value.size()) {
    std::size_t end = value.find(';', at);
    if (end == std::string_view::npos) end = value.size();
    std::string_view id = value.substr(at, end - at);
    while (!id.empty() && (id.front() == ' ' || id.front() == '\t')) id.remove_prefix(1);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.remove_suffix(1);
    // A desktop id is a file name: one holding a control character (a damaged list) names no
    // program, and the list could not be written back with it.
    const bool damaged = std::any_of(id.begin(), id.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (!id.empty() && !damaged) ids.emplace_back(id);
    at = end + 1;
  }
  return ids;
}

namespace {

std::string JoinDesktopIds(const std::vector<std::string>& ids) {
  std::string value;
  for (const std::string& id : ids) value += id + ";";
  return value;
}

}  // namespace

bool PrependDesktopId(IniDocument& list, std::string_view section, std::string_view type,
                      std::string_view desktop_id) {
  const std::optional<std::string> old_value = list.Find(section, type);
  std::vector<std::string> ids = old_value ? SplitDesktopIds(*old_value) : std::vector<std::string>{};
  if (!ids.empty() && ids.front() == desktop_id) return false;
  ids.erase(std::remove(ids.begin(), ids.end(), desktop_id), ids.end());
  ids.insert(ids.begin(), std::string(desktop_id));
  return list.Set(section, type, JoinDesktopIds(ids));
}

bool RemoveDesktopIdFor(IniDocument& list, std::string_view section, std::string_view type,
                        std::string_view desktop_id) {
  const std::optional<std::string> value = list.Find(section, type);
  if (!value) return false;
  std::vector<std::string> ids = SplitDesktopIds(*value);
  const auto kept_end = std::remove(ids.begin(), ids.end(), desktop_id);
  if (kept_end == ids.end()) return false;
  ids.erase(kept_end, ids.end());
  if (!ids.empty()) return list.Set(section, type, JoinDesktopIds(ids));
  list.Erase(section, type);
  // A section only we filled goes with our last entry.
  if (list.Entries(section).empty()) list.DeleteSection(section);
  return true;
}

bool RemoveDesktopId(IniDocument& list, std::string_view section, std::string_view desktop_id) {
  bool changed = false;
  for (const auto& entry : list.Entries(section)) {
    changed |= RemoveDesktopIdFor(list, section, entry.first, desktop_id);
  }
  return changed;
}

bool IsDefaultFor(const IniDocument& list, std::string_view type, std::string_view desktop_id) {
  const std::optional<std::string> value = list.Find(kDefaultApplicationsSection, type);
  if (!value) return false;
  const std::vector<std::string> ids = SplitDesktopIds(*value);
  return !ids.empty() && ids.front() == desktop_id;
}

}  // namespace kestrel
