// The Podcasts dialog offscreen, driven by real key events against fixture feeds: every control
// named in English and French; loading a subscription's episodes while the dialog answers; the
// caret and selection keys with what they tell the screen reader; playing several episodes with
// the first one's chapters; downloading with the manager finishing; searching, previewing and
// subscribing.
#include "podcasts/podcasts_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/file_pickers.h"
#include "base/off_ui_thread.h"
#include "downloads/download_manager.h"
#include "engine/chapter_store.h"
#include "engine/pending_media_hooks.h"
#include "playlist/navigation_fixture.h"
#include "podcasts/episode_commands.h"
#include "podcasts/feed_report_viewer.h"
#include "podcasts/podcast_work.h"
#include "podcasts/search_service_fixture.h"
#include "storage/database.h"
#include "support/dialog_walk.h"
#include "support/event_wait.h"
#include "ui/ui_wait_loop.h"

namespace kestrel {
namespace {

using test::SendKey;

// Registering at static initialization lets gtest start the search service fixture before any
// test; SetUp asserts that it came up without error.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new test::SearchServiceEnvironment());

template <typename Widget>
Widget& Find(QDialog& dialog, const char* id) {
  // A missing control throws with its id instead of returning null, so a renamed control fails
  // with a readable message rather than a crash.
  auto* found = dialog.findChild<Widget*>(QString::fromUtf8(id));
  if (!found) throw std::runtime_error(std::string("no control ") + id);
  return *found;
}

std::vector<std::string> Rows(QListWidget& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
  return rows;
}

std::vector<int> SelectedRows(QListWidget& list) {
  std::vector<int> rows;
  // Indices come out in ascending order and depend only on selection, not on where the current row
  // (the caret) is.
  for (int i = 0; i < list.count(); ++i) {
    if (list.item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

// Texts queued before the window's next turn are joined into one utterance, so how they come
// apart depends on timing: compared as one text.
std::string Joined(const std::vector<std::string>& said) {
  std::string text;
  // The separator goes only between parts: {"a", "b"} gives "a, b", and an empty vector gives "".
  for (const std::string& part : said) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// What the episode list tells the screen reader beyond what Qt's list says itself.
struct AccessibleNote {
  QAccessible::Event type;
  int child;
  // Defaulted equality lets whole vectors of notes be compared with EXPECT_EQ.
  bool operator==(const AccessibleNote&) const = default;
};

// Whether the screen reader, reading the list, finds row `row` selected.
bool ReadsAsSelected(QListWidget& list, int row) {
  // The state is read through Qt's accessibility interface rather than the widget, which is what a
  // screen reader sees. A missing interface or child counts as not selected.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
  QAccessibleInterface* child = accessible ? accessible->child(row) : nullptr;
  return child && child->state().selected;
}

class PodcastsDialogTest : public test::NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    ASSERT_TRUE(test::g_service && test::g_service->error.empty())
        << (test::g_service ? test::g_service->error : "no search service");
    // The wait loop installed here is cleared in TearDown with SetUiWaitLoop({}).
    InstallQtUiWaitLoop();
    TransferLimits limits;
    limits.memory_stall_seconds = 1;  // a stalled feed gives up soon
    SetTransferLimits(limits);
    // The database is reopened inside the test's temporary folder, so each test starts with no
    // subscriptions or saved positions.
    CloseDatabase();
    ASSERT_TRUE(OpenDatabaseAt(temp_.path() / "Kestrel.db"));
    ResetDownloadManagerForTesting();
    // The main window's turn: podcast answers and finished downloads come back on this thread.
    SetUiMessageSink([](PostedMessage message) {
      // Each handled message is re-posted to qApp with Qt::QueuedConnection, so it runs on the
      // thread pumping Qt events during a later turn, not on the worker that posted it. Messages
      // of other kinds are dropped.
      if (message.message == kMsgPodcastWorkDone) {
        // The payload is a move-only unique_ptr; holding it in a shared_ptr keeps the lambda
        // copyable, and the move out happens only when the lambda runs.
        auto payload = std::make_shared<std::unique_ptr<UiPayload>>(std::move(message.payload));
        QMetaObject::invokeMethod(
            qApp, [payload] { podcasts::DeliverPodcastWork(std::move(*payload)); }, Qt::QueuedConnection);
      } else if (message.message == kMsgChaptersDownloaded) {
        // lparam carries the audio channel handle. The chapters are read before playback resumes,
        // in that order.
        const auto channel = static_cast<audio::Handle>(message.lparam);
        QMetaObject::invokeMethod(
            qApp, [channel] {
              ReadChaptersAfterDownload(channel);
              ResumeAfterDownload(channel);
            },
            Qt::QueuedConnection);
      } else if (message.message == kMsgDownloadFinished) {
        // wparam carries the download's id, and a nonzero lparam means it succeeded.
        const int id = static_cast<int>(message.wparam);
        const bool success = message.lparam != 0;
        QMetaObject::invokeMethod(qApp, [id, success] { OnDownloadFinished(id, success); }, Qt::QueuedConnection);
      }
    });
    // Feed failure reports are collected in reports_ instead of being shown, so a test can wait
    // for them and read their text.
    podcasts::SetFeedReportViewerForTesting([this](const std::string& caption, const std::string& text) {
      reports_.emplace_back(caption, text);
    });
    // Set to 0 so no saved position is applied; AnEpisodeResumesWhereItWasLeft sets it to 1.
    TheSettings().remember_pos_minutes = 0;
  }
  void TearDown() override {
    ResetDownloadManagerForTesting();
    podcasts::SetFeedReportViewerForTesting(nullptr);
    SetUiWaitLoop({});
    SetTransferLimits(TransferLimits());
    CloseDatabase();
    NavigationTest::TearDown();
  }

  static test::FixtureHttpServer& server() { return test::SharedServer(); }
  // Feed and audio URLs use plain http on the fixture host, unlike the https search service.
  static std::string Url(const std::string& target) { return std::string("http://") + test::kFeedHost + target; }

  // A short tone served as an episode's audio.
  void ServeAudio(const std::string& target, const std::string& name, double seconds = 3.0) {
    // The whole tone file is read into memory and served from one response; seconds defaults to 3.
    std::ifstream file(Tone(name, seconds), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    server().Serve(target, test::HttpResponse(200, bytes, "Content-Type: audio/wav\r\n"));
  }

  // A feed as publishers write them: CDATA descriptions with HTML, iTunes and podcast
  // namespaces, the first episode with a chapters file.
  void ServeShow() {
    ServeAudio("/audio/one.wav", "one.wav");
    ServeAudio("/audio/two.wav", "two.wav");
    ServeAudio("/audio/three.wav", "three.wav");
    server().Serve("/audio/one.json",
                   test::HttpResponse(200, R"({"version":"1.2.0","chapters":[{"startTime":0,"title":"Welcome"},)"
                                           R"({"startTime":1.5,"title":"The {main} part"}]})"));
    // Attribute quoting is mixed on purpose, single quotes for episode two, and only episode one
    // has a podcast:chapters link, with two chapters.
    const std::string feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
        "xmlns:podcast=\"https://podcastindex.org/namespace/1.0\">\n<channel>\n<title>Kestrel Weekly</title>\n"
        "<item><title>One: the start</title><pubDate>Mon, 06 May 2024 10:00:00 GMT</pubDate>"
        "<description><![CDATA[<p>First <b>episode</b></p><p>Second paragraph</p>]]></description>"
        "<enclosure url=\"" + Url("/audio/one.wav") + "\" type=\"audio/wav\" length=\"1\"/>"
        "<podcast:chapters url=\"" + Url("/audio/one.json") + "\" type=\"application/json+chapters\"/></item>\n"
        "<item><title>Two</title><description>Plain &amp; simple</description>"
        "<enclosure url='" + Url("/audio/two.wav") + "' type='audio/wav'/></item>\n"
        "<item><title>Three</title><description>The last one</description>"
        "<enclosure url=\"" + Url("/audio/three.wav") + "\" type=\"audio/wav\"/></item>\n"
        "</channel></rss>\n";
    server().Serve("/show.rss", test::HttpResponse(200, feed, "Content-Type: application/rss+xml\r\n"));
    // The show is also subscribed, so the dialog's subscriptions list holds it when it opens.
    AddSubscription("Kestrel Weekly", Url("/show.rss"), "");
  }

  bool RunDialog(const std::function<void(QDialog&)>& act) {
    // The test body runs through act while the modal dialog is up; the bool reports whether that
    // run completed.
    return test::RunModalDialog([] { podcasts::ShowPodcastsDialog(nullptr); }, act);
  }

  // Enter on the subscriptions list, then the episodes once they are listed.
  static bool LoadFirstSubscription(QDialog& dialog) {
    auto& subscriptions = Find<QListWidget>(dialog, "id_952");
    auto& episodes = Find<QListWidget>(dialog, "id_953");
    subscriptions.setCurrentRow(0);
    SendKey(subscriptions, Qt::Key_Return);
    // The wait needs both conditions: rows appearing while work is still in flight would let the
    // next steps race the load's remaining answers.
    return test::WaitPumpingEvents([&] { return episodes.count() > 0 && podcasts::PodcastWorkInFlight() == 0; });
  }

  // Pumps events until `text` has been said (alone or joined with others).
  bool WaitToHear(const std::string& text) {
    std::string heard;
    return test::WaitPumpingEvents([&] {
      // Spoken() clears what it returns, so heard keeps every turn's text. A message split across
      // two turns is still found.
      heard += Joined(Spoken()) + ", ";
      return heard.find(text) != std::string::npos;
    });
  }

  std::vector<std::pair<std::string, std::string>> reports_;
};

// Each focusable control's accessible name is checked against the table in both languages.
// Controls on the hidden Search page are walked as well.
TEST_F(PodcastsDialogTest, EveryControlIsNamedInEnglishAndFrench) {
  struct Language {
    const char* code;
    std::map<std::string, std::string> names;
  };
  const Language languages[] = {
      {"en",
       {{"id_952", "Subscriptions:"}, {"id_953", "Episodes:"}, {"id_955", "Description"}, {"id_975", "Download"},
        {"id_977", "Download All"}, {"id_978", "Export OPML..."}, {"id_956", "Refresh"},
        {"id_960", "Search iTunes:"}, {"id_961", "Search"}, {"id_962", "Results"}, {"id_963", "Subscribe"},
        {"id_976", "Import OPML..."}, {"id_964", "Add URL..."}, {"id_2", "Close"}}},
      {"fr",
       {{"id_952", "Abonnements :"}, {"id_953", "Épisodes :"}, {"id_955", "Description"}, {"id_975", "Télécharger"},
        {"id_977", "Télécharger tout"}, {"id_978", "Exporter un fichier OPML..."}, {"id_956", "Actualiser"},
        {"id_960", "Rechercher sur iTunes :"}, {"id_961", "Rechercher"}, {"id_962", "Résultats"},
        {"id_963", "S'abonner"}, {"id_976", "Importer un fichier OPML..."}, {"id_964", "Ajouter une URL..."},
        {"id_2", "Fermer"}}},
  };
  for (const Language& language : languages) {
    SetLanguage(language.code);
    ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Podcasts");
      EXPECT_EQ(dialog.minimumSize(), QSize(400, 250));
      // Both pages: the hidden page's controls are walked too.
      const auto controls = test::FocusableControls(dialog);
      for (const auto& [id, spoken] : controls) {
        if (id == "id_951" || id.starts_with("qt_")) continue;  // the tab bar speaks its tabs
        const auto expected = language.names.find(id);
        ASSERT_NE(expected, language.names.end()) << "unexpected control " << id << " \"" << spoken.name << '"';
        EXPECT_EQ(spoken.name, expected->second) << language.code << " " << id;
      }
      // This is the reverse check: every expected id must appear exactly once, so a control that
      // disappears fails too.
      for (const auto& [id, name] : language.names) EXPECT_EQ(controls.count(id), 1u) << id;
      auto& tabs = Find<QTabWidget>(dialog, "id_951");
      EXPECT_EQ(tabs.tabText(0).toStdString(), std::string(language.code) == "fr" ? "Abonnements" : "Subscriptions");
      EXPECT_EQ(tabs.tabText(1).toStdString(), std::string(language.code) == "fr" ? "Rechercher" : "Search");
    }));
  }
  // English is restored so later tests hear the English messages they expect.
  SetLanguage("en");
}

TEST_F(PodcastsDialogTest, LoadSelectAndPlaySeveralEpisodesWithTheFirstOnesChapters) {
  ServeShow();
  // This drains anything said while setting up, so the first check sees only what the dialog says.
  Spoken();
  std::vector<AccessibleNote> noted;
  // Only the events the dialog raises itself are noted, not what QListWidget reports on its own.
  podcasts::SetAccessibleEventObserverForTesting([&](QAccessible::Event type, int child) {
    noted.push_back({type, child});
  });
  ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
    auto& subscriptions = Find<QListWidget>(dialog, "id_952");
    auto& episodes = Find<QListWidget>(dialog, "id_953");
    auto& description = Find<QPlainTextEdit>(dialog, "id_955");
    EXPECT_EQ(dialog.focusWidget(), &subscriptions);
    EXPECT_EQ(Rows(subscriptions), std::vector<std::string>{"Kestrel Weekly"});

    // Enter loads; the dialog answers meanwhile, and the episodes take the focus.
    ASSERT_TRUE(LoadFirstSubscription(dialog));
    EXPECT_EQ(Joined(Spoken()), "Loading episodes, 3 episodes");
    // A row is the title, the pubDate's date in parentheses, a dash, and the description with its
    // HTML tags removed. The paragraphs run together, so "episode" and "Second" touch.
    EXPECT_EQ(Rows(episodes), (std::vector<std::string>{"One: the start (06 May 2024) - First episodeSecond paragraph",
                                                        "Two - Plain & simple", "Three - The last one"}));
    EXPECT_EQ(dialog.focusWidget(), &episodes);
    EXPECT_EQ(SelectedRows(episodes), std::vector<int>{0});
    // The description pane keeps the paragraphs, each followed by a blank line.
    EXPECT_EQ(description.toPlainText().toStdString(), "First episode\n\nSecond paragraph\n\n");

    // Ctrl+Down moves the caret alone and shows that description; Ctrl+Space adds the row.
    noted.clear();
    SendKey(episodes, Qt::Key_Down, Qt::ControlModifier);
    // The caret moves to row 1 while the selection stays on row 0, so exactly one Focus event for
    // row 1 is expected.
    EXPECT_EQ(episodes.currentRow(), 1);
    EXPECT_EQ(SelectedRows(episodes), std::vector<int>{0});
    EXPECT_EQ(description.toPlainText().toStdString(), "Plain & simple");
    EXPECT_EQ(noted, (std::vector<AccessibleNote>{{QAccessible::Focus, 1}}));
    noted.clear();
    SendKey(episodes, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(episodes), (std::vector<int>{0, 1}));
    // Selecting without moving raises a StateChanged event for that row, which is what lets the
    // screen reader announce it.
    EXPECT_EQ(noted, (std::vector<AccessibleNote>{{QAccessible::StateChanged, 1}}));
    EXPECT_TRUE(ReadsAsSelected(episodes, 1));
    // At the last row Ctrl+Down moves nothing and says nothing.
    SendKey(episodes, Qt::Key_Down, Qt::ControlModifier);
    noted.clear();
    SendKey(episodes, Qt::Key_Down, Qt::ControlModifier);
    // The first Ctrl+Down reached row 2, the last row; the second one finds nothing to move to, so
    // nothing is noted.
    EXPECT_EQ(episodes.currentRow(), 2);
    EXPECT_TRUE(noted.empty());
    EXPECT_EQ(description.toPlainText().toStdString(), "The last one");
    // Ctrl+Space twice takes a row back out.
    SendKey(episodes, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(ReadsAsSelected(episodes, 2));
    SendKey(episodes, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(ReadsAsSelected(episodes, 2));
    // After the two toggles, row 2 is out again and rows 0 and 1 remain selected.
    EXPECT_EQ(SelectedRows(episodes), (std::vector<int>{0, 1}));
    Spoken();

    // Enter plays the selection in row order, with the first one's chapters.
    SendKey(episodes, Qt::Key_Return);
    // Enter plays the selected rows 0 and 1, not the caret row 2, in row order.
    ASSERT_TRUE(test::WaitPumpingEvents([] { return OpenedPath() == Url("/audio/one.wav"); }));
    EXPECT_EQ(ThePlaylist().items, (std::vector<std::string>{Url("/audio/one.wav"), Url("/audio/two.wav")}));
    EXPECT_TRUE(WaitToHear("Playing 2 episodes"));
    ASSERT_TRUE(HasChapters());
    ASSERT_EQ(CurrentChapters().size(), 2u);
    // The chapters come from one.json, the first selected episode's file, and the braces in the
    // title survive.
    EXPECT_EQ(CurrentChapters()[1].title, "The {main} part");
    EXPECT_TRUE(dialog.isVisible());  // playing leaves the dialog open

    // A double click plays the caret episode alone, without chapters.
    emit episodes.itemDoubleClicked(episodes.item(2));
    // The double click ignores the earlier selection and plays only row 2; episode three has no
    // chapters file.
    ASSERT_TRUE(test::WaitPumpingEvents([] { return OpenedPath() == Url("/audio/three.wav"); }));
    EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{Url("/audio/three.wav")});
    EXPECT_FALSE(HasChapters());
  }));
  podcasts::SetAccessibleEventObserverForTesting(nullptr);
}

