#pragma once

#include <iterator>
#include <string_view>

#include "storage/settings.h"

// The seek units: how far the seek keys move. Thirteen units in a fixed order, each switched on
// or off by its [Movement] key; [Movement] CurrentSeek holds the index of the one in use, so the
// order is stored data.
//
// The rows live here, below the transport, because the settings file reads them too: the
// [Movement] keys and their defaults come from these rows (settings_table.cpp). The transport
// reads them through engine/seek_units.h.
namespace kestrel {

enum class SeekUnitKind { kSeconds, kTracks, kChapter };

struct SeekUnit {
  int amount;  // seconds, tracks or chapters
  SeekUnitKind kind;
  const char* name;  // spoken through Translate
  std::string_view settings_key;  // its switch in [Movement]
  bool on_by_default;
  bool Settings::*enabled;
};

inline constexpr SeekUnit kSeekUnits[] = {
    {1, SeekUnitKind::kSeconds, "1 second", "Seek1s", false, &Settings::seek_1s},
    {5, SeekUnitKind::kSeconds, "5 seconds", "Seek5s", true, &Settings::seek_5s},
    {10, SeekUnitKind::kSeconds, "10 seconds", "Seek10s", false, &Settings::seek_10s},
    {30, SeekUnitKind::kSeconds, "30 seconds", "Seek30s", false, &Settings::seek_30s},
    {60, SeekUnitKind::kSeconds, "1 minute", "Seek1m", false, &Settings::seek_1m},
    {300, SeekUnitKind::kSeconds, "5 minutes", "Seek5m", false, &Settings::seek_5m},
    {600, SeekUnitKind::kSeconds, "10 minutes", "Seek10m", false, &Settings::seek_10m},
    {1800, SeekUnitKind::kSeconds, "30 minutes", "Seek30m", false, &Settings::seek_30m},
    {3600, SeekUnitKind::kSeconds, "1 hour", "Seek1h", false, &Settings::seek_1h},
    {1, SeekUnitKind::kTracks, "1 track", "Seek1t", false, &Settings::seek_1t},
    {5, SeekUnitKind::kTracks, "5 tracks", "Seek5t", false, &Settings::seek_5t},
    {10, SeekUnitKind::kTracks, "10 tracks", "Seek10t", false, &Settings::seek_10t},
    {1, SeekUnitKind::kChapter, "1 chapter", "ChapterSeek", true, &Settings::chapter_seek},
};

inline constexpr int kSeekUnitCount = static_cast<int>(std::size(kSeekUnits));
// The chapter unit is the last one.
inline constexpr int kChapterSeekUnit = kSeekUnitCount - 1;
static_assert(kSeekUnits[kChapterSeekUnit].kind == SeekUnitKind::kChapter);
// "5 seconds": the unit in use when no other can be.
inline constexpr int kDefaultSeekUnit = 1;
static_assert(kSeekUnits[kDefaultSeekUnit].kind == SeekUnitKind::kSeconds &&
              kSeekUnits[kDefaultSeekUnit].amount == 5);

}  // namespace kestrel
