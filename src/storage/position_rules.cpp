/*
 * Decides whether a file is long enough to keep its playback place, and loads or saves that place
 * through the database only when it is.
 */
#include "storage/position_rules.h"

#include "storage/database.h"

namespace kestrel {

bool IsLongEnoughToRemember(double length_seconds, int remember_minutes) {
  // With 30 minutes, only files of 1800 seconds or more count; 0 or less turns remembering off.
  return remember_minutes > 0 && length_seconds >= remember_minutes * 60.0;
}

double RememberedPositionFor(const std::string& path, double length_seconds,
                             int remember_minutes) {
  if (!IsLongEnoughToRemember(length_seconds, remember_minutes)) return 0;
  const double position = LoadPosition(path);
  // A stored place at or past the end plays from the start.
  return position > 0 && length_seconds > position ? position : 0;
}

bool RememberPositionFor(const std::string& path, double position, double length_seconds,
                         int remember_minutes) {
  if (!IsLongEnoughToRemember(length_seconds, remember_minutes)) return false;
  return SavePosition(path, position);
}

}  // namespace kestrel