TEST_F(PodcastsDialogTest, DownloadsFinishIntoTheFeedsFolderAndThenPlayFromTheFile) {
  ServeShow();
  const std::filesystem::path downloads = temp_.path() / "Podcasts";
  TheSettings().downloads_path = downloads.string();
  TheSettings().organize_by_feed = true;
  Spoken();
  ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
    auto& episodes = Find<QListWidget>(dialog, "id_953");
    // Without a loaded subscription there is nothing to download.
    Find<QPushButton>(dialog, "id_977").click();
    // Download All before any subscription is loaded only speaks; nothing is started.
    EXPECT_EQ(Spoken(), std::vector<std::string>{"No episodes loaded"});

    ASSERT_TRUE(LoadFirstSubscription(dialog));
    Spoken();
    SendKey(episodes, Qt::Key_Down, Qt::ControlModifier);
    SendKey(episodes, Qt::Key_Down, Qt::ControlModifier);
    SendKey(episodes, Qt::Key_Space, Qt::ControlModifier);
    // Row 0 is selected by the load itself; two Ctrl+Down moves and Ctrl+Space add row 2, skipping
    // row 1.
    ASSERT_EQ(SelectedRows(episodes), (std::vector<int>{0, 2}));
    Find<QPushButton>(dialog, "id_975").click();
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Downloading 2 episodes"});
    const std::filesystem::path folder = downloads / "Kestrel Weekly";
    EXPECT_TRUE(WaitToHear("2 downloads complete"));
    // The file name is the episode title with its colon replaced by an underscore, plus the
    // enclosure's extension.
    EXPECT_TRUE(std::filesystem::exists(folder / "One_ the start.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Three.wav"));
    // Episode two was not selected, so no file for it may exist.
    EXPECT_FALSE(std::filesystem::exists(folder / "Two.wav"));

    // Again: both are on disk already.
    Find<QPushButton>(dialog, "id_975").click();
    EXPECT_EQ(Spoken(), std::vector<std::string>{"All selected episodes already downloaded"});
    Find<QPushButton>(dialog, "id_977").click();
    // Download All counts both files already on disk as skipped and fetches only episode two.
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Downloading 1 episodes, 2 skipped"});
    EXPECT_TRUE(WaitToHear("Download complete"));

    // A downloaded episode plays from its file.
    episodes.clearSelection();
    episodes.setCurrentRow(2);
    SendKey(episodes, Qt::Key_Return);
    const std::string file = (folder / "Three.wav").string();
    ASSERT_TRUE(test::WaitPumpingEvents([&] { return OpenedPath() == file; }));
    EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{file});
  }));
}

