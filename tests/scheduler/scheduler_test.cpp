// Firing and ending scheduled events on the null audio device: what plays, what is recorded and
// muted, what is said, and how each event moves on, with the store's clock set by the test.
#include "scheduler/scheduler.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "engine/open_media.h"
#include "playlist/navigation_fixture.h"
#include "recording/recording.h"
#include "scheduler/event_form.h"
#include "scheduler/next_occurrence.h"
#include "scheduler/time_zone.h"
#include "storage/database.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

std::int64_t& Clock() {
  static std::int64_t now = 0;
  return now;
}

class SchedulerTest : public test::NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    CloseDatabase();
    database_ = temp_.path() / "Kestrel.db";
    ASSERT_TRUE(OpenDatabaseAt(database_));
    Clock() = test::Local(2026, 3, 27, 7, 0);  // a Friday morning in Paris
    SetDatabaseClockForTesting([] { return Clock(); });
    fs::create_directories(recordings_);
    TheSettings().recording_path = recordings_.string();
    StartScheduler([this](int milliseconds) { timer_starts_.push_back(milliseconds); });
    a_ = Tone("a.wav", 30, 440);
    b_ = Tone("b.wav", 30, 660);
  }

  void TearDown() override {
    if (IsRecording()) StopRecording();
    StopScheduler();
    SetDatabaseClockForTesting(nullptr);
    CloseDatabase();
    NavigationTest::TearDown();
  }

  int Add(const std::string& name, int action, const std::string& source, std::int64_t when, int repeat = 0,
          int duration = 0, int stop = 0) {
    ScheduledEvent event;
    event.name = name;
    event.action = action;
    event.source_path = source;
    event.scheduled_time = when;
    event.repeat_type = repeat;
    event.duration = duration;
    event.stop_action = stop;
    const int id = AddScheduledEvent(event);
    EXPECT_GE(id, 0);
    return id;
  }

  // Everything said since the last call, as one text: texts queued in one turn are joined into
  // one utterance.
  std::string Said() {
    std::string text;
    for (const std::string& line : Spoken()) text += line + "\n";
    return text;
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  static ScheduledEvent Stored(int id) { return FindScheduledEvent(id).value_or(ScheduledEvent{}); }

  // Runs the duration timer out as the window would: each stretch falls due in turn.
  void RunDurationOut() {
    const std::size_t started = timer_starts_.size();
    ASSERT_GT(started, 0u);
    for (std::size_t fired = started - 1; fired < timer_starts_.size(); ++fired) OnDurationTimer();
  }

  std::vector<fs::path> Recordings() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(recordings_)) files.push_back(entry.path());
    return files;
  }

  test::ScopedTimeZone zone_{"Europe/Paris"};
  fs::path database_;
  fs::path recordings_ = temp_.path() / "recordings";
  std::vector<int> timer_starts_;
  std::string a_, b_;
};

TEST_F(SchedulerTest, TwoEventsInOneMinuteAreBothAnnouncedAndRunAndTheSecondPlays) {
  const std::int64_t now = Clock();
  const int first = Add("Alpha", kActionPlay, a_, now - 50);
  const int second = Add("Bravo", kActionPlay, b_, now - 10);
  const int later = Add("Later", kActionPlay, a_, now + 60);
  Spoken();
  FireDueEvents();
  EXPECT_EQ(OpenedPath(), b_);
  EXPECT_EQ(Now(), test::Heard::kPlaying);
  EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{b_});
  const std::string said = Said();
  EXPECT_EQ(Count(said, "Scheduled event: Alpha"), 1) << said;
  EXPECT_EQ(Count(said, "Scheduled event: Bravo"), 1) << said;
  for (int id : {first, second}) {
    EXPECT_EQ(Stored(id).last_run, now);
    EXPECT_FALSE(Stored(id).enabled) << "a one-time event switches itself off";
  }
  EXPECT_TRUE(Stored(later).enabled);
  EXPECT_EQ(Stored(later).last_run, 0);
  EXPECT_TRUE(timer_starts_.empty()) << "no duration, no end timer";

  FireDueEvents();  // the next minute: nothing is due again
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(SchedulerTest, ARecordingEventMutesRecordsAndAfterItsDurationStopsTheRecordingAndUnmutes) {
  Add("News", kActionRecord, a_, Clock(), kRepeatDaily, 30, kStopRecording);
  FireDueEvents();
  EXPECT_EQ(OpenedPath(), a_);
  EXPECT_TRUE(ThePlayerState().muted);
  EXPECT_TRUE(SchedulerHoldsMute());
  EXPECT_TRUE(IsRecording());
  EXPECT_EQ(timer_starts_, std::vector<int>{30 * 60000});
  Spoken();

  RunDurationOut();
  EXPECT_FALSE(IsRecording());
  EXPECT_FALSE(ThePlayerState().muted);
  EXPECT_FALSE(SchedulerHoldsMute());
  EXPECT_EQ(Now(), test::Heard::kPlaying) << "only the recording was to stop";
  EXPECT_EQ(Count(Said(), "Scheduled recording ended"), 1);
  ASSERT_EQ(Recordings().size(), 1u);
  EXPECT_EQ(Recordings().front().extension(), ".wav");
}

