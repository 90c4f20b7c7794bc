/*
 * Keeps the current seek unit, an index into kSeekUnits held in the settings as current_seek, and
 * turns the seek commands into a chapter move, a playlist skip or a timed seek by that unit.
 * Whether a unit is available depends on its switch in the settings and on what plays now: track
 * units need two playlist items, and the chapter unit needs chapters. Cycling walks the available
 * units in table order and speaks the result.
 */
#include "engine/seek_units.h"

#include "engine/transport.h"
#include "engine/transport_hooks.h"
#include "i18n/translate.h"
#include "player/playlist.h"
#include "speech/speech.h"

namespace kestrel {
namespace {

bool InRange(int index) { return index >= 0 && index < kSeekUnitCount; }

// Each row names its switch as a pointer to a bool member of Settings; callers keep the index in
// range.
bool SwitchedOn(int index) { return TheSettings().*kSeekUnits[index].enabled; }

bool PlaylistCanSkip() { return ThePlaylist().items.size() >= 2; }

void SpeakUnitName(int index) { Speak(Translate(kSeekUnits[index].name)); }

int FirstAvailableUnit() {
  for (int index = 0; index < kSeekUnitCount; ++index) {
    if (IsSeekUnitAvailable(index)) return index;
  }
  return -1;
}

int CountAvailableUnits() {
  int count = 0;
  for (int index = 0; index < kSeekUnitCount; ++index) count += IsSeekUnitAvailable(index);
  return count;
}

// The first time unit switched on, in table order; -1 when none is.
int FirstTimeUnitOn() {
  for (int index = 0; index < kSeekUnitCount; ++index) {
    if (kSeekUnits[index].kind == SeekUnitKind::kSeconds && SwitchedOn(index)) return index;
  }
  return -1;
}

void SeekByUnit(int sign) {
  const int current = TheSettings().current_seek;
  // An out-of-range current_seek seeks by time, and CurrentSeekAmount then falls back to the
  // default unit's seconds.
  const SeekUnitKind kind = InRange(current) ? kSeekUnits[current].kind : SeekUnitKind::kSeconds;
  switch (kind) {
    case SeekUnitKind::kChapter:
      if (!CurrentItemHasChapters()) return;
      if (sign < 0) {
        PreviousChapter();
      } else {
        NextChapter();
      }
      return;
    case SeekUnitKind::kTracks:
      if (PlaylistCanSkip()) {
        SkipTracks(sign * kSeekUnits[current].amount);
      } else if (const int fallback = FirstTimeUnitOn(); fallback >= 0) {
        SeekBy(sign * kSeekUnits[fallback].amount);
      }
      return;
    case SeekUnitKind::kSeconds:
      SeekBy(sign * CurrentSeekAmount());
      return;
  }
}

}  // namespace

int CurrentSeekAmount() {
  const int current = TheSettings().current_seek;
  if (!InRange(current) || kSeekUnits[current].kind == SeekUnitKind::kChapter) {
    return kSeekUnits[kDefaultSeekUnit].amount;
  }
  return kSeekUnits[current].amount;
}

bool IsSeekUnitAvailable(int index) {
  if (!InRange(index) || !SwitchedOn(index)) return false;
  switch (kSeekUnits[index].kind) {
    case SeekUnitKind::kSeconds:
      return true;
    case SeekUnitKind::kTracks:
      return PlaylistCanSkip();
    case SeekUnitKind::kChapter:
      return CurrentItemHasChapters();
  }
  return false;
}

void CycleSeekUnit(int direction) {
  int& current = TheSettings().current_seek;
  const int first = FirstAvailableUnit();
  if (first < 0) {
    current = kDefaultSeekUnit;
    SpeakUnitName(current);
    return;
  }
  // A unit that is no longer available, such as the chapter unit after moving to an item without
  // chapters, is replaced by the first available unit before stepping.
  if (!IsSeekUnitAvailable(current)) current = first;
  if (CountAvailableUnits() > 1) {
    const int step = direction < 0 ? -1 : 1;
    // The walk ends at either end of the table without wrapping, so +1 from the last available
    // unit keeps it.
    for (int index = current + step; InRange(index); index += step) {
      if (IsSeekUnitAvailable(index)) {
        current = index;
        break;
      }
    }
  }
  SpeakUnitName(current);
}

void SpeakSeekUnit() {
  const int current = TheSettings().current_seek;
  if (InRange(current)) SpeakUnitName(current);
}

void SeekBackward() { SeekByUnit(-1); }
void SeekForward() { SeekByUnit(+1); }

}  // namespace kestrel
