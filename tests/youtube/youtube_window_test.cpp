// The YouTube window driven by key events (offscreen), against the stand-in yt-dlp: searching,
// paging in the foreground and the background, links, playing, downloading, closing, and every
// control named in English and French.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <deque>
#include <optional>

#include "audio/support/null_output_fixture.h"
#include "audio/audio.h"
#include "base/message_box.h"
#include "base/off_ui_thread.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "engine/display_refresh.h"
#include "engine/open_media.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "speech/speech.h"
#include "support/dialog_walk.h"
#include "support/noting_reader.h"
#include "ui/ui_wait_loop.h"
#include "video/mpv_library.h"
#include "youtube/audio_cache.h"
#include "youtube/youtube_window.h"
#include "youtube_fixture.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Finds a child widget of the given type by its object name. EXPECT_NE reports the id that was not
// found.
template <typename Widget>
Widget& Find(QWidget& window, const char* id) {
  auto* widget = window.findChild<Widget*>(QString::fromUtf8(id));
  EXPECT_NE(widget, nullptr) << id;
  return *widget;
}

// Adds to the YouTubeTest folders: audio output on the null device, a Qt wait loop, delivery of
// page messages, capture of message boxes, and capture of speech.
class YouTubeWindowTest : public test::YouTubeTest {
 protected:
  void SetUp() override {
    YouTubeTest::SetUp();
    audio::SetNullDeviceSpeed(1);
    ASSERT_TRUE(audio::InitOutput(1, 44100));
    // Forgetting the video library next means no earlier test's library setup carries over.
    video::SetLibraryPlacesForTesting({});  // no hybrid stream: cached items play from disk
    video::ForgetVideoLibraryForTesting();
    InstallQtUiWaitLoop();
    // As the main window does: message 1030 goes to the window on a later turn. Held back while
    // `hold_pages_` is set, to show a page arriving late.
    SetUiMessageSink([this](PostedMessage message) {
      // Only page messages are taken in; every other posted message is ignored.
      if (message.message != kMsgYouTubePage) return;
      // The move-only payload is held by a shared_ptr so that the queued lambda can be copied and
      // still carry it.
      auto payload = std::make_shared<std::unique_ptr<UiPayload>>(std::move(message.payload));
      QMetaObject::invokeMethod(
          qApp, [this, payload] {
            // Counted on arrival whether it is held or delivered, so WaitForPages also sees pages
            // the test is holding back.
            ++pages_arrived_;
            if (hold_pages_) {
              held_.push_back(std::move(*payload));
            } else {
              OnYouTubePageReady(std::move(*payload));
            }
          },
          Qt::QueuedConnection);
    });
    // Every message box is recorded in boxes_ and answered Ok without being shown.
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return MessageResult::Ok;
    });
    SetPlaybackDisplayRefresh([] {});
    // Each text handed to speech is collected in said_ for TakeSpoken.
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
  }
  // Closes the window and media while audio and the hooks still exist. It then clears each hook,
  // restores English for tests that switched language, and frees audio before the base class
  // restores the environment.
  void TearDown() override {
    CloseYouTubeWindow();
    CloseMedia();
    speech_.reset();
    SetUiWaitLoop({});
    SetPlaybackDisplayRefresh(nullptr);
    SetMessageBoxHandlerForTesting(nullptr);
    ClearUiMessageSink();
    SetLanguage("en");
    audio::FreeOutput();
    YouTubeTest::TearDown();
  }

  // Opens the window with no parent and returns the instance OpenYouTubeWindow reports. A null
  // pointer there fails the test.
  YouTubeWindow& Open() {
    ShowYouTubeWindow(nullptr);
    YouTubeWindow* window = OpenYouTubeWindow();
    EXPECT_NE(window, nullptr);
    return *window;
  }
  // Speech, drained as the main window would on its next turn.
  std::vector<std::string> TakeSpoken() {
    // Draining delivers any queued speech to said_, and std::exchange returns what was collected
    // while leaving the list empty.
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }
  // Types the text into the search box, gives it focus and presses Return, which either searches
  // or handles the text as a link.
  void Query(YouTubeWindow& window, const char* text) {
    auto& box = Find<QLineEdit>(window, "id_751");
    box.setText(QString::fromUtf8(text));
    box.setFocus();
    test::SendKey(box, Qt::Key_Return);
  }
  // Runs the event loop, waking at least every 50 ms, until the sink has counted `count` page
  // messages.
  void WaitForPages(int count) {
    while (pages_arrived_ < count) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  static std::vector<std::string> Rows(YouTubeWindow& window) {
    std::vector<std::string> rows;
    auto& list = Find<QListWidget>(window, "id_752");
    for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
    return rows;
  }

  std::vector<MessageBoxRequest> boxes_;
  std::vector<std::string> said_;
  std::optional<test::NotedSpeech> speech_;
  int pages_arrived_ = 0;
  bool hold_pages_ = false;
  // Pages held back while hold_pages_ is set; the test hands them to OnYouTubePageReady itself,
  // later.
  std::deque<std::unique_ptr<UiPayload>> held_;
};

