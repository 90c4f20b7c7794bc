// Episode downloads: three at a time, the batch's spoken outcome, duplicates dropped, and no
// file under its final name unless the whole body came.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "downloads/download_manager.h"
#include "i18n/translate.h"
#include "net/net_test_fixture.h"
#include "support/noting_reader.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// Runs against NetTest's local server. Posted finish reports are only queued, so the test decides
// when the manager sees each one, and gated handlers hold their responses until the test opens
// them.
class DownloadManagerTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    RegisterAllTranslations();
    SetLanguage("en");
    ResetDownloadManagerForTesting();
    // Only finish messages are kept: wparam as an int and a nonzero lparam as success. The queue
    // is filled under the mutex because FinishNext waits on it.
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message != kMsgDownloadFinished) return;
      std::lock_guard lock(mutex_);
      finished_.emplace_back(static_cast<int>(message.wparam), message.lparam != 0);
      changed_.notify_all();
    });
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
  }

  void TearDown() override {
    // The gates are opened first, so no handler stays parked in its 30-second wait while the
    // downloads are cancelled and the manager is reset.
    OpenGates();
    CancelAllDownloads();
    ResetDownloadManagerForTesting();
    speech_.reset();
    ClearUiMessageSink();
    NetTest::TearDown();
  }

  // Serves `body` at `target` once the test opens the gate.
  void ServeGated(const std::string& target, const std::string& body) {
    // Captures by value because the handler outlives this call. It marks the target as started,
    // waits up to 30 s for that target or all gates to open, and sends the body either way.
    server().Handle(target, [this, target, body](const FixtureRequest&, FixtureConnection& connection) {
      {
        std::unique_lock lock(mutex_);
        started_.insert(target);
        changed_.notify_all();
        // wait_for releases the mutex while blocked, which lets Open and OpenGates take it and
        // wake the handler.
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return all_open_ || open_.count(target) > 0; });
      }
      connection.Send(HttpResponse(200, body));
    });
  }
  void Open(const std::string& target) {
    std::lock_guard lock(mutex_);
    open_.insert(target);
    changed_.notify_all();
  }
  void OpenGates() {
    std::lock_guard lock(mutex_);
    all_open_ = true;
    changed_.notify_all();
  }
  // True once the server has received the request for target; false after 20 s without it.
  bool WaitStarted(const std::string& target) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return started_.count(target) > 0; });
  }

  // Hands the next finished report to the manager, as the main window does; its success.
  std::optional<bool> FinishNext() {
    std::pair<int, bool> report;
    {
      std::unique_lock lock(mutex_);
      if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !finished_.empty(); })) return std::nullopt;
      report = finished_.front();
      finished_.pop_front();
    }
    OnDownloadFinished(report.first, report.second);
    return report.second;
  }

  std::vector<std::string> Spoken() {
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }

  std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // Names are sorted below because directory iteration order is unspecified.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  PlannedDownload Planned(const std::string& name, const std::string& target) {
    // Fields in order: the name, the destination inside the temporary folder, and the URL on the
    // local server.
    return {name, folder_.path() / name, FeedUrl(target)};
  }

  TempFolder folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> started_;
  std::set<std::string> open_;
  bool all_open_ = false;
  std::deque<std::pair<int, bool>> finished_;
  std::vector<std::string> said_;
  std::optional<NotedSpeech> speech_;
};

