/*
 * Holds the editor's checks and conversions, which need no window. EventFromForm checks the name,
 * then the source, the duration and the due time, and returns the first problem it finds; it uses
 * ParseDurationMinutes for the typed minutes and LocalDueTime for the local date and time.
 * LocalMinuteOf goes the other way for display. MergeEdit combines three versions of a row, and
 * FindScheduledEvent fetches the current one by listing every event.
 */
#include "scheduler/event_form.h"

#include <charconv>
#include <climits>
#include <ctime>

#include "storage/database.h"

namespace kestrel {
namespace {

// Only spaces and tabs are trimmed; any other character is left for the parser to reject.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const RadioFavorite* FindFavorite(const std::vector<RadioFavorite>& favorites, int id) {
  for (const RadioFavorite& favorite : favorites) {
    if (favorite.id == id) return &favorite;
  }
  return nullptr;
}

template <typename T>
void TakeUnchanged(T& merged, const T& opened, const T& edited, const T& current) {
  // For example, with opened 08:00, edited 08:00 and current the next day at 08:00, the result is
  // current; with edited 09:00 the user's 09:00 wins.
  merged = edited == opened ? current : edited;
}

}  // namespace

std::optional<int> ParseDurationMinutes(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty()) return 0;
  // from_chars accepts a leading minus for a signed type, so this check is what rejects "-5". A
  // plus sign or a letter also fails here.
  if (text.front() < '0' || text.front() > '9') return std::nullopt;
  long long minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  // "5 min" stops short of the end and is rejected. Values too large for long long set an error,
  // and values past INT_MAX are refused. For example, "  90 " gives 90.
  if (error != std::errc() || end != text.data() + text.size() || minutes > INT_MAX) return std::nullopt;
  return static_cast<int>(minutes);
}

std::optional<std::int64_t> LocalDueTime(const LocalMinute& due) {
  std::tm fields{};
  fields.tm_year = due.year - 1900;
  fields.tm_mon = due.month - 1;
  fields.tm_mday = due.day;
  fields.tm_hour = due.hour;
  fields.tm_min = due.minute;
  // -1 lets mktime decide daylight saving for that day. A time skipped by a change is normalized
  // by mktime rather than refused.
  fields.tm_isdst = -1;
  // mktime sets the weekday on success. An unchanged -1 therefore separates a failure from a valid
  // result one second before 1970.
  fields.tm_wday = -1;
  const std::time_t made = std::mktime(&fields);
  if (made == static_cast<std::time_t>(-1) && fields.tm_wday == -1) return std::nullopt;
  return static_cast<std::int64_t>(made);
}

LocalMinute LocalMinuteOf(std::int64_t t) {
  const auto seconds = static_cast<std::time_t>(t);
  std::tm local{};
  // If localtime_r fails, the default LocalMinute is returned: 1970-01-01 00:00.
  if (localtime_r(&seconds, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::variant<ScheduledEvent, FormProblem> EventFromForm(const EventForm& form,
                                                        const std::vector<RadioFavorite>& favorites) {
  if (form.name.empty()) return FormProblem{FormField::kName, "Please enter a name."};
  ScheduledEvent event;
  event.name = form.name;
  event.action = form.action;
  event.source_type = form.source_type;
  // Code 1 is the Radio row, as listed in the editor's kSourceTexts.
  if (form.source_type == 1) {
    const RadioFavorite* favorite = FindFavorite(favorites, form.radio_id);
    if (!favorite) return FormProblem{FormField::kRadio, "Please select a radio station."};
    // The station's address is stored as the path, read from the favorites as passed in.
    event.source_path = favorite->url;
    event.radio_station_id = favorite->id;
  } else {
    if (form.file.empty()) return FormProblem{FormField::kFile, "Please select a file."};
    event.source_path = form.file;
    // File events store station id 0.
    event.radio_station_id = 0;
  }
  const std::optional<int> minutes = ParseDurationMinutes(form.duration);
  if (!minutes) {
    return FormProblem{FormField::kDuration, "Please enter the duration as a whole number of minutes (0 = no limit)."};
  }
  event.duration = *minutes;
  const std::optional<std::int64_t> due = LocalDueTime(form.due);
  if (!due) return FormProblem{FormField::kDate, "Please enter a date and time that exist."};
  event.scheduled_time = *due;
  event.repeat_type = form.repeat_type;
  event.stop_action = form.stop_action;
  event.enabled = form.enabled;
  return event;
}

ScheduledEvent MergeEdit(const ScheduledEvent& opened, const ScheduledEvent& edited,
                         const ScheduledEvent& current) {
  ScheduledEvent merged = edited;
  // The id and last_run always come from the stored row; every other field comes from the edit
  // unless TakeUnchanged picks the current value.
  merged.id = current.id;
  merged.last_run = current.last_run;
  TakeUnchanged(merged.scheduled_time, opened.scheduled_time, edited.scheduled_time, current.scheduled_time);
  TakeUnchanged(merged.enabled, opened.enabled, edited.enabled, current.enabled);
  return merged;
}

std::optional<ScheduledEvent> FindScheduledEvent(int id) {
  for (ScheduledEvent& event : ListScheduledEvents()) {
    // Returns nothing if no listed event has this id, for example one deleted while the editor was
    // open.
    if (event.id == id) return std::move(event);
  }
  return std::nullopt;
}

}  // namespace kestrel
