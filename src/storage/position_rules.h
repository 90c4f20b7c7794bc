#pragma once

#include <string>

// When a position is worth remembering: only for items at least `remember_minutes` long, and
// never when that setting is 0. Kept with the database, below both the opener (which restores)
// and the bookmarks code (which saves), so the two share one rule.
namespace kestrel {

bool IsLongEnoughToRemember(double length_seconds, int remember_minutes);

// The stored position of `path` to resume at, or 0: none stored, 0 stored, the item too short,
// or a position at or beyond the item's end.
double RememberedPositionFor(const std::string& path, double length_seconds, int remember_minutes);

// Stores `position` for `path` (any position, also 0 or the very end) when the item is long
// enough; true when stored.
bool RememberPositionFor(const std::string& path, double position, double length_seconds,
                         int remember_minutes);

}  // namespace kestrel