TEST_F(DownloadManagerTest, FiveEpisodesRunThreeAtATime) {
  std::vector<PlannedDownload> batch;
  for (int i = 1; i <= 5; ++i) {
    const std::string target = "/five/" + std::to_string(i) + ".mp3";
    ServeGated(target, "episode " + std::to_string(i));
    batch.push_back(Planned(std::to_string(i) + ".mp3", target));
  }
  // The first three start at once and the other two wait: active 3, pending 2, batch_total 5.
  EnqueueDownloads(batch);
  DownloadCounts counts = CurrentDownloadCounts();
  EXPECT_EQ(counts.active, 3);
  EXPECT_EQ(counts.pending, 2);
  EXPECT_EQ(counts.batch_total, 5);
  for (const char* started : {"/five/1.mp3", "/five/2.mp3", "/five/3.mp3"}) EXPECT_TRUE(WaitStarted(started));

  Open("/five/1.mp3");
  ASSERT_EQ(FinishNext(), true);
  // Finishing 1 frees a slot for 4: active stays 3 (2, 3, 4) and pending drops to 1 (only 5 is
  // left).
  EXPECT_TRUE(WaitStarted("/five/4.mp3"));  // the fourth starts when the first has finished
  counts = CurrentDownloadCounts();
  EXPECT_EQ(counts.active, 3);
  EXPECT_EQ(counts.pending, 1);
  {
    std::lock_guard lock(mutex_);
    EXPECT_EQ(started_.count("/five/5.mp3"), 0u);
  }
  // Nothing is said in the middle of a batch; a single announcement comes when all of it is done.
  EXPECT_TRUE(Spoken().empty());

  OpenGates();
  // All gates open, so 2, 3 and 4 finish and 5 starts in a freed slot and finishes too.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(FinishNext(), true);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"5 downloads complete"});
  EXPECT_EQ(FilesIn(folder_.path()), (std::vector<std::string>{"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"}));
  EXPECT_EQ(ReadWholeFile(folder_.path() / "4.mp3"), "episode 4");
}

TEST_F(DownloadManagerTest, EachBatchAnnouncesItsOutcome) {
  server().Serve("/ok/a.mp3", HttpResponse(200, "a"));
  server().Serve("/ok/b.mp3", HttpResponse(200, "b"));
  // A server that cuts the body short, one that resets, one that answers with an error page.
  server().Serve("/cut.mp3", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly part");
  server().Serve("/missing.mp3", HttpResponse(404, "<html>Not found</html>"));

  EnqueueDownloads({Planned("a.mp3", "/ok/a.mp3"), Planned("b.mp3", "/ok/b.mp3"), Planned("cut.mp3", "/cut.mp3")});
  // ASSERT_TRUE on the optional checks only that a report arrived, so the cut download passes here
  // even though it reports failure.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(FinishNext());
  EXPECT_EQ(Spoken(), std::vector<std::string>{"2 complete, 1 failed"});

  // A single EnqueueDownload forms a batch of one, announced as "Download failed" rather than as a
  // count. The 404 counts as failure even though the server sent a body.
  EnqueueDownload(FeedUrl("/missing.mp3"), folder_.path() / "missing.mp3", "Missing");
  EXPECT_EQ(FinishNext(), false);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Download failed"});

  // A destination whose folder cannot be made (more than one level is missing).
  EnqueueDownload(FeedUrl("/ok/a.mp3"), folder_.path() / "no" / "such" / "a.mp3", "Nowhere");
  EXPECT_EQ(FinishNext(), false);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Download failed"});

  // A single missing level ("sub") is created, unlike the two missing levels above.
  EnqueueDownload(FeedUrl("/ok/a.mp3"), folder_.path() / "sub" / "a.mp3", "One");
  EXPECT_EQ(FinishNext(), true);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Download complete"});

  // Nothing failed is left under its name, nor as a part file.
  EXPECT_EQ(FilesIn(folder_.path()), (std::vector<std::string>{"a.mp3", "b.mp3", "sub"}));
  EXPECT_EQ(FilesIn(folder_.path() / "sub"), std::vector<std::string>{"a.mp3"});

  // Later announcements use the French text; here a batch of two that both completed.
  SetLanguage("fr");
  EnqueueDownloads({Planned("c.mp3", "/ok/a.mp3"), Planned("d.mp3", "/ok/b.mp3")});
  for (int i = 0; i < 2; ++i) ASSERT_EQ(FinishNext(), true);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"2 téléchargements terminés"});
}

TEST_F(DownloadManagerTest, DuplicatesAndExistingFilesAreDroppedSilently) {
  ServeGated("/dup.mp3", "dup");
  folder_.Write("exists.mp3", "already here");
  EnqueueDownloads({Planned("dup.mp3", "/dup.mp3"), Planned("dup-again.mp3", "/dup.mp3"),
                    Planned("exists.mp3", "/dup2.mp3")});
  // Three planned, but the second reuses the first's URL and the third's destination already
  // exists, so the batch counts 1.
  EXPECT_EQ(CurrentDownloadCounts().batch_total, 1);
  // Queuing the running URL again under another name adds nothing: active + pending stays 1.
  EnqueueDownload(FeedUrl("/dup.mp3"), folder_.path() / "third.mp3", "Third");  // already running
  DownloadCounts counts = CurrentDownloadCounts();
  EXPECT_EQ(counts.active + counts.pending, 1);
  EXPECT_EQ(counts.batch_total, 1);
  OpenGates();
  EXPECT_EQ(FinishNext(), true);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Download complete"});
  EXPECT_EQ(ReadWholeFile(folder_.path() / "exists.mp3"), "already here");
  EXPECT_EQ(server().RequestsFor("/dup.mp3").size(), 1u);
}

