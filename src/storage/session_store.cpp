/*
 * Stores the playback session in the settings file. [State] holds TrackCount, CurrentTrack,
 * LastFile and LastPosition, and [Playlist] holds the items as numbered Track keys. Reading bounds
 * each text by length and turns line forms back into items. Writing converts each item with
 * ItemAsLine, drops those that cannot be stored and renumbers the rest, moving the current index
 * with them. Load, Save and Forget wrap these in ReadIniFile or UpdateIniFile on SettingsFilePath.
 */
#include "storage/session_store.h"

#include <cmath>
#include <optional>

#include "base/item_lines.h"
#include "diag/logger.h"
#include "storage/ini_file.h"
#include "storage/ini_values.h"
#include "storage/numbered_keys.h"
#include "storage/setting_rows.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

constexpr std::string_view kState = "State";
constexpr std::string_view kPlaylist = "Playlist";
constexpr std::string_view kTrackPrefix = "Track";
constexpr std::size_t kLongestItem = 2047;
constexpr std::size_t kLongestPosition = 31;

// An int rule with default 0 and no limits, so a missing TrackCount or CurrentTrack reads as 0.
constexpr SettingRule kCountRule{SettingKind::kInt, 0};

}  // namespace

SessionState ReadSessionState(const IniDocument& document) {
  SessionState state;
  const int count = ReadIntSetting(document.Find(kState, "TrackCount"), kCountRule);
  for (NumberedValue& track :
       ReadNumberedValues(document, kPlaylist, kTrackPrefix, count, std::string::npos)) {
    // Cut once the path is whole again: a file URL is longer than the path it stands for.
    if (!track.value.empty()) state.tracks.push_back(CutToCharacters(ItemFromLine(track.value), kLongestItem));
  }
  state.current_track = ReadIntSetting(document.Find(kState, "CurrentTrack"), kCountRule);
  state.last_file = CutToCharacters(ItemFromLine(document.Find(kState, "LastFile").value_or("")), kLongestItem);
  // The position text is cut to 31 characters before parsing; a missing key parses as "0" and a
  // non-finite result becomes 0 below.
  const double position = ParseLeadingFraction(
      CutToCharacters(document.Find(kState, "LastPosition").value_or("0"), kLongestPosition));
  state.last_position = std::isfinite(position) ? position : 0.0;
  return state;
}

bool WriteSessionState(IniDocument& document, const std::vector<std::string>& tracks,
                       int current_index, double position_seconds) {
  document.ClearSection(kPlaylist);
  const bool index_valid = current_index >= 0 && static_cast<std::size_t>(current_index) < tracks.size();

  // Keep the numbering without gaps so the index still names the same item when read back.
  std::vector<std::string> kept;
  // An out-of-range index (-1, or 5 with three items) is written back unchanged and leads to an
  // empty LastFile. A valid one starts at -1 and is set only when its item survives.
  int kept_index = index_valid ? -1 : current_index;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    std::optional<std::string> line = ItemAsLine(tracks[i]);
    if (!line || !IniDocument::CanHoldValue(*line)) {
      LogText("SESSION", "an item whose name holds a line break was left out of the saved session");
      continue;
    }
    // Items {a, x, c} with x dropped and current index 2 put c at kept[1], so CurrentTrack becomes
    // 1. If the current item itself is dropped, the index stays -1.
    if (index_valid && static_cast<int>(i) == current_index) kept_index = static_cast<int>(kept.size());
    kept.push_back(std::move(*line));
  }

  // TrackCount matches the renumbered keys, so reading back asks for exactly the items kept.
  document.Set(kState, "TrackCount", FormatInt(static_cast<long long>(kept.size())));
  for (std::size_t i = 0; i < kept.size(); ++i) {
    document.Set(kPlaylist, NumberedKey(kTrackPrefix, static_cast<long long>(i)), kept[i]);
  }
  document.Set(kState, "CurrentTrack", FormatInt(kept_index));
  if (kept_index >= 0 && static_cast<std::size_t>(kept_index) < kept.size()) {
    document.Set(kState, "LastFile", kept[static_cast<std::size_t>(kept_index)]);
    document.Set(kState, "LastPosition",
                 FormatFixed(std::isfinite(position_seconds) ? position_seconds : 0.0, 2));
  } else {
    document.Set(kState, "LastFile", "");
    document.Set(kState, "LastPosition", "0");
  }
  // False when any item was left out; the rest was written regardless.
  return kept.size() == tracks.size();
}

void WriteForgottenSessionState(IniDocument& document) {
  document.ClearSection(kPlaylist);
  document.Set(kState, "LastFile", "");
  document.Set(kState, "LastPosition", "0");
  document.Set(kState, "TrackCount", "0");
  document.Set(kState, "CurrentTrack", "0");
}

SessionState LoadSessionState() { return ReadSessionState(ReadIniFile(SettingsFilePath())); }

bool SaveSessionState(const std::vector<std::string>& tracks, int current_index,
                      double position_seconds) {
  // An item left out has been logged; the rest of the session is saved all the same.
  return UpdateIniFile(SettingsFilePath(), [&](IniDocument& document) {
    WriteSessionState(document, tracks, current_index, position_seconds);
  });
}

bool ForgetSessionState() {
  return UpdateIniFile(SettingsFilePath(), WriteForgottenSessionState);
}

}  // namespace kestrel