TEST_F(PodcastsDialogTest, AFeedThatFailsShowsItsReportAndTheListStaysEmpty) {
  // The feed answers 200, but with HTML that holds no items, so the failure comes from reading the
  // feed, not from HTTP.
  server().Serve("/broken.rss", test::HttpResponse(200, "<html><body>Moved</body></html>"));
  AddSubscription("Broken", Url("/broken.rss"), "");
  Spoken();
  ASSERT_TRUE(RunDialog([this](QDialog& dialog) {
    auto& subscriptions = Find<QListWidget>(dialog, "id_952");
    subscriptions.setCurrentRow(0);
    SendKey(subscriptions, Qt::Key_F5);  // the hint line's refresh
    ASSERT_TRUE(test::WaitPumpingEvents([this] { return !reports_.empty(); }));
    EXPECT_EQ(Joined(Spoken()), "Loading episodes, Failed to load episodes");
    EXPECT_EQ(reports_[0].first, "Podcast Load Failed");
    // The report text states how many episodes were extracted, here zero.
    EXPECT_NE(reports_[0].second.find("Episodes extracted (had audio URL + title): 0"), std::string::npos);
    EXPECT_EQ(Find<QListWidget>(dialog, "id_953").count(), 0);
    // With no episodes listed, focus stays on the subscriptions list instead of moving.
    EXPECT_EQ(dialog.focusWidget(), &subscriptions);
  }));
}

