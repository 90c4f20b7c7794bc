#pragma once

#include "storage/seek_unit_rows.h"

// The seek unit in use (kSeekUnits in storage/seek_unit_rows.h gives the units): choosing it and
// seeking by it. User-interface thread only.
namespace kestrel {

// The amount of the current unit (seconds, or tracks for a track unit); 5 (the default unit's
// seconds) for the chapter unit or an index out of range.
int CurrentSeekAmount();

// A unit can be chosen when it is switched on; track units only while the playlist holds at
// least 2 items, the chapter unit only while the current item has chapters.
bool IsSeekUnitAvailable(int index);

// Moves the current unit to the next available one in `direction` (-1 or +1), without wrapping
// around at either end, and speaks its name. With one unit available it is spoken and kept;
// with none, the unit becomes "5 seconds".
void CycleSeekUnit(int direction);
// Speaks the name of the current unit.
void SpeakSeekUnit();

// Seek by the current unit: chapters move to the previous or next chapter; tracks skip through
// the playlist (with fewer than 2 items, the first time unit switched on is used instead); time
// units seek by their seconds.
void SeekBackward();
void SeekForward();

}  // namespace kestrel
