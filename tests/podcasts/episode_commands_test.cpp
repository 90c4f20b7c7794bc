// What the Podcasts window's episode commands say and do: loading a subscription's episodes
// (and the report when its feed cannot be read), and the download buttons' answers, folders and
// batches handed to the download manager.
#include "podcasts/episode_commands.h"

#include <algorithm>
#include <fstream>
#include <thread>

#include "downloads/download_manager.h"
#include "podcasts/feed_report_viewer.h"
#include "podcasts/podcast_fixture.h"
#include "storage/settings.h"
#include "support/wait_until.h"

namespace kestrel::test {
namespace {

using namespace podcasts;
namespace fs = std::filesystem;

// Each test gets a recording download transfer and feed-report viewer in place of the real ones,
// and the settings are saved beforehand so that whatever a test changes in downloads_path,
// organize_by_feed or the language-related state is put back in TearDown.
class EpisodeCommandsTest : public PodcastTest {
 protected:
  void SetUp() override {
    PodcastTest::SetUp();
    saved_settings_ = TheSettings();
    // The manager is reset before the recording transfer is installed, so no queue or counts from
    // an earlier test are seen by this one.
    ResetDownloadManagerForTesting();
    // Transfers are held until the test lets them go, so the queue can be looked at.
    SetDownloadTransferForTesting([this](const PlannedDownload& download, const std::atomic<bool>& cancel) {
      {
        // The transfer runs on the manager's worker threads while the test reads started_, so
        // every touch of started_ goes through transfer_mutex_.
        std::lock_guard lock(transfer_mutex_);
        started_.push_back(download);
      }
      while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return false;
    });
    // Reports are captured as caption and text pairs instead of being shown, so the test can check
    // both.
    SetFeedReportViewerForTesting([this](const std::string& caption, const std::string& text) {
      reports_.emplace_back(caption, text);
    });
  }
  void TearDown() override {
    // The manager is reset while the recording transfer, which captures this fixture, is still
    // installed; only afterwards are the hooks cleared and the saved settings restored.
    ResetDownloadManagerForTesting();
    SetDownloadTransferForTesting(nullptr);
    SetFeedReportViewerForTesting(nullptr);
    TheSettings() = saved_settings_;
    PodcastTest::TearDown();
  }

  fs::path Downloads() { return folder_.path() / "Episodes"; }

  // Only the title and the address are filled, in the first and third fields; the other fields
  // stay empty strings.
  static std::vector<Episode> Episodes(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<Episode> episodes;
    for (const auto& [title, url] : rows) episodes.push_back({title, "", url, "", ""});
    return episodes;
  }

  // Waits until as many transfers have started as the manager reports active, then returns their
  // target paths. For example, with two episodes queued, active is 2, so the wait ends once
  // started_ holds two entries.
  std::vector<fs::path> Queued() {
    std::vector<fs::path> paths;
    // The manager starts three at once and keeps the rest waiting.
    const DownloadCounts counts = CurrentDownloadCounts();
    test::WaitUntil([&] {
      std::lock_guard lock(transfer_mutex_);
      return static_cast<int>(started_.size()) >= counts.active;
    });
    std::lock_guard lock(transfer_mutex_);
    for (const PlannedDownload& download : started_) paths.push_back(download.path);
    std::sort(paths.begin(), paths.end());  // the workers start in any order
    return paths;
  }

  Settings saved_settings_;
  std::vector<std::pair<std::string, std::string>> reports_;
  std::mutex transfer_mutex_;
  std::vector<PlannedDownload> started_;
};

TEST_F(EpisodeCommandsTest, LoadingEpisodesSaysHowManyOrShowsTheReport) {
  server().Serve("/daily.rss", HttpResponse(200, Feed("Daily")));
  server().Serve("/gone.rss", HttpResponse(404, "<html>Not here</html>"));
  AddSubscription("Daily", FeedUrl("/daily.rss"), "");
  AddSubscription("Gone", FeedUrl("/gone.rss"), "");
  const std::vector<PodcastSubscription> subscriptions = ListSubscriptions();

  std::vector<std::string> titles;
  // The callback receives the parsed episodes after DeliverAll, not during the LoadEpisodes call.
  LoadEpisodes(subscriptions[0], false, [&](std::vector<Episode>& episodes) {
    for (const Episode& episode : episodes) titles.push_back(episode.title);
  });
  // The announcement is spoken at once, before anything is delivered.
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Loading episodes"});
  DeliverAll();
  EXPECT_EQ(titles, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Spoken(), std::vector<std::string>{"2 episodes"});
  EXPECT_TRUE(reports_.empty());

  bool called = false;
  // On a failed load the callback is still called, with an empty list, so callers always hear
  // back.
  LoadEpisodes(subscriptions[1], true, [&](std::vector<Episode>& episodes) {
    called = true;
    EXPECT_TRUE(episodes.empty());
  });
  DeliverAll();
  EXPECT_TRUE(called);
  // Both announcements of the second load appear together because only one check follows it.
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Loading episodes", "Failed to load episodes"}));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].first, "Podcast Load Failed");
  EXPECT_NE(reports_[0].second.find("HTTP status: 404\r\n"), std::string::npos);
  EXPECT_NE(reports_[0].second.find(FeedUrl("/gone.rss")), std::string::npos);
}

TEST_F(EpisodeCommandsTest, DownloadButtonsSayWhatTheyQueue) {
  const std::vector<Episode> three =
      Episodes({{"One", "https://cdn/1.mp3"}, {"Two", "https://cdn/2.mp3"}, {"Two", "https://cdn/2b.mp3"}});

  // An empty selection and an empty list are told apart by the two buttons' messages.
  DownloadSelectedEpisodes({}, nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"No episode selected"});
  DownloadAllEpisodes({}, nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"No episodes loaded"});