TEST_F(PodcastsDialogTest, AStalledFeedLeavesTheDialogAnsweringAndEscapeCallsItOff) {
  // The stalled request never answers, so the load stays in flight until Escape calls it off.
  server().Handle("/stalled.rss", test::NeverAnswering());
  AddSubscription("Stalled", Url("/stalled.rss"), "");
  Spoken();
  ASSERT_TRUE(RunDialog([this](QDialog& dialog) {
    auto& subscriptions = Find<QListWidget>(dialog, "id_952");
    SendKey(subscriptions, Qt::Key_Return);
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Loading episodes"});
    // The load is still running here; the checks that follow show the dialog keeps handling keys
    // meanwhile.
    EXPECT_EQ(podcasts::PodcastWorkInFlight(), 1);
    // The window answers while the feed hangs: the tabs change, the lists take keys.
    SendKey(subscriptions, Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab switched to the second page while the feed hung; the first page is put back before
    // Escape.
    EXPECT_EQ(Find<QTabWidget>(dialog, "id_951").currentIndex(), 1);
    Find<QTabWidget>(dialog, "id_951").setCurrentIndex(0);
    // Escape calls the load off and says nothing; the next Escape closes.
    SendKey(subscriptions, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // The first Escape only calls off the load, without closing the dialog and without saying
    // anything.
    EXPECT_EQ(podcasts::PodcastWorkInFlight(), 0);
    EXPECT_TRUE(Spoken().empty());
    SendKey(subscriptions, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  }));
}

TEST_F(PodcastsDialogTest, SubscriptionKeysAndImportRefillTheList) {
  ServeShow();
  // This feed is never served and never loaded in this test; it exists only so there are two rows
  // to reorder.
  AddSubscription("Another", Url("/another.rss"), "");
  server().Serve("/imported.rss", test::HttpResponse(200, "<rss><channel><title>Imported Show</title><item><title>E</title>"
                                                          "<enclosure url=\"" + Url("/e.mp3") + "\"/></item></channel></rss>"));
  const std::string opml = (temp_.path() / "list.opml").string();
  std::ofstream(opml) << "<opml><body><outline type=\"rss\" xmlUrl=\"" << Url("/imported.rss") << "\"/></body></opml>";
  // The import picker always answers with the OPML file written above.
  SetOpenFilesPickerForTesting([&](const FilePickerRequest&) { return std::vector<std::string>{opml}; });
  std::vector<MessageBoxRequest> asked;
  // Every question is answered Yes and recorded, so the unsubscribe question can be checked.
  SetMessageBoxHandlerForTesting([&](const MessageBoxRequest& request) {
    asked.push_back(request);
    return MessageResult::Yes;
  });
  Spoken();
  ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
    auto& subscriptions = Find<QListWidget>(dialog, "id_952");
    auto& episodes = Find<QListWidget>(dialog, "id_953");
    ASSERT_EQ(Rows(subscriptions), (std::vector<std::string>{"Another", "Kestrel Weekly"}));
    subscriptions.setCurrentRow(1);
    SendKey(subscriptions, Qt::Key_Return);
    // Loading the second row fills the episode list, which must survive the unsubscribe below.
    ASSERT_TRUE(test::WaitPumpingEvents([&] { return episodes.count() == 3; }));
    Spoken();

    SendKey(subscriptions, Qt::Key_Up, Qt::ControlModifier);
    // Ctrl+Up moves the current subscription to the top, and the caret follows it to row 0.
    EXPECT_EQ(Rows(subscriptions), (std::vector<std::string>{"Kestrel Weekly", "Another"}));
    EXPECT_EQ(subscriptions.currentRow(), 0);
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Kestrel Weekly moved to top"});

    // Unsubscribing asks; the episodes already listed stay.
    SendKey(subscriptions, Qt::Key_Delete);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Unsubscribe from \"Kestrel Weekly\"?");
    // The unsubscribed row leaves the list, but the episodes already listed are not cleared.
    EXPECT_EQ(Rows(subscriptions), std::vector<std::string>{"Another"});
    EXPECT_EQ(episodes.count(), 3);
    Spoken();

    Find<QTabWidget>(dialog, "id_951").setCurrentIndex(1);
    Find<QPushButton>(dialog, "id_976").click();
    EXPECT_TRUE(WaitToHear("Imported 1 feeds"));
    // The outline has no name, so the new subscription takes its title from the fetched feed.
    EXPECT_EQ(Rows(subscriptions), (std::vector<std::string>{"Another", "Imported Show"}));
  }));
  SetOpenFilesPickerForTesting(nullptr);
}

