// The real main window and its timers (stepped, not waited for): an event set a minute ahead
// plays a file muted and records it, and its duration ends the recording; a radio favorite's
// event plays and records a station served by a fixture; Ctrl+S's command opens the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/command_ids.h"
#include "app/main_window_fixture.h"
#include "audio/ffmpeg_fixtures.h"
#include "engine/open_media.h"
#include "net/fixture_http_server.h"
#include "player/player_state.h"
#include "recording/recording.h"
#include "scheduler/event_form.h"
#include "scheduler/scheduler.h"
#include "storage/database.h"
#include "support/dialog_walk.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// The store's clock for this file, a function-local static that starts at a fixed count of
// seconds; it is never reset, so each test starts from wherever the previous one left it.
std::int64_t& Clock() {
  static std::int64_t now = 1'800'000'000;
  return now;
}

class SchedulerWindowTest : public test::MainWindowTest {
 protected:
  // Timers are stepped rather than waited for, so a test moves the window's timers only through
  // LetTimePass and each check runs at a known moment.
  SchedulerWindowTest() { stepped_timers = true; }

  // Runs before the window is built, so the store's clock hook and the recording folder are
  // already in place when the window and its scheduler start.
  void BeforeCreate() override {
    SetDatabaseClockForTesting([] { return Clock(); });
    fs::create_directories(recordings_);
    TheSettings().recording_path = recordings_.string();
  }

  // Stops a running recording before the window goes, then deletes every stored event and radio
  // favorite so the next test finds none; the clock hook is cleared only after the window's own
  // teardown.
  void TearDown() override {
    if (IsRecording()) StopRecording();
    for (const ScheduledEvent& event : ListScheduledEvents()) DeleteScheduledEvent(event.id);
    for (const RadioFavorite& favorite : ListRadioFavorites()) DeleteRadioFavorite(favorite.id);
    MainWindowTest::TearDown();
    SetDatabaseClockForTesting(nullptr);
  }

  // A minute passes for the window's timers and for the store's clock alike.
  void LetAMinutePass() {
    // Both clocks must move together: the store judges what is due by Clock(), while the check
    // itself runs on the window's one-minute timer. Moving only one would leave an event either
    // not yet due or never checked.
    Clock() += 60;
    LetTimePass(60000);
  }

  // Drains what has been spoken since the last call into one newline-joined text, so a later find
  // sees only new speech; called on its own, it discards earlier speech.
  std::string Said() {
    std::string text;
    for (const std::string& line : Spoken()) text += line + "\n";
    return text;
  }

  std::vector<fs::path> Recordings() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(recordings_)) files.push_back(entry.path());
    return files;
  }

  // Declared before recordings_, which is built from its path in its initializer.
  test::TempFolder temp_;
  fs::path recordings_ = temp_.path() / "recordings";
};

// The event is due 60 s after the clock's current value and lasts one minute; the stored-time
// check below expects it to move on by exactly one day once fired.
TEST_F(SchedulerWindowTest, AnEventAMinuteAheadRecordsAFileMutedAndEndsAfterItsDuration) {
  const fs::path song = temp_.path() / "song.wav";
  ASSERT_TRUE(test::MakeChirpFile(song, {"-c:a", "pcm_s16le"}, 5.0));
  ScheduledEvent event;
  event.name = "Morning";
  event.action = kActionRecord;
  event.source_path = song.string();
  event.scheduled_time = Clock() + 60;
  event.repeat_type = 1;
  event.duration = 1;
  event.stop_action = kStopRecording;
  const int id = AddScheduledEvent(event);
  ASSERT_GE(id, 0);
  Said();

  // After half a minute on both clocks the event is still 30 s ahead, so nothing has been opened.
  Clock() += 30;
  LetTimePass(30000);  // not yet
  EXPECT_EQ(OpenedPath(), "");
  // The second half brings the store's clock to the event's time just as the one-minute tick
  // fires: a record-only event opens the file muted, starts recording and arms the end timer.
  Clock() += 30;
  LetTimePass(30000);  // the one-minute tick at the event's time
  EXPECT_EQ(OpenedPath(), song.string());
  EXPECT_TRUE(ThePlayerState().muted);
  EXPECT_TRUE(IsRecording());
  EXPECT_TRUE(window->IsTimerActive(kTimerScheduledEnd));
  EXPECT_NE(Said().find("Scheduled event: Morning"), std::string::npos);
  const std::optional<ScheduledEvent> stored = FindScheduledEvent(id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->scheduled_time, event.scheduled_time + 86400) << "tomorrow, same time";
  EXPECT_TRUE(stored->enabled);

  // One minute is the event's duration, so the end timer fires: the recording stops, the mute the
  // event set is lifted, and the timer is no longer active.
  LetAMinutePass();  // its duration
  EXPECT_FALSE(IsRecording());
  EXPECT_FALSE(ThePlayerState().muted);
  EXPECT_FALSE(window->IsTimerActive(kTimerScheduledEnd));
  EXPECT_NE(Said().find("Scheduled recording ended"), std::string::npos);
  ASSERT_EQ(Recordings().size(), 1u);
  EXPECT_EQ(Recordings().front().extension(), ".wav");
}

