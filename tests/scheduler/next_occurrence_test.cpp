// When repeating events come due next: each rule in Paris and New York across both
// daylight-saving changes, month ends, leap years, and catching up after the player was closed.
#include "scheduler/next_occurrence.h"

#include <gtest/gtest.h>

#include <climits>

#include "scheduler/time_zone.h"

namespace kestrel {
namespace {

using test::Local;
using test::LocalText;
using test::ScopedTimeZone;

// A wall-clock minute in whichever zone is current; each test converts it with test::Local only
// after its ScopedTimeZone is up, so the same fields name a different instant in Paris and in New
// York.
struct Minute {
  int year, month, day, hour, minute;
};

// One step of one rule: from the due time `from`, the rule's next time must read as `to` on the
// local clock, and `why` is printed beside the zone when a row fails.
struct StepCase {
  const char* zone;
  int rule;
  Minute from;
  Minute to;
  const char* why;
};

// 2026: Paris moves to summer time on 29 March and back on 25 October; New York on 8 March and
// 1 November.
const StepCase kSteps[] = {
    {"Europe/Paris", kRepeatDaily, {2026, 3, 28, 7, 0}, {2026, 3, 29, 7, 0}, "daily over the spring change"},
    {"Europe/Paris", kRepeatDaily, {2026, 10, 24, 7, 0}, {2026, 10, 25, 7, 0}, "daily over the autumn change"},
    {"America/New_York", kRepeatDaily, {2026, 3, 7, 7, 0}, {2026, 3, 8, 7, 0}, "daily over the spring change"},
    {"America/New_York", kRepeatDaily, {2026, 10, 31, 7, 0}, {2026, 11, 1, 7, 0}, "daily over the autumn change"},
    {"Europe/Paris", kRepeatDaily, {2024, 2, 28, 7, 0}, {2024, 2, 29, 7, 0}, "a leap day"},
    {"Europe/Paris", kRepeatDaily, {2026, 12, 31, 23, 30}, {2027, 1, 1, 23, 30}, "into a new year"},
    {"Europe/Paris", kRepeatWeekly, {2026, 3, 25, 18, 0}, {2026, 4, 1, 18, 0}, "weekly over the spring change"},
    {"America/New_York", kRepeatWeekly, {2026, 10, 28, 18, 0}, {2026, 11, 4, 18, 0}, "weekly over the autumn change"},
    {"Europe/Paris", kRepeatWeekdays, {2026, 3, 27, 18, 0}, {2026, 3, 30, 18, 0}, "Friday to Monday, over the change"},
    {"America/New_York", kRepeatWeekdays, {2026, 10, 30, 7, 0}, {2026, 11, 2, 7, 0}, "Friday to Monday, over the change"},
    {"America/New_York", kRepeatWeekdays, {2026, 3, 9, 7, 0}, {2026, 3, 10, 7, 0}, "Monday to Tuesday"},
    {"Europe/Paris", kRepeatWeekends, {2026, 3, 28, 10, 0}, {2026, 3, 29, 10, 0}, "Saturday to Sunday, the change between"},
    {"Europe/Paris", kRepeatWeekends, {2026, 10, 25, 10, 0}, {2026, 10, 31, 10, 0}, "Sunday to Saturday"},
    {"America/New_York", kRepeatWeekends, {2026, 3, 4, 10, 0}, {2026, 3, 7, 10, 0}, "Wednesday to Saturday"},
    {"Europe/Paris", kRepeatMonthly, {2025, 1, 31, 10, 0}, {2025, 3, 3, 10, 0}, "31 January runs into March"},
    {"Europe/Paris", kRepeatMonthly, {2024, 1, 31, 10, 0}, {2024, 3, 2, 10, 0}, "the same in a leap year"},
    {"Europe/Paris", kRepeatMonthly, {2025, 12, 15, 10, 0}, {2026, 1, 15, 10, 0}, "December to January"},
    {"Europe/Paris", kRepeatMonthly, {2026, 3, 15, 9, 0}, {2026, 4, 15, 9, 0}, "monthly over the spring change"},
    {"Europe/Paris", kRepeatMonthly, {2026, 10, 15, 9, 0}, {2026, 11, 15, 9, 0}, "monthly over the autumn change"},
    {"America/New_York", kRepeatMonthly, {2026, 2, 20, 7, 0}, {2026, 3, 20, 7, 0}, "monthly over the spring change"},
    {"America/New_York", kRepeatMonthly, {2026, 10, 20, 7, 0}, {2026, 11, 20, 7, 0}, "monthly over the autumn change"},
    {"America/New_York", kRepeatMonthly, {2024, 2, 29, 7, 0}, {2024, 3, 29, 7, 0}, "from a leap day"},
    // 02:30 does not exist in Paris on 29 March 2026: that day it comes an hour later.
    {"Europe/Paris", kRepeatDaily, {2026, 3, 28, 2, 30}, {2026, 3, 29, 3, 30}, "into the skipped hour"},
};

// Results are compared as LocalText, not as seconds, because the rules keep the wall-clock time:
// daily from 28 March 07:00 Paris to 29 March 07:00 is only 23 hours of seconds across the spring
// change, yet both read 07:00.
TEST(NextOccurrence, EachRuleKeepsTheWallClockTimeInBothZonesAcrossBothChanges) {
  for (const StepCase& step : kSteps) {
    // Declared inside the loop so each row converts its own `from` and `to` under its own zone;
    // Local reads whatever zone is current.
    ScopedTimeZone zone(step.zone);
    const std::int64_t from = Local(step.from.year, step.from.month, step.from.day, step.from.hour, step.from.minute);
    const std::int64_t to = Local(step.to.year, step.to.month, step.to.day, step.to.hour, step.to.minute);
    // The ASSERT stops the whole test at the first row with no next time, since printing LocalText
    // of an empty optional is not possible.
    const std::optional<std::int64_t> next = NextOccurrence(from, step.rule);
    ASSERT_TRUE(next.has_value()) << step.zone << ": " << step.why;
    EXPECT_EQ(LocalText(*next), LocalText(to)) << step.zone << ": " << step.why;
  }
}

// No next time for kRepeatOnce, for rule numbers outside the known ones (6 and -1 here), or for
// times at either end of the 64-bit range.
TEST(NextOccurrence, OnceUnknownRulesAndTimesBeyondTheCalendarHaveNone) {
  ScopedTimeZone zone("Europe/Paris");
  const std::int64_t t = Local(2026, 5, 1, 12, 0);
  EXPECT_FALSE(NextOccurrence(t, kRepeatOnce));
  EXPECT_FALSE(NextOccurrence(t, 6));
  EXPECT_FALSE(NextOccurrence(t, -1));
  // At INT64_MAX, stepping on by a day cannot be represented, so the answer must be none rather
  // than a wrapped-round time.
  EXPECT_FALSE(NextOccurrence(INT64_MAX, kRepeatDaily));   // a hand-edited time
  EXPECT_FALSE(NextOccurrence(INT64_MIN, kRepeatMonthly));
}

// `due` is the stored time, `now` the moment the player catches up, and `next` the first
// occurrence strictly after `now`.
struct CatchUpCase {
  const char* zone;
  int rule;
  Minute due;
  Minute now;
  Minute next;
  const char* why;
};

// Worked rows: daily due 27 March 07:00 with now 30 March 09:00 passes 28, 29 and 30 March at
// 07:00, none after now, and lands on 31 March; with now at 06:59 on 30 March, that day's 07:00 is
// already after it. Monthly from 31 January goes to 3 March, then steps from the 3rd, so with now
// 10 March it gives 3 April, not 30 or 31 March.
const CatchUpCase kCatchUps[] = {
    {"America/New_York", kRepeatWeekdays, {2026, 10, 30, 7, 0}, {2026, 10, 30, 7, 1}, {2026, 11, 2, 7, 0},
     "fired on Friday: Monday 07:00, the clocks changed over the weekend"},
    {"Europe/Paris", kRepeatDaily, {2026, 3, 27, 7, 0}, {2026, 3, 30, 9, 0}, {2026, 3, 31, 7, 0},
     "closed for three days"},
    {"Europe/Paris", kRepeatDaily, {2026, 3, 27, 7, 0}, {2026, 3, 30, 6, 59}, {2026, 3, 30, 7, 0},
     "closed for three days, back just before the time"},
    {"Europe/Paris", kRepeatDaily, {2020, 1, 1, 7, 0}, {2026, 6, 15, 12, 0}, {2026, 6, 16, 7, 0},
     "closed for years"},
    {"America/New_York", kRepeatWeekly, {2020, 1, 1, 18, 0}, {2026, 11, 5, 12, 0}, {2026, 11, 11, 18, 0},
     "a Wednesday, years later"},
    {"Europe/Paris", kRepeatWeekends, {2026, 3, 1, 10, 0}, {2026, 10, 26, 0, 0}, {2026, 10, 31, 10, 0},
     "a Sunday, months later"},
    {"Europe/Paris", kRepeatMonthly, {2025, 1, 31, 10, 0}, {2025, 3, 10, 0, 0}, {2025, 4, 3, 10, 0},
     "monthly, stepping from 3 March"},
};

// NextOccurrenceAfter takes the stale due time, the rule and now; the expectation is built under
// the same zone as the inputs so both sides read alike.
TEST(NextOccurrenceAfter, ARepeatingEventMissedWhileClosedMovesToItsFirstTimeAfterNow) {
  for (const CatchUpCase& c : kCatchUps) {
    ScopedTimeZone zone(c.zone);
    const std::optional<std::int64_t> next = NextOccurrenceAfter(
        Local(c.due.year, c.due.month, c.due.day, c.due.hour, c.due.minute), c.rule,
        Local(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute));
    ASSERT_TRUE(next.has_value()) << c.why;
    EXPECT_EQ(LocalText(*next), LocalText(Local(c.next.year, c.next.month, c.next.day, c.next.hour, c.next.minute)))
        << c.zone << ": " << c.why;
  }
}

// A due time thousands of years back: the monthly rule gives none rather than stepping month by
// month, while the daily rule still yields a time.
TEST(NextOccurrenceAfter, ATimeFromLongBeforeTheUsersCalendarGivesNone) {
  ScopedTimeZone zone("Europe/Paris");
  const std::int64_t now = Local(2026, 1, 1, 0, 0);
  // A hand-edited row from the year 5000 BC: ten thousand years of monthly steps are not taken.
  EXPECT_FALSE(NextOccurrenceAfter(-220000000000LL, kRepeatMonthly, now));
  // Daily rules leap over the years.
  const std::optional<std::int64_t> daily = NextOccurrenceAfter(-220000000000LL, kRepeatDaily, now);
  ASSERT_TRUE(daily.has_value());
  // The daily answer must lie after now and at most a day and an hour past it, the hour allowing
  // for a 25-hour day.
  EXPECT_GT(*daily, now);
  EXPECT_LE(*daily - now, 86400 + 3600);
}

}  // namespace
}  // namespace kestrel