TEST_F(PodcastsDialogTest, SearchPreviewAndSubscribe) {
  ServeAudio("/audio/found.wav", "found.wav");
  server().Serve("/found.rss",
                 test::HttpResponse(200, "<rss><channel><title>Found</title><item><title>Pilot</title>"
                                         "<enclosure url=\"" + Url("/audio/found.wav") + "\"/></item></channel></rss>"));
  // The fixture service gives this JSON only for this exact term.
  test::AnswerSearch("birds of prey", R"({"resultCount":1,"results":[{"collectionName":"Birds of Prey",)"
                                      R"("artistName":"Falconers","feedUrl":")" + Url("/found.rss") + R"("}]})");
  Spoken();
  ASSERT_TRUE(RunDialog([this](QDialog& dialog) {
    Find<QTabWidget>(dialog, "id_951").setCurrentIndex(1);
    auto& box = Find<QLineEdit>(dialog, "id_960");
    auto& results = Find<QListWidget>(dialog, "id_962");
    box.setText(QStringLiteral("birds of prey"));
    SendKey(box, Qt::Key_Return);
    ASSERT_TRUE(test::WaitPumpingEvents([&] { return results.count() == 1; }));
    EXPECT_EQ(Rows(results), std::vector<std::string>{"Birds of Prey - Falconers"});
    EXPECT_EQ(dialog.focusWidget(), &results);
    EXPECT_TRUE(WaitToHear("Searching, 1 results"));

    SendKey(results, Qt::Key_Return);  // preview
    // The preview plays the found feed's first episode straight away.
    ASSERT_TRUE(test::WaitPumpingEvents([] { return OpenedPath() == Url("/audio/found.wav"); }));

    Find<QPushButton>(dialog, "id_963").click();
    // Subscribe adds the result under its collection name, and the other page's list shows it.
    EXPECT_TRUE(WaitToHear("Subscribed"));
    EXPECT_EQ(Rows(Find<QListWidget>(dialog, "id_952")), std::vector<std::string>{"Birds of Prey"});
  }));
}