TEST_F(SchedulerWindowTest, ARadioFavoritesEventPlaysAndRecordsTheStation) {
  const fs::path mp3 = temp_.path() / "tone.mp3";
  ASSERT_TRUE(test::MakeChirpFile(mp3, {"-c:a", "libmp3lame", "-b:a", "128k"}, 4.0));
  std::ifstream in(mp3, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test::FixtureHttpServer station;
  // Serves an ICY header, then the same MP3 bytes 60 times with 500 ms pauses, about 30 s in all.
  // It returns as soon as a send or a pause fails.
  station.Handle("/live", [&bytes](const test::FixtureRequest&, test::FixtureConnection& connection) {
    if (!connection.Send("ICY 200 OK\r\nicy-name: Fixture FM\r\ncontent-type: audio/mpeg\r\n\r\n")) return;
    for (int round = 0; round < 60; ++round) {
      if (!connection.Send(bytes) || !connection.Pause(500)) return;
    }
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(station.port()) + "/live";
  const int favorite = AddRadioFavorite("Fixture FM", url);
  ASSERT_GE(favorite, 0);
  ScheduledEvent event;
  event.name = "Fixture FM";
  event.action = kActionPlayAndRecord;
  event.source_type = kSourceRadio;
  event.source_path = url;
  event.radio_station_id = favorite;
  // Due 30 s ahead so the first minute covers it; repeat_type is left at its default, and the last
  // check expects a one-time event.
  event.scheduled_time = Clock() + 30;
  event.duration = 1;
  event.stop_action = kStopBoth;
  ASSERT_GE(AddScheduledEvent(event), 0);
  Said();

  // A play-and-record event replaces the playlist with the station alone, plays it live and stays
  // audible while recording.
  LetAMinutePass();
  EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{url});
  EXPECT_EQ(OpenedPath(), url);
  EXPECT_TRUE(ThePlayerState().is_live);
  EXPECT_FALSE(ThePlayerState().muted) << "played and recorded: heard";
  EXPECT_TRUE(IsRecording());
  EXPECT_NE(Said().find("Scheduled event: Fixture FM"), std::string::npos);

  // The next minute ends the one-minute duration; kStopBoth stops the recording and closes the
  // station's output stream.
  LetAMinutePass();
  EXPECT_FALSE(IsRecording());
  EXPECT_EQ(ThePlayerState().output_stream, 0u) << "a station stopped is closed";
  EXPECT_NE(Said().find("Scheduled event ended"), std::string::npos);
  EXPECT_FALSE(FindScheduledEvent(ListScheduledEvents().front().id)->enabled) << "a one-time event";
}

// The command is dispatched while RunModalDialog watches for the modal dialog, whose object name
// is captured and compared as it stands.
TEST_F(SchedulerWindowTest, TheScheduleCommandOpensTheSchedulerDialog) {
  std::string title;
  ASSERT_TRUE(test::RunModalDialog([] { DispatchCommand(cmd::kSchedule); },
                                   [&](QDialog& dialog) { title = dialog.objectName().toStdString(); }));
  EXPECT_EQ(title, "id_870");
}

}  // namespace
}  // namespace kestrel
