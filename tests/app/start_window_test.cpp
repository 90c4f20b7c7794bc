// The real program on a real X server, started with something slow to open: a station that
// accepts the connection and then says nothing, a session restored onto such a station, a
// playlist or a media file on a file system that does not answer yet. The window must be there
// and answer keys while the first item opens, and Stop or Escape must call the opening off.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <memory>

#include "app/main_window_fixture.h"
#include "app/player_process.h"
#include "app/x_tools.h"
#include "net/fixture_http_server.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

class StartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXTools()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_FALSE(xvfb_.display().isEmpty()) << "Xvfb did not start";
    // Accepts the connection, reads the request and then sends nothing for a minute.
    station_.Handle("/live", [](const FixtureRequest&, FixtureConnection& connection) { connection.Pause(60000); });
  }

  void TearDown() override {
    if (kestrel_ && kestrel_->state() != QProcess::NotRunning) {
      kestrel_->kill();
      kestrel_->waitForFinished(5000);
    }
  }

  QString StationAddress() const { return QStringLiteral("http://127.0.0.1:%1/live").arg(station_.port()); }

  void Start(const QStringList& arguments) {
    kestrel_ = std::make_unique<QProcess>();
    kestrel_->setProcessEnvironment(KestrelOnDisplay(home_.path(), xvfb_.display()));
    kestrel_->setProcessChannelMode(QProcess::ForwardedChannels);
    kestrel_->start(QStringLiteral(KESTREL_BINARY), arguments);
    ASSERT_TRUE(kestrel_->waitForStarted(10000));
  }

  // Waits, running the event loop, until `done` holds; false after `timeout_ms`.
  template <typename Done>
  static bool WaitFor(Done done, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > timeout_ms) return false;
      RunEventLoopFor(50);
    }
    return true;
  }

  std::string Log() const { return ReadWholeFile(home_.path() / "state" / "Kestrel" / "kestrel.log"); }
  std::string Speech() const { return ReadWholeFile(home_.path() / "speech.txt"); }

  // Ends the program as a desktop logout would; its exit code, or -1.
  int End() {
    return EndAsLogout(*kestrel_);
  }

  // With the window found and focused: keys are answered (keyboard help on and off again), and
  // `key` calls the opening off.
  void ExpectKeysAnsweredAndOpeningCalledOff(const QString& window, const char* key) {
    FocusWindow(window, xvfb_.display());
    for (const char* help : {"F12", "F12"}) RunTool("xdotool", {"key", "--clearmodifiers", help}, xvfb_.display());
    EXPECT_TRUE(WaitFor([this] { return Speech().find("Keyboard help off") != std::string::npos; }, 10000))
        << "keys are not answered while the first item opens: " << Speech();
    RunTool("xdotool", {"key", "--clearmodifiers", key}, xvfb_.display());
    EXPECT_TRUE(WaitFor([this] { return Log().find("called off") != std::string::npos; }, 10000))
        << key << " did not call the opening off:\n" << Log();
    // The next key is answered too, whatever the abandoned opening still waits for.
    RunTool("xdotool", {"key", "--clearmodifiers", "F12"}, xvfb_.display());
    EXPECT_TRUE(WaitFor([this] { return CountOf(Speech(), "Keyboard help on") == 2; }, 10000))
        << "keys are not answered after the opening was called off: " << Speech();
    EXPECT_EQ(End(), 0);
  }

  // With the window found while `what` is under way: keys are answered, and `key` calls it off.
  void ExpectWindowAnswering(const char* what, int timeout_ms, const char* key) {
    const QString window = FindShownWindow("^Kestrel", xvfb_.display(), timeout_ms);
    ASSERT_FALSE(window.isEmpty()) << "no window while " << what;
    ExpectKeysAnsweredAndOpeningCalledOff(window, key);
  }

  // A named pipe nothing writes to: opening it waits, as opening a file on a network share that
  // does not answer does.
  std::string StalledFile(const std::string& name) {
    const auto file = home_.path() / name;
    EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
    return file.string();
  }

  // A saved session whose one item is `item`, restored by a start without files.
  void SaveSessionOf(const std::string& item) {
    home_.Write("Kestrel.ini",
                "[Playback]\nRememberState=1\n[State]\nTrackCount=1\nCurrentTrack=0\n[Playlist]\nTrack0=" + item + "\n");
  }

  XvfbServer xvfb_;
  FixtureHttpServer station_;
  TempFolder home_;
  std::unique_ptr<QProcess> kestrel_;
};

TEST_F(StartWindowTest, ASilentStationOnTheCommandLine) {
  Start({StationAddress()});
  ASSERT_TRUE(WaitFor([this] { return !station_.RequestsFor("/live").empty(); }, 30000));
  // The connection now hangs for half a minute; the window must not wait for it.
  ExpectWindowAnswering("the station connects", 8000, "v");
}

TEST_F(StartWindowTest, ASessionRestoredOntoASilentStation) {
  SaveSessionOf(StationAddress().toStdString());
  Start({});
  ASSERT_TRUE(WaitFor([this] { return !station_.RequestsFor("/live").empty(); }, 30000));
  ExpectWindowAnswering("the restored station connects", 8000, "Escape");
}

TEST_F(StartWindowTest, APlaylistOnAFileSystemThatDoesNotAnswer) {
  Start({QString::fromStdString(StalledFile("stalled.m3u"))});
  ExpectWindowAnswering("the playlist is being read", 15000, "Escape");
}

TEST_F(StartWindowTest, AMediaFileOnAFileSystemThatDoesNotAnswer) {
  Start({QString::fromStdString(StalledFile("stalled.mp3"))});
  ExpectWindowAnswering("the file opens", 15000, "v");
}

TEST_F(StartWindowTest, ASessionRestoredOntoAFileSystemThatDoesNotAnswer) {
  SaveSessionOf(StalledFile("stalled.flac"));
  Start({});
  ExpectWindowAnswering("the restored file opens", 15000, "Escape");
}

}  // namespace
}  // namespace kestrel::test
