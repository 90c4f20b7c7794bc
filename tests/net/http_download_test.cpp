// The transfers to disk: a file appears only when the whole body came.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "net/http.h"
#include "net/net_test_fixture.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder and a cancel flag that is never set.
class HttpDownloadTest : public NetTest {
 protected:
  // True when the folder holds nothing but the files named.
  bool FolderHoldsOnly(std::vector<std::string> names) {
    // Lists only the folder's own entries and sorts both sides, so order does not matter. A
    // leftover partial file makes the result false.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    return found == names;
  }

  TempFolder folder;
  std::atomic<bool> no_cancel{false};
};

// The "episodes" folder does not exist beforehand, yet the download must succeed.
TEST_F(HttpDownloadTest, DownloadToFileWritesTheWholeBody) {
  const std::string body(200000, 'e');
  server().Serve("/episode.mp3", HttpResponse(200, body));
  const fs::path target = folder.path() / "episodes" / "episode.mp3";
  EXPECT_TRUE(DownloadToFile(FeedUrl("/episode.mp3"), target, no_cancel));
  EXPECT_EQ(ReadWholeFile(target), body);
  // No sibling named with ".part" appended may remain after success.
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

TEST_F(HttpDownloadTest, ChunkedBodiesAndRedirectionsAreFollowed) {
  // The chunks decode as "hello" (5 bytes) and " world" (6 bytes), ended by the 0 chunk, giving
  // "hello world".
  server().Serve("/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
  // A 302 pointing at the chunked answer, which the download must follow.
  server().Serve("/old-episode", HttpResponse(302, "", "Location: /chunked\r\n"));
  const fs::path target = folder.path() / "chunked.mp3";
  EXPECT_TRUE(DownloadToFile(FeedUrl("/old-episode"), target, no_cancel));
  EXPECT_EQ(ReadWholeFile(target), "hello world");
}

// Every failure leaves no file, and an earlier file stays as it was.
TEST_F(HttpDownloadTest, FailedDownloadsLeaveNoFile) {
  // The four failures are: 500 of 1000 promised bytes; a 404; chunks with no closing 0 chunk; and
  // 10 bytes of 100000 followed by silence.
  server().Serve("/short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 's'));
  server().Serve("/missing", HttpResponse(404, "<html>missing</html>"));
  server().Serve("/broken-chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "5\r\nhello\r\n");
  server().Handle("/stalls", [](const FixtureRequest&, FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nsome bytes");
    connection.Pause(20000);
  });
  // Each failure is tried twice: once on a path with no file, and once on an existing file that
  // must keep "old content".
  for (const char* target : {"/short", "/missing", "/broken-chunks", "/stalls"}) {
    const fs::path fresh = folder.path() / "fresh.mp3";
    EXPECT_FALSE(DownloadToFile(FeedUrl(target), fresh, no_cancel)) << target;
    const fs::path kept = folder.path() / "kept.mp3";
    folder.Write("kept.mp3", "old content");
    EXPECT_FALSE(DownloadToFile(FeedUrl(target), kept, no_cancel)) << target;
    EXPECT_EQ(ReadWholeFile(kept), "old content");
    // Confirms that fresh.mp3 never appeared and that no partial file remains.
    EXPECT_TRUE(FolderHoldsOnly({"kept.mp3"})) << target;
  }
}

TEST_F(HttpDownloadTest, AnUnwritableTargetIsAFailure) {
  server().Serve("/fine", HttpResponse(200, "content"));
  folder.Write("not-a-folder", "a file");
  // The parent path is a file; below, the parent folders are missing.
  EXPECT_FALSE(DownloadToFile(FeedUrl("/fine"), folder.path() / "not-a-folder" / "episode.mp3", no_cancel));
  EXPECT_FALSE(DownloadToFile(FeedUrl("/fine"), folder.path() / "a" / "b" / "episode.mp3", no_cancel));
  EXPECT_FALSE(DownloadWithProgress(FeedUrl("/fine"), folder.path() / "not-a-folder" / "x", nullptr, 5));
  EXPECT_TRUE(FolderHoldsOnly({"not-a-folder"}));
}

TEST_F(HttpDownloadTest, ACancelStopsTheDownloadAndLeavesNoFile) {
  server().Serve("/cancelled", HttpResponse(200, std::string(100000, 'c')));
  // Already set before the call, so the download must fail at once.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(DownloadToFile(FeedUrl("/cancelled"), folder.path() / "c.mp3", cancel));

  // A cancel while the server sends nothing also ends the download.
  server().Handle("/slow", [](const FixtureRequest&, FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nxx");
    connection.Pause(20000);
  });
  TransferLimits patient = CurrentTransferLimits();
  // The stall limit is raised to 60 s so only the cancel can end the download within the 10 s
  // bound checked below; a stall timeout cannot.
  patient.download_stall_seconds = 60;
  SetTransferLimits(patient);
  std::atomic<bool> later{false};
  const std::size_t asked_before = server().RequestsFor("/slow").size();
  // Sets the cancel flag once the request has reached the server, while the body has begun and
  // then stopped.
  std::thread canceller([&] {
    // Once the server has the request: its answer has begun and then stops.
    server().WaitForRequestsFor("/slow", asked_before, std::chrono::seconds(10));
    later = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(DownloadToFile(FeedUrl("/slow"), folder.path() / "s.mp3", later));
  canceller.join();
  // Well below both the 60 s stall limit and the 20 s pause.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(FolderHoldsOnly({}));
}

TEST_F(HttpDownloadTest, ProgressIsReportedAndCanCancel) {
  server().Handle("/update.zip", [](const FixtureRequest&, FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n");
    // Three 10000-byte pieces with 50 ms pauses, so progress is reported several times.
    for (int piece = 0; piece < 3; ++piece) {  // a slow trickle in three pieces
      connection.Send(std::string(10000, 'u'));
      connection.Pause(50);
    }
  });
  const fs::path target = folder.path() / "update.zip";
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  // Returning true lets the download go on.
  const ProgressCallback record = [&](std::uint64_t written, std::uint64_t total) {
    calls.emplace_back(written, total);
    return true;
  };
  EXPECT_TRUE(DownloadWithProgress(FeedUrl("/update.zip"), target, record, 5));
  EXPECT_EQ(fs::file_size(target), 30000u);
  ASSERT_GE(calls.size(), 3u);
  // The written counts must rise strictly, and the last report must be (30000, 30000).
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);
  EXPECT_EQ(calls.back(), std::make_pair(std::uint64_t{30000}, std::uint64_t{30000}));

  fs::remove(target);
  // Returning false cancels the download on the first report.
  const ProgressCallback stop = [](std::uint64_t, std::uint64_t) { return false; };
  EXPECT_FALSE(DownloadWithProgress(FeedUrl("/update.zip"), target, stop, 5));
  EXPECT_TRUE(FolderHoldsOnly({}));
}

TEST_F(HttpDownloadTest, DownloadWithProgressCountsItsRedirections) {
  // /chain-N redirects to /chain-(N-1); /chain-0 is the file.
  for (int hop = 1; hop <= 6; ++hop) {
    server().Serve("/chain-" + std::to_string(hop),
                   HttpResponse(302, "", "Location: /chain-" + std::to_string(hop - 1) + "\r\n"));
  }
  server().Serve("/chain-0", HttpResponse(200, "release"));
  const fs::path target = folder.path() / "release.zip";
  // /chain-5 needs five redirections, which a limit of 5 allows. /chain-6 needs six, and /chain-1
  // needs one against a limit of 0, so both fail.
  EXPECT_TRUE(DownloadWithProgress(FeedUrl("/chain-5"), target, nullptr, 5));
  EXPECT_EQ(ReadWholeFile(target), "release");
  fs::remove(target);
  EXPECT_FALSE(DownloadWithProgress(FeedUrl("/chain-6"), target, nullptr, 5));
  EXPECT_FALSE(DownloadWithProgress(FeedUrl("/chain-1"), target, nullptr, 0));
  EXPECT_TRUE(FolderHoldsOnly({}));
}

TEST_F(HttpDownloadTest, DownloadWithProgressRefusesEmptyAndUnfinishedAnswers) {
  // The three answers are an empty body, a 302 with no Location header, and a 500 with a body;
  // each must fail.
  server().Serve("/empty", HttpResponse(200, ""));
  server().Serve("/nowhere", HttpResponse(302, "a redirection page"));
  server().Serve("/error", HttpResponse(500, "server error page"));
  for (const char* answer : {"/empty", "/nowhere", "/error"}) {
    EXPECT_FALSE(DownloadWithProgress(FeedUrl(answer), folder.path() / "f", nullptr, 5)) << answer;
  }
  EXPECT_TRUE(FolderHoldsOnly({}));
}

}  // namespace
}  // namespace kestrel::test
