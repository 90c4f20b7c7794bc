#pragma once

// What every station directory reader must give for any answer: stations with a name and an
// address (or id), in valid UTF-8 when the answer was (received bodies always are).
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "radio/station_directories.h"
#include "radio/stream_resolution.h"

namespace kestrel::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

inline void CheckStations(const std::vector<StationResult>& stations, bool by_id) {
  for (const StationResult& station : stations) {
    Check(!station.name.empty());
    Check(by_id ? !station.id.empty() : !station.url.empty());
    Check(IsValidUtf8(station.name) && IsValidUtf8(station.url) && IsValidUtf8(station.location));
    Check(IsValidUtf8(StationDisplayText(station)));
  }
}

inline void CheckChoices(const std::vector<StreamChoice>& choices) {
  for (const StreamChoice& choice : choices) {
    Check(!choice.url.empty() && !choice.label.empty());
    Check(IsValidUtf8(choice.url) && IsValidUtf8(choice.label));
  }
}

}  // namespace kestrel::fuzz