TEST_F(YouTubeWindowTest, EveryControlIsNamedInEnglishAndFrench) {
  // The expected spoken name of each focusable control, by object id, in each language; id_2 is
  // the Close button.
  const std::map<std::string, std::map<std::string, std::string>> names = {
      {"en",
       {{"id_751", "Search or paste URL:"}, {"id_752", "Results:"}, {"id_753", "Load More"},
        {"id_754", "Download"}, {"id_2", "Close"}}},
      {"fr",
       {{"id_751", "Rechercher ou coller une URL :"}, {"id_752", "Résultats :"}, {"id_753", "Charger la suite"},
        {"id_754", "Télécharger"}, {"id_2", "Fermer"}}},
  };
  // Translations must be registered before SetLanguage can switch to French.
  RegisterAllTranslations();
  for (const auto& [code, expected] : names) {
    SetLanguage(code);
    YouTubeWindow& window = Open();
    EXPECT_EQ(window.objectName(), "id_750");
    std::map<std::string, std::string> spoken;
    for (const auto& [id, control] : test::FocusableControls(window)) spoken[id] = control.name;
    EXPECT_EQ(spoken, expected) << code;
    // Closed between languages so that the next Open builds the window again with the new
    // language's names.
    CloseYouTubeWindow();
  }
}

TEST_F(YouTubeWindowTest, SearchesThenLoadsMoreInTheBackgroundOnceAtTheLastRow) {
  YouTubeWindow& window = Open();
  // Load More stays disabled until a search has given a token for a next page.
  EXPECT_FALSE(Find<QPushButton>(window, "id_753").isEnabled());
  Query(window, "jazz");
  std::vector<std::string> rows = Rows(window);
  // The first page is there as soon as Query returns, without waiting: 50 rows.
  ASSERT_EQ(rows.size(), 50u);
  // Only row 0 has a bracketed duration; the fake's row 1 gives a numeric duration only.
  EXPECT_EQ(rows[0], "Beyonc\xC3\xA9 \xE2\x80\x93 Song 0 \xF0\x9F\x8E\xB5 \"live\" C:\\path/x - Artist 0 [3:32]");
  EXPECT_EQ(rows[1], "Beyonc\xC3\xA9 \xE2\x80\x93 Song 1 \xF0\x9F\x8E\xB5 \"live\" C:\\path/x - Artist 1");
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Searching, 50 results"});
  EXPECT_TRUE(Find<QPushButton>(window, "id_753").isEnabled());

  auto& list = Find<QListWidget>(window, "id_752");
  list.setFocus();
  test::SendKey(list, Qt::Key_End);
  test::SendKey(list, Qt::Key_Up);
  // End, Up, End reaches the last row twice before the background page arrives. Only one load
  // starts, which the two logged runs confirm: the search and one page.
  test::SendKey(list, Qt::Key_End);  // on the last row twice, quickly: one load
  WaitForPages(1);
  QApplication::processEvents();
  EXPECT_EQ(Rows(window).size(), 100u);
  // Appending rows leaves the current row where it was, on the old last row.
  EXPECT_EQ(list.currentRow(), 49);
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Loading more, 50 more loaded"});
  EXPECT_EQ(Runs().size(), 2u);

  // Load More by its button, from the keyboard.
  auto& load_more = Find<QPushButton>(window, "id_753");
  load_more.setFocus();
  test::SendKey(load_more, Qt::Key_Space);
  // Each page asks for 50 more than the one before it (50, 100, 150). The fake has only 120
  // results, so this page adds 20.
  EXPECT_EQ(Rows(window).size(), 120u);  // only 120 exist
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Loading more, 20 more loaded"});
  EXPECT_EQ(Runs().back(), (std::vector<std::string>{"--flat-playlist", "--dump-json", "ytsearch150:jazz"}));
}

