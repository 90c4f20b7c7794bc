#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/database_records.h"

// The scheduled event editor's rules, apart from its window: what its fields must hold, the due
// time they name in local time, and what is written back when the schedule changed the event
// while the editor was open.
namespace kestrel {

// A local date and time to the minute.
struct LocalMinute {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;
  int hour = 0;
  int minute = 0;
};

// What the editor's controls hold.
struct EventForm {
  std::string name;
  int action = 0;
  int source_type = 0;
  std::string file;
  int radio_id = -1;  // the chosen favorite's id; -1 when none is chosen
  LocalMinute due;
  int repeat_type = 0;
  std::string duration;  // as typed
  int stop_action = 0;
  bool enabled = true;
};

enum class FormField { kName, kRadio, kFile, kDuration, kDate };

// A field the user must mend, and the English text that says how.
struct FormProblem {
  FormField field;
  const char* message;
};

// The event the form describes, or its first problem, checked in this order: an empty name, a
// radio event without a station (the favorite's address is read from `favorites`, as they are
// now), a file event without a file, a duration that is not a whole number of minutes from 0 to
// 2147483647. `id` and `last_run` are left as in a new event.
std::variant<ScheduledEvent, FormProblem> EventFromForm(const EventForm& form,
                                                        const std::vector<RadioFavorite>& favorites);

// The minutes typed in the duration field (spaces around are allowed; empty is 0); nothing for
// anything else, a sign included, or more than fits a 32-bit count.
std::optional<int> ParseDurationMinutes(std::string_view text);

// The local date and time as seconds since 1970, the C library deciding whether daylight saving
// applies; nothing for a time it cannot convert.
std::optional<std::int64_t> LocalDueTime(const LocalMinute& due);
// The local date and time of `t`, seconds dropped.
LocalMinute LocalMinuteOf(std::int64_t t);

// The row to store when the editor opened on `opened`, the user made it `edited`, and the store
// now holds `current`. The schedule may have fired the event meanwhile, moving its due time on
// or switching it off: those two fields come from `current` unless the user changed them; the
// rest, which only the user changes, from `edited`.
ScheduledEvent MergeEdit(const ScheduledEvent& opened, const ScheduledEvent& edited,
                         const ScheduledEvent& current);

// The stored event with this id, as it is now.
std::optional<ScheduledEvent> FindScheduledEvent(int id);

}  // namespace kestrel