  // With no downloads folder nothing is planned, so the batch total stays at zero.
  TheSettings().downloads_path.clear();
  DownloadSelectedEpisodes(three, nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Please set a downloads folder in Options"});
  EXPECT_EQ(CurrentDownloadCounts().batch_total, 0);

  TheSettings().downloads_path = Downloads().string();
  DownloadSelectedEpisodes({three[0]}, nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Downloading"});
  EXPECT_EQ(Queued(), std::vector<fs::path>{Downloads() / "One.mp3"});
  // Resetting and clearing started_ between steps makes the next Queued see only the next batch.
  ResetDownloadManagerForTesting();
  started_.clear();

  // One is on disk now (as its download left it): the rest go, the one is counted as skipped.
  std::ofstream(Downloads() / "One.mp3") << "audio";
  DownloadAllEpisodes(three, nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Downloading 2 episodes, 1 skipped"});
  // The sorted order puts "Two (2).mp3" before "Two.mp3" because a space sorts before a dot. The
  // second "Two" episode gets the number because the first one takes the plain name.
  EXPECT_EQ(Queued(), (std::vector<fs::path>{Downloads() / "Two (2).mp3", Downloads() / "Two.mp3"}));
  // The batch total counts only the two planned downloads, not the skipped one.
  EXPECT_EQ(CurrentDownloadCounts().batch_total, 2);
  ResetDownloadManagerForTesting();
  started_.clear();

  // One.mp3 is still on disk after the reset, so selecting it again queues nothing.
  DownloadSelectedEpisodes({three[0]}, nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"All selected episodes already downloaded"});
  // An episode without an address is worded differently by the two buttons: "nothing to download"
  // for all, "already downloaded" for the selection.
  DownloadAllEpisodes(Episodes({{"No address", ""}}), nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"No episodes to download"});
  DownloadSelectedEpisodes(Episodes({{"No address", ""}}), nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"All selected episodes already downloaded"});
}

TEST_F(EpisodeCommandsTest, DownloadsGoIntoTheFeedsFolderWithItsLogin) {
  AddSubscription("Members: Only", FeedUrl("/members.rss"), "");
  const PodcastSubscription feed = ListSubscriptions().at(0);
  SetSubscriptionCredentials(feed.id, "listener", "secret");
  TheSettings().downloads_path = Downloads().string();
  TheSettings().organize_by_feed = true;

  // The first address keeps its ".m4a" despite the query. The second has no extension and falls
  // back to ".mp3". The colon in the feed name becomes an underscore in the folder name.
  DownloadAllEpisodes(Episodes({{"A", "https://cdn/a.m4a?x=1"}, {"B", "https://cdn/b"}}), &feed);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Downloading 2 episodes"});
  EXPECT_EQ(Queued(), (std::vector<fs::path>{Downloads() / "Members_ Only" / "A.m4a", Downloads() / "Members_ Only" / "B.mp3"}));
  // Workers may still be appending, so the lock is held while the credentials of the first started
  // transfer are read.
  std::lock_guard lock(transfer_mutex_);
  EXPECT_EQ(started_[0].user, "listener");
  EXPECT_EQ(started_[0].password, "secret");
}

TEST_F(EpisodeCommandsTest, TheTextsAreFrench) {
  SetLanguage("fr");
  TheSettings().downloads_path = Downloads().string();
  DownloadAllEpisodes(Episodes({{"A", "https://cdn/a.mp3"}, {"B", "https://cdn/b.mp3"}}), nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Téléchargement de 2 épisodes"});
  DownloadSelectedEpisodes({}, nullptr);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Aucun épisode sélectionné"});
  // The language is set back to English at the end; a failed EXPECT does not stop the test, so
  // this reset still runs.
  SetLanguage("en");
}

}  // namespace
}  // namespace kestrel::test