TEST_F(SchedulerTest, EachStopActionStopsWhatItNames) {
  struct Case {
    int stop;
    test::Heard heard;
    bool recording;
    const char* said;
  };
  const Case cases[] = {
      {kStopBoth, test::Heard::kStopped, false, "Scheduled event ended"},
      {kStopPlayback, test::Heard::kStopped, true, "Scheduled playback ended"},
      {kStopRecording, test::Heard::kPlaying, false, "Scheduled recording ended"},
  };
  for (const Case& c : cases) {
    Add("Both", kActionPlayAndRecord, a_, Clock(), kRepeatOnce, 1, c.stop);
    FireDueEvents();
    ASSERT_TRUE(IsRecording()) << c.said;
    EXPECT_FALSE(ThePlayerState().muted) << "a play-and-record event is heard";
    Spoken();
    RunDurationOut();
    EXPECT_EQ(Now(), c.heard) << c.said;
    EXPECT_EQ(IsRecording(), c.recording) << c.said;
    EXPECT_EQ(Count(Said(), c.said), 1) << c.said;
    if (IsRecording()) StopRecording();
    Clock() += 60;
  }
  // An unknown stop action stops nothing and says nothing.
  Add("Odd", kActionPlay, a_, Clock(), kRepeatOnce, 1, 7);
  FireDueEvents();
  Spoken();
  RunDurationOut();
  EXPECT_EQ(Now(), test::Heard::kPlaying);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(SchedulerTest, TheUsersOwnMuteIsNotTheSchedulersToLift) {
  ThePlayerState().muted = true;  // muted by the user (U) before the event
  Add("News", kActionRecord, a_, Clock(), kRepeatOnce, 5, kStopRecording);
  FireDueEvents();
  EXPECT_FALSE(SchedulerHoldsMute());
  RunDurationOut();
  EXPECT_TRUE(ThePlayerState().muted) << "still the user's mute";
  ThePlayerState().muted = false;

  // A recording event mutes; an event to be heard that comes before its end lifts that mute.
  Clock() += 60;
  Add("Record", kActionRecord, a_, Clock(), kRepeatOnce, 60, kStopRecording);
  FireDueEvents();
  EXPECT_TRUE(ThePlayerState().muted);
  Clock() += 60;
  Add("Listen", kActionPlay, b_, Clock());
  FireDueEvents();
  EXPECT_FALSE(ThePlayerState().muted);
  EXPECT_FALSE(SchedulerHoldsMute());
}

TEST_F(SchedulerTest, ALaterDurationReplacesTheRunningOneAndLongDurationsRunInStretches) {
  Add("Short", kActionPlay, a_, Clock(), kRepeatOnce, 5, kStopBoth);
  FireDueEvents();
  EXPECT_EQ(timer_starts_, std::vector<int>{5 * 60000});
  // 3000 minutes: more than a day at once would be too much for the timer; once 2^31 ms
  // (35792 minutes) overflowed it.
  Clock() += 60;
  Add("Long", kActionPlay, b_, Clock(), kRepeatOnce, 3000, kStopPlayback);
  FireDueEvents();
  Spoken();
  ASSERT_EQ(timer_starts_.size(), 2u);
  EXPECT_EQ(timer_starts_[1], 86400000);
  OnDurationTimer();
  OnDurationTimer();
  EXPECT_EQ(timer_starts_, (std::vector<int>{5 * 60000, 86400000, 86400000, 7200000}));
  EXPECT_EQ(Now(), test::Heard::kPlaying);
  EXPECT_TRUE(Spoken().empty());
  OnDurationTimer();  // the last stretch: the long event's own stop action
  EXPECT_EQ(Now(), test::Heard::kStopped);
  EXPECT_EQ(Count(Said(), "Scheduled playback ended"), 1);
  OnDurationTimer();  // a stray tick after the end does nothing
  EXPECT_TRUE(Spoken().empty());

  // The longest duration the editor takes counts down without overflow.
  Clock() += 60;
  Add("Longest", kActionPlay, a_, Clock(), kRepeatOnce, 2147483647, kStopPlayback);
  FireDueEvents();
  EXPECT_EQ(timer_starts_.back(), 86400000);
}

TEST_F(SchedulerTest, RepeatingEventsMoveToTheirFirstTimeAfterNowEvenAfterDaysClosed) {
  // Due Friday 07:00 and fired; then the player was closed until Monday 09:00.
  const int weekdays = Add("Morning", kActionPlay, a_, test::Local(2026, 3, 27, 7, 0), kRepeatWeekdays);
  FireDueEvents();
  EXPECT_EQ(test::LocalText(Stored(weekdays).scheduled_time), "2026-03-30 07:00 Mon");
  EXPECT_TRUE(Stored(weekdays).enabled);

  // A daily event last due three days ago fires once at the first tick, then waits for
  // tomorrow 07:00 (not for a time already past).
  Clock() = test::Local(2026, 3, 30, 9, 0);
  const int daily = Add("Daily", kActionPlay, b_, test::Local(2026, 3, 27, 7, 0), kRepeatDaily);
  Spoken();
  FireDueEvents();
  std::string said = Said();
  EXPECT_EQ(Count(said, "Scheduled event: Daily"), 1) << said;
  EXPECT_EQ(Count(said, "Scheduled event: Morning"), 1) << "Monday's was due at 07:00";
  EXPECT_EQ(test::LocalText(Stored(daily).scheduled_time), "2026-03-31 07:00 Tue");
  EXPECT_EQ(test::LocalText(Stored(weekdays).scheduled_time), "2026-03-31 07:00 Tue");
  Clock() += 60;
  FireDueEvents();
  EXPECT_TRUE(Spoken().empty());
  Clock() = test::Local(2026, 3, 31, 7, 0);
  FireDueEvents();
  said = Said();
  EXPECT_EQ(Count(said, "Scheduled event: Daily"), 1) << said;
}

TEST_F(SchedulerTest, ARepeatingEventLeftBehindItsLastRunIsMovedOnWithoutFiring) {
  // Its time was edited to before its last run: as stored it would never be due again.
  const int id = Add("Stuck", kActionPlay, a_, Clock() - 3 * 86400, kRepeatDaily);
  ASSERT_TRUE(SetScheduledEventLastRun(id, Clock() - 86400));
  Spoken();
  FireDueEvents();
  EXPECT_TRUE(Spoken().empty());
  EXPECT_EQ(test::LocalText(Stored(id).scheduled_time), "2026-03-28 07:00 Sat");
  EXPECT_EQ(OpenedPath(), "");

  // A rule this player does not know cannot say when next: after firing it is switched off.
  const int odd = Add("Odd", kActionPlay, a_, Clock(), 9);
  FireDueEvents();
  EXPECT_FALSE(Stored(odd).enabled);
}

TEST_F(SchedulerTest, AnEventDueWhileAnItemOpensWaitsForTheNextTick) {
  const int id = Add("News", kActionPlay, a_, Clock());
  ThePlaylist().opening = true;
  FireDueEvents();
  EXPECT_EQ(Stored(id).last_run, 0) << "not consumed";
  EXPECT_TRUE(Stored(id).enabled);
  ThePlaylist().opening = false;
  Clock() += 60;
  FireDueEvents();
  EXPECT_EQ(OpenedPath(), a_);
  EXPECT_EQ(Stored(id).last_run, Clock());
}

TEST_F(SchedulerTest, AnEventWhoseRunCannotBeStoredIsSaidOnceAndNotFiredEveryMinute) {
  const int id = Add("News", kActionPlay, a_, Clock(), kRepeatDaily);
  // Another program's trigger refuses every change to the events; reading them still works.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(database_.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON scheduled_events BEGIN SELECT "
                         "RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  Spoken();
  FireDueEvents();
  EXPECT_EQ(OpenedPath(), a_) << "it fires once";
  const std::string said = Said();
  EXPECT_EQ(Count(said, "Scheduled event: News"), 1) << said;
  EXPECT_EQ(Count(said, "A scheduled event could not be stored as done; it stays off until Kestrel "
                        "starts again: News"),
            1)
      << said;
  EXPECT_EQ(Stored(id).last_run, 0);
  for (int minute = 0; minute < 3; ++minute) {
    Clock() += 60;
    FireDueEvents();
  }
  EXPECT_TRUE(Spoken().empty()) << "neither fired nor said again";
}

}  // namespace
}  // namespace kestrel