TEST_F(DownloadManagerTest, EpisodesOfAFeedBehindALoginAreFetchedWithItsCredentials) {
  server().Handle("/members/e.mp3", [](const FixtureRequest& request, FixtureConnection& connection) {
    if (request.Header("Authorization") == "Basic bGlzdGVuZXI6c2VjcmV0") {  // listener:secret
      connection.Send(HttpResponse(200, "members audio"));
    } else {
      connection.Send(HttpResponse(401, "<html>Login</html>", "WWW-Authenticate: Basic realm=\"feed\"\r\n"));
    }
  });
  EnqueueDownload(FeedUrl("/members/e.mp3"), folder_.path() / "refused.mp3", "Refused");
  EXPECT_EQ(FinishNext(), false);  // the login page is not saved as the episode
  // The last two fields carry the user name and password sent with the request.
  EnqueueDownloads({{"E", folder_.path() / "e.mp3", FeedUrl("/members/e.mp3"), "listener", "secret"}});
  EXPECT_EQ(FinishNext(), true);
  EXPECT_EQ(FilesIn(folder_.path()), std::vector<std::string>{"e.mp3"});
  EXPECT_EQ(ReadWholeFile(folder_.path() / "e.mp3"), "members audio");
}

TEST_F(DownloadManagerTest, AStalledServerFailsAndLeavesNoFile) {
  server().Handle("/stall.mp3", [](const FixtureRequest&, FixtureConnection& connection) {
    // Headers promise 100000 bytes but only a few arrive, followed by a 20-second silence.
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nfirst bytes");
    connection.Pause(20000);
  });
  EnqueueDownload(FeedUrl("/stall.mp3"), folder_.path() / "stall.mp3", "Stall");
  EXPECT_EQ(FinishNext(), false);  // the stall limit is one second in these tests
  EXPECT_TRUE(FilesIn(folder_.path()).empty());
}

TEST_F(DownloadManagerTest, CancellingAtExitLeavesNoPartialFiles) {
  for (const char* target : {"/exit/1.mp3", "/exit/2.mp3", "/exit/3.mp3", "/exit/4.mp3"}) {
    server().Handle(target, [](const FixtureRequest&, FixtureConnection& connection) {
      // Each handler claims 10000000 bytes but sends at most 40 pieces of 16 KiB, 640 KiB in all,
      // one every 50 ms. That keeps each download running for about 2 s with no chance of
      // completing.
      connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n");
      const std::string piece(16 * 1024, 'x');
      for (int i = 0; i < 40 && connection.Send(piece); ++i) connection.Pause(50);
    });
  }
  EnqueueDownloads({Planned("1.mp3", "/exit/1.mp3"), Planned("2.mp3", "/exit/2.mp3"),
                    Planned("3.mp3", "/exit/3.mp3"), Planned("4.mp3", "/exit/4.mp3")});
  // Waits until all three active downloads have reached the server; the fourth stays pending.
  for (const char* target : {"/exit/1.mp3", "/exit/2.mp3", "/exit/3.mp3"}) {
    ASSERT_TRUE(test::WaitUntil([&] { return !server().RequestsFor(target).empty(); }));
  }
  const auto start = std::chrono::steady_clock::now();
  CancelAllDownloads();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));  // at most 3 s per worker
  const DownloadCounts counts = CurrentDownloadCounts();
  EXPECT_EQ(counts.active, 0);
  EXPECT_EQ(counts.pending, 0);
  EXPECT_TRUE(FilesIn(folder_.path()).empty());
  // Cancelling empties the queue too, so the fourth download is never requested.
  EXPECT_TRUE(server().RequestsFor("/exit/4.mp3").empty());
}

}  // namespace
}  // namespace kestrel::test
