// The editor's rules apart from its window: the order of its checks, the duration typed, the
// local due time, and what is written back over an event the schedule moved meanwhile.
#include "scheduler/event_form.h"

#include <gtest/gtest.h>

#include "scheduler/time_zone.h"

namespace kestrel {
namespace {

TEST(EventForm, DurationIsAWholeNumberOfMinutesOrIsRefused) {
  struct Case {
    const char* typed;
    std::optional<int> minutes;
  };
  const Case cases[] = {
      {"0", 0}, {"", 0}, {" 30 ", 30}, {"2147483647", 2147483647},
      {"2147483648", std::nullopt},      // 2^31 minutes: once the overflow of a 32-bit timer
      {"99999999999999999999", std::nullopt},
      {"-5", std::nullopt}, {"+5", std::nullopt}, {"thirty", std::nullopt}, {"30 min", std::nullopt},
      {"1.5", std::nullopt}, {"3 0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDurationMinutes(c.typed), c.minutes) << '"' << c.typed << '"';
}

EventForm FileForm() {
  EventForm form;
  form.name = "News";
  form.file = "/music/news.mp3";
  form.due = {2026, 3, 29, 7, 0};
  form.duration = "30";
  return form;
}

const char* ProblemOf(const EventForm& form, const std::vector<RadioFavorite>& favorites = {}) {
  const auto read = EventFromForm(form, favorites);
  const auto* problem = std::get_if<FormProblem>(&read);
  return problem ? problem->message : "";
}

TEST(EventForm, ProblemsAreFoundInTheEditorsOrder) {
  EventForm form = FileForm();
  form.name.clear();
  form.file.clear();
  form.duration = "x";
  EXPECT_STREQ(ProblemOf(form), "Please enter a name.");
  form.name = "News";
  EXPECT_STREQ(ProblemOf(form), "Please select a file.");
  form.file = "/music/news.mp3";
  EXPECT_STREQ(ProblemOf(form), "Please enter the duration as a whole number of minutes (0 = no limit).");
  form.source_type = 1;  // radio, with no station chosen
  EXPECT_STREQ(ProblemOf(form), "Please select a radio station.");
  form.radio_id = 7;     // a station deleted since the editor opened
  EXPECT_STREQ(ProblemOf(form, {{3, "Other", "http://other.test/", 0, 0}}), "Please select a radio station.");
}

TEST(EventForm, ARadioEventTakesTheStationsAddressAsStoredNow) {
  test::ScopedTimeZone zone("Europe/Paris");
  EventForm form = FileForm();
  form.source_type = 1;
  form.radio_id = 7;
  form.action = 1;
  form.repeat_type = 3;
  form.stop_action = 2;
  const auto read = EventFromForm(form, {{3, "Other", "http://other.test/", 0, 0}, {7, "FIP", "http://fip.test/live", 0, 0}});
  ASSERT_TRUE(std::holds_alternative<ScheduledEvent>(read));
  const ScheduledEvent& event = std::get<ScheduledEvent>(read);
  EXPECT_EQ(event.source_path, "http://fip.test/live");
  EXPECT_EQ(event.radio_station_id, 7);
  EXPECT_EQ(event.duration, 30);
  EXPECT_EQ(event.scheduled_time, test::Local(2026, 3, 29, 7, 0));
  EXPECT_EQ(test::LocalText(event.scheduled_time), "2026-03-29 07:00 Sun");
  EXPECT_EQ(event.repeat_type, 3);
  EXPECT_EQ(event.stop_action, 2);
}

TEST(EventForm, TheLocalTimeOfTheFormIsTheDayItNamesInEitherZone) {
  for (const char* name : {"Europe/Paris", "America/New_York"}) {
    test::ScopedTimeZone zone(name);
    // Summer and winter time, as the C library decides for the day.
    for (const LocalMinute due : {LocalMinute{2026, 7, 1, 7, 0}, LocalMinute{2026, 12, 1, 7, 0}}) {
      const std::optional<std::int64_t> t = LocalDueTime(due);
      ASSERT_TRUE(t.has_value());
      const LocalMinute back = LocalMinuteOf(*t);
      EXPECT_EQ(back.year, due.year);
      EXPECT_EQ(back.month, due.month);
      EXPECT_EQ(back.day, due.day);
      EXPECT_EQ(back.hour, 7) << name;
      EXPECT_EQ(back.minute, 0);
    }
  }
}

TEST(EventForm, AnEditWritesOverTheRowAsItIsNowNotAsItWasOpened) {
  ScheduledEvent opened;
  opened.id = 4;
  opened.name = "News";
  opened.scheduled_time = 1000;
  opened.enabled = true;
  opened.last_run = 0;
  // Meanwhile the schedule fired it: moved on a day, marked as run.
  ScheduledEvent current = opened;
  current.scheduled_time = 1000 + 86400;
  current.last_run = 1010;
  // The user renamed it and left time and Enabled alone.
  ScheduledEvent edited = opened;
  edited.name = "Morning news";
  ScheduledEvent merged = MergeEdit(opened, edited, current);
  EXPECT_EQ(merged.name, "Morning news");
  EXPECT_EQ(merged.scheduled_time, 1000 + 86400);
  EXPECT_EQ(merged.last_run, 1010);
  EXPECT_TRUE(merged.enabled);

  // A one-time event fired and switched itself off; the user gave it a new time: both the new
  // time and the user's own choices stand, and it stays off as the schedule left it.
  current.enabled = false;
  edited.scheduled_time = 5000;
  merged = MergeEdit(opened, edited, current);
  EXPECT_EQ(merged.scheduled_time, 5000);
  EXPECT_FALSE(merged.enabled);
  edited.enabled = false;  // the user switched it off too
  EXPECT_FALSE(MergeEdit(opened, edited, current).enabled);
}

}  // namespace
}  // namespace kestrel
