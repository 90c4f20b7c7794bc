#include "scheduler/next_occurrence.h"

#include <ctime>

namespace kestrel {
namespace {

constexpr int kSecondsPerDay = 86400;
// Monthly steps taken at most when catching up (a thousand years of them); a stored time further
// back than that is not a time the user gave.
constexpr int kMostMonthlySteps = 12000;

bool BreakLocal(std::int64_t t, std::tm& local) {
  const auto seconds = static_cast<std::time_t>(t);
  if (static_cast<std::int64_t>(seconds) != t) return false;
  return localtime_r(&seconds, &local) != nullptr;
}

// The local calendar time `fields` names, the C library deciding whether daylight saving applies
// on that day (it does not carry over from the day the fields came from).
std::optional<std::int64_t> MakeLocal(std::tm fields) {
  fields.tm_isdst = -1;
  fields.tm_wday = -1;  // mktime fills it on success; -1 is also a valid result time
  const std::time_t made = std::mktime(&fields);
  if (made == static_cast<std::time_t>(-1) && fields.tm_wday == -1) return std::nullopt;
  return static_cast<std::int64_t>(made);
}

bool IsWeekday(int wday) { return wday >= 1 && wday <= 5; }

// How many calendar days on from a day of weekday `wday` the rule's next day lies.
int DaysToNext(int repeat_type, int wday) {
  switch (repeat_type) {
    case kRepeatDaily: return 1;
    case kRepeatWeekly: return 7;
    default: break;
  }
  const bool want_weekday = repeat_type == kRepeatWeekdays;
  for (int days = 1;; ++days) {
    if (IsWeekday((wday + days) % 7) == want_weekday) return days;
  }
}

bool IsDayRule(int repeat_type) {
  return repeat_type >= kRepeatDaily && repeat_type <= kRepeatWeekends;
}

// `local` moved on by `days` calendar days, same time of day.
std::optional<std::int64_t> AddDays(std::tm local, std::int64_t days) {
  const std::int64_t mday = local.tm_mday + days;
  if (mday > 2000000000 || mday < -2000000000) return std::nullopt;
  local.tm_mday = static_cast<int>(mday);
  return MakeLocal(local);
}

}  // namespace

std::optional<std::int64_t> NextOccurrence(std::int64_t t, int repeat_type) {
  std::tm local{};
  if (!BreakLocal(t, local)) return std::nullopt;
  if (IsDayRule(repeat_type)) return AddDays(local, DaysToNext(repeat_type, local.tm_wday));
  if (repeat_type == kRepeatMonthly) {
    // mktime carries month 12 into January of the next year, and a day past the month's end
    // into the month after.
    local.tm_mon += 1;
    return MakeLocal(local);
  }
  return std::nullopt;
}

std::optional<std::int64_t> NextOccurrenceAfter(std::int64_t t, int repeat_type, std::int64_t now) {
  std::optional<std::int64_t> next = NextOccurrence(t, repeat_type);
  if (!next || *next > now) return next;
  if (IsDayRule(repeat_type)) {
    // Long closed: leap over the whole weeks, two days short of now so that a daylight-saving
    // hour cannot carry the leap past the first occurrence after now; then step.
    std::tm local{};
    if (!BreakLocal(*next, local)) return std::nullopt;
    const std::int64_t whole_weeks = (now - *next) / kSecondsPerDay / 7 - 1;
    if (whole_weeks > 0) {
      std::optional<std::int64_t> leapt = AddDays(local, whole_weeks * 7);
      if (leapt && *leapt <= now) next = leapt;
    }
  }
  for (int steps = 0; next && *next <= now; ++steps) {
    if (steps > kMostMonthlySteps) return std::nullopt;
    next = NextOccurrence(*next, repeat_type);
  }
  return next;
}

}  // namespace kestrel