// A page asked for by an older query arrives after a new one: it is dropped.
TEST_F(YouTubeWindowTest, APageForAReplacedQueryIsDropped) {
  YouTubeWindow& window = Open();
  Query(window, "first");
  // From here on, page messages are queued in held_ instead of reaching the window.
  hold_pages_ = true;
  auto& list = Find<QListWidget>(window, "id_752");
  // Moving to row 49, the last of 50, starts a background load just as End did in the test above.
  list.setCurrentRow(49);
  WaitForPages(1);
  test::ScopedEnv few("FAKE_YTDLP_TOTAL", "3");
  Query(window, "second");
  // The old query's page is delivered only after the second query has replaced the list. It is
  // dropped, so the 3 rows from "second" remain.
  ASSERT_EQ(held_.size(), 1u);
  OnYouTubePageReady(std::move(held_.front()));
  EXPECT_EQ(Rows(window).size(), 3u);
}

TEST_F(YouTubeWindowTest, LinksPlayAVideoOrListAPlaylist) {
  // A cached file named yt-<id>.m4a lets the link play from disk without running yt-dlp.
  fs::create_directories(CacheDir());
  fs::copy_file(test::SourceAudio(), CacheDir() / "yt-dQw4w9WgXcQ.m4a");
  // Its chapters are current: playing it starts no refresh of its own, whose yt-dlp run would
  // land among the window's runs at a time of its choosing.
  youtube::WriteMarker("dQw4w9WgXcQ");
  YouTubeWindow& window = Open();
  Query(window, "https://youtu.be/dQw4w9WgXcQ?si=x");
  // A video link plays at once and lists nothing.
  EXPECT_TRUE(Rows(window).empty());
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kAudio);
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Playing from cache"});

  Query(window, "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLabc");
  // A playlist link lists the whole playlist in one run, so Load More stays disabled.
  EXPECT_EQ(Rows(window).size(), 3u);
  EXPECT_FALSE(Find<QPushButton>(window, "id_753").isEnabled());
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Loading playlist, Playlist loaded"});
  EXPECT_EQ(Runs().back(), (std::vector<std::string>{"--flat-playlist", "--dump-json",
                                                     "https://www.youtube.com/playlist?list=PLabc"}));

  Query(window, "https://www.youtube.com/@SomeArtist");  // a channel is searched as text
  // A first search page always asks yt-dlp for 50 results.
  EXPECT_EQ(Runs().back().back(), "ytsearch50:https://www.youtube.com/@SomeArtist");
}

TEST_F(YouTubeWindowTest, EnterPlaysAResultAndDownloadSavesItOnce) {
  YouTubeWindow& window = Open();
  Query(window, "jazz");
  TakeSpoken();
  auto& list = Find<QListWidget>(window, "id_752");
  list.setFocus();
  test::SendKey(list, Qt::Key_Home);
  ASSERT_EQ(list.currentRow(), 0);
  test::SendKey(list, Qt::Key_Return);
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kAudio);
  // Enter fetched the result into the cache as yt-<id>.m4a and played it from there.
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-vid00000000.m4a"));
  TakeSpoken();

  auto& download = Find<QPushButton>(window, "id_754");
  download.setFocus();
  test::SendKey(download, Qt::Key_Space);
  // The title cleaned by the file-name rules: the quotes, colon, backslash and slash have become
  // spaces, and .m4a is added.
  const std::string name = "Beyonc\xC3\xA9 \xE2\x80\x93 Song 0 \xF0\x9F\x8E\xB5  live  C  path x.m4a";
  EXPECT_TRUE(fs::exists(DownloadDir() / name));
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Downloading, Downloaded: " + name});
  // A second press finds the file already in the downloads folder and says so.
  test::SendKey(download, Qt::Key_Space);
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Downloading, Already downloaded: " + name});

  // In fail mode the fake yt-dlp fails; the ScopedEnv restores the mode when the test ends.
  test::ScopedEnv mode("FAKE_YTDLP_MODE", "fail");
  list.setCurrentRow(1);
  test::SendKey(download, Qt::Key_Space);
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Downloading, Download failed"});
}

TEST_F(YouTubeWindowTest, EscapeClosesAndCtrlYWithoutYtdlpSaysSo) {
  YouTubeWindow& window = Open();
  QPointer<YouTubeWindow> watched(&window);
  test::SendKey(Find<QLineEdit>(window, "id_751"), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  // Escape hides the window and schedules its deletion. Running the deferred deletes destroys it,
  // so the QPointer turns null and no window is reported open.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(OpenYouTubeWindow(), nullptr);

  // Pointing at a yt-dlp that does not exist makes ShowYouTubeWindow open nothing and show exactly
  // one message box.
  youtube::SetYtdlpPath(home_.path() / "none" / "yt-dlp");
  ShowYouTubeWindow(nullptr);
  EXPECT_EQ(OpenYouTubeWindow(), nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "YouTube");
  EXPECT_EQ(boxes_[0].text, "The YouTube extractor was not found. Please reinstall Kestrel.");
}

}  // namespace
}  // namespace kestrel
