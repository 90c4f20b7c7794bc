#pragma once

#include <cstdint>
#include <optional>

// When a repeating scheduled event is due next. Times are whole seconds since 1970 UTC; the rules
// work on the local calendar (the TZ the C library uses), so an event set for 07:00 stays at
// 07:00 on the wall clock across daylight-saving changes.
namespace kestrel {

// The repeat rules of a scheduled event, as stored.
enum RepeatRule : int {
  kRepeatOnce = 0,
  kRepeatDaily = 1,
  kRepeatWeekly = 2,
  kRepeatWeekdays = 3,  // Monday to Friday
  kRepeatWeekends = 4,  // Saturday and Sunday
  kRepeatMonthly = 5,
};

// One step of `repeat_type` after the due time `t`, at the same local time of day: the next day,
// the same weekday a week on, the next Monday-to-Friday day, the next Saturday or Sunday, or the
// same day of the next month (a day the month lacks runs on into the next: 31 January gives
// 3 March, 2 March in a leap year). A local time skipped by a daylight-saving change comes an
// hour later that day. Nothing for "once", an unknown rule or a time the calendar cannot hold.
std::optional<std::int64_t> NextOccurrence(std::int64_t t, int repeat_type);

// The first occurrence after `now`, counted in steps of the rule from `t` (at least one step):
// where a repeating event goes once it has fired, however long the player was closed. Nothing
// when NextOccurrence gives nothing on the way.
std::optional<std::int64_t> NextOccurrenceAfter(std::int64_t t, int repeat_type, std::int64_t now);

}  // namespace kestrel