TEST_F(PodcastsDialogTest, AnEpisodeResumesWhereItWasLeft) {
  ServeAudio("/audio/long.wav", "long.wav", 70.0);
  const std::string url = Url("/audio/long.wav");
  TheSettings().remember_pos_minutes = 1;
  // The saved 40 seconds sits well inside the 70-second tone, and resuming is on because
  // remember_pos_minutes is 1.
  SavePosition(url, 40.0);

  audio::SetNullDeviceStepped();  // the clock stands still: nothing is played through meanwhile
  podcasts::PlayEpisodes({{"Long", "", url, "", ""}}, true);
  ASSERT_TRUE(test::WaitPumpingEvents([&] { return OpenedPath() == url; }));
  // Where the download had already reached the place, the episode opened there; otherwise the
  // download's end (message 1026) takes it there, and until the bytes are in it keeps waiting.
  const audio::Handle meta = ThePlayerState().meta_channel;
  EXPECT_TRUE(test::WaitPumpingEvents([&] {
    // ResumeAfterDownload is called on every pump, as the download's end would call it, until the
    // position has reached the saved place.
    ResumeAfterDownload(meta);
    return Position() >= 39.0;
  }));
  // The upper bound shows playback resumed near the saved 40 seconds rather than running on past
  // it.
  EXPECT_LT(Position(), 41.0);
  CloseMedia();
}

}  // namespace
}  // namespace kestrel
