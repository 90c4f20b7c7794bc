// Every use of yt-dlp against the stand-in: the exact argument vectors, the audio cache and its
// limit, searches page by page, downloads for the user, and a yt-dlp that misbehaves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "support/wait_until.h"
#include "youtube/audio_cache.h"
#include "youtube/youtube_search.h"
#include "youtube_fixture.h"

namespace kestrel::youtube {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

class YtdlpUseTest : public test::YouTubeTest {
 protected:
  // Creates a file of the given size whose modification time is minutes_old minutes ago; the cache
  // limit deletes by this time.
  static void Touch(const fs::path& file, std::uintmax_t size, int minutes_old) {
    fs::create_directories(file.parent_path());
    { std::ofstream(file, std::ios::binary); }
    fs::resize_file(file, size);  // sparse: no disk is used
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_old));
  }
};

TEST_F(YtdlpUseTest, TheCacheDownloadHasItsExactArgumentsAndMarksTheFile) {
  // A single yt-dlp run with format preferences, embedded chapters and the output template
  // yt-<id>.%(ext)s in the cache. The yt-<id>.v2 marker is written beside the file.
  const std::optional<fs::path> file = EnsureCached("dQw4w9WgXcQ");
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, CacheDir() / "yt-dQw4w9WgXcQ.m4a");
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-dQw4w9WgXcQ.v2"));
  const Words expected = {"-f", "bestaudio[ext=m4a]/bestaudio[acodec=aac]/140", "--no-playlist", "--no-progress",
                          "--no-warnings", "--quiet", "--embed-chapters", "-o",
                          (CacheDir() / "yt-dQw4w9WgXcQ").string() + ".%(ext)s",
                          "https://www.youtube.com/watch?v=dQw4w9WgXcQ"};
  EXPECT_EQ(Runs(), std::vector<Words>{expected});
  // A second time it is found in the cache: yt-dlp is not run.
  EXPECT_EQ(EnsureCached("dQw4w9WgXcQ"), file);
  // The second call is answered from the cache, so the log still holds one run.
  EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(YtdlpUseTest, TheChapterRefreshWritesAPendingFileThatTheNextPlaySwapsIn) {
  fs::create_directories(CacheDir());
  fs::copy_file(test::SourceAudio(), CacheDir() / "yt-abc.mp3");
  // The fake waits for the gate file before finishing, so the second StartChapterRefresh happens
  // while the first is still running.
  test::ScopedEnv gate("FAKE_YTDLP_GATE", (home_.path() / "gate").c_str());
  StartChapterRefresh("abc");
  StartChapterRefresh("abc");  // one runs already: no second download on the same file
  { std::ofstream(home_.path() / "gate"); }
  // WaitUntil polls until the background refresh has finished.
  ASSERT_TRUE(test::WaitUntil([] { return !DownloadRunning("abc"); }));
  const std::vector<Words> runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  // The refresh writes to yt-<id>.refresh.<ext> with --no-overwrites, next to the playing file,
  // instead of replacing it.
  EXPECT_EQ(runs[0], (Words{"-f", kAudioFormat, "--no-playlist", "--no-progress", "--no-warnings", "--quiet",
                            "--embed-chapters", "--no-overwrites", "-o",
                            (CacheDir() / "yt-abc.refresh").string() + ".%(ext)s",
                            "https://www.youtube.com/watch?v=abc"}));
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-abc.refresh.m4a"));
  StartChapterRefresh("abc");  // a pending refresh exists: nothing more runs
  EXPECT_EQ(Runs().size(), 1u);
  // Swapping in removes the old .mp3 and the pending file, leaves yt-abc.m4a and writes the
  // marker.
  ApplyPendingRefresh("abc");
  EXPECT_FALSE(fs::exists(CacheDir() / "yt-abc.mp3"));
  EXPECT_FALSE(fs::exists(CacheDir() / "yt-abc.refresh.m4a"));
  EXPECT_EQ(FindCachedAudio("abc"), CacheDir() / "yt-abc.m4a");
  EXPECT_TRUE(HasMarker("abc"));
  StartChapterRefresh("abc");  // marked: never again
  EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(YtdlpUseTest, AnIdThatIsNoIdNeverReachesAPathOrYtdlp) {
  // Each invalid id is refused before any path is built: EnsureCached and DownloadForUser report
  // Failed, and StartChapterRefresh does nothing.
  for (const char* id : {"../../x", "a/b", "x&y", ""}) {
    RunTrouble trouble = RunTrouble::None;
    EXPECT_FALSE(EnsureCached(id, nullptr, &trouble)) << id;
    EXPECT_EQ(trouble, RunTrouble::Failed);
    StartChapterRefresh(id);
    EXPECT_EQ(DownloadForUser(id, "title").trouble, RunTrouble::Failed);
  }
  EXPECT_TRUE(Runs().empty());
  EXPECT_FALSE(fs::exists(home_.path() / "x.m4a"));
}

// Two callers wanting the same id at once (a replay while the hybrid download still runs) share
// one download.
TEST_F(YtdlpUseTest, ConcurrentRequestsForOneIdStartOneDownload) {
  test::ScopedEnv gate("FAKE_YTDLP_GATE", (home_.path() / "gate").c_str());
  std::optional<fs::path> first;
  std::thread worker([&] { first = EnsureCached("same1"); });
  // The second caller starts only once the first download is registered as running, so it has to
  // join that download.
  ASSERT_TRUE(test::WaitUntil([] { return DownloadRunning("same1"); }));
  std::optional<fs::path> second;
  std::thread waiter([&] { second = EnsureCached("same1"); });
  { std::ofstream(home_.path() / "gate"); }
  worker.join();
  waiter.join();
  ASSERT_TRUE(first);
  // Both callers get the same path from one logged run.
  EXPECT_EQ(first, second);
  EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(YtdlpUseTest, AMisbehavingYtdlpGivesAReasonNeverAFileOrAFreeze) {
  struct Case {
    const char* mode;
    RunTrouble trouble;
  } cases[] = {{"fail", RunTrouble::Failed}, {"silent", RunTrouble::Failed}, {"garbage", RunTrouble::Failed},
               {"hang", RunTrouble::TimedOut}};
  for (const Case& c : cases) {
    test::ScopedEnv mode("FAKE_YTDLP_MODE", c.mode);
    // Only the hung one meets the deadline: the others answer, however slowly a loaded machine
    // starts them.
    YtdlpDeadlines deadlines;
    if (c.trouble == RunTrouble::TimedOut) {
      // 1500 ms deadlines let the hung run end within the test.
      deadlines.download = std::chrono::milliseconds(1500);
      deadlines.listing = std::chrono::milliseconds(1500);
    }
    SetYtdlpDeadlinesForTesting(deadlines);
    RunTrouble trouble = RunTrouble::None;
    EXPECT_FALSE(EnsureCached("broken1", nullptr, &trouble)) << c.mode;
    EXPECT_EQ(trouble, c.trouble) << c.mode;
    SearchRequest request;
    request.query = "anything";
    const SearchPage page = YouTubeSearch(request);
    EXPECT_FALSE(page.ok) << c.mode;
    EXPECT_TRUE(page.results.empty()) << c.mode;
    EXPECT_EQ(page.trouble, c.trouble) << c.mode;
  }
  // Without yt-dlp at all.
  SetYtdlpPath(home_.path() / "missing" / "yt-dlp");
  RunTrouble trouble = RunTrouble::None;
  EXPECT_FALSE(EnsureCached("broken1", nullptr, &trouble));
  // A yt-dlp path that does not exist is NotFound for the cache and for search alike.
  EXPECT_EQ(trouble, RunTrouble::NotFound);
  EXPECT_EQ(YouTubeSearch({"q", "", 0, {}, ""}).trouble, RunTrouble::NotFound);
}

TEST_F(YtdlpUseTest, CalledOffDownloadEndsAtOnce) {
  test::ScopedEnv mode("FAKE_YTDLP_MODE", "hang");
  // Called off before the call starts, the hung download is dropped at once. It reports CalledOff
  // and leaves no running download behind for the id.
  std::atomic<bool> called_off{true};
  RunTrouble trouble = RunTrouble::None;
  EXPECT_FALSE(EnsureCached("slow1", &called_off, &trouble));
  EXPECT_EQ(trouble, RunTrouble::CalledOff);
  EXPECT_FALSE(DownloadRunning("slow1"));
}

TEST_F(YtdlpUseTest, SearchListsFiftyThenAddsOnlyNewResultsOfAHundred) {
  SearchRequest request;
  // The '&' and the quotes are removed from the query, which leaves two spaces in the logged
  // "ytsearch" word.
  request.query = "caf\xC3\xA9 & \"jazz\"";
  const SearchPage first = YouTubeSearch(request);
  ASSERT_TRUE(first.ok);
  ASSERT_EQ(first.results.size(), 50u);
  // A full page of 50 hands back kYtdlpPageToken to ask for the next one.
  EXPECT_EQ(first.token_out, kYtdlpPageToken);
  EXPECT_EQ(first.results[0].title, "Beyonc\xC3\xA9 \xE2\x80\x93 Song 0 \xF0\x9F\x8E\xB5 \"live\" C:\\path/x");
  EXPECT_EQ(first.results[0].duration, "3:32");
  EXPECT_EQ(first.results[1].duration, "");  // a numeric duration only
  EXPECT_EQ(first.results[0].channel, "Artist 0");

  SearchRequest next;
  next.query = request.query;
  next.token_in = first.token_out;
  // The next page asks for requested_before plus 50, which is 100, and keeps only ids missing from
  // known_ids, so it starts at result 50.
  next.requested_before = first.requested_now;
  for (const SearchResult& result : first.results) next.known_ids.insert(result.id);
  const SearchPage second = YouTubeSearch(next);
  ASSERT_TRUE(second.ok);
  ASSERT_EQ(second.results.size(), 50u);
  EXPECT_EQ(second.results[0].id, "vid00000050");
  EXPECT_EQ(second.requested_now, 100);
  EXPECT_EQ(second.token_out, kYtdlpPageToken);
  const std::vector<Words> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (Words{"--flat-playlist", "--dump-json", "ytsearch50:caf\xC3\xA9  jazz"}));
  EXPECT_EQ(runs[1], (Words{"--flat-playlist", "--dump-json", "ytsearch100:caf\xC3\xA9  jazz"}));

  // A page that adds nothing ends the paging.
  test::ScopedEnv total("FAKE_YTDLP_TOTAL", "100");
  next.token_in = second.token_out;
  next.requested_before = second.requested_now;
  for (const SearchResult& result : second.results) next.known_ids.insert(result.id);
  const SearchPage third = YouTubeSearch(next);
  EXPECT_TRUE(third.ok);
  EXPECT_TRUE(third.results.empty());
  EXPECT_EQ(third.token_out, "");
}

TEST_F(YtdlpUseTest, FewerThanFiftyResultsLeaveNoMorePages) {
  test::ScopedEnv total("FAKE_YTDLP_TOTAL", "7");
  // Fewer than 50 results on a first page means there is no next page, so no token is given.
  const SearchPage page = YouTubeSearch({"few", "", 0, {}, ""});
  EXPECT_EQ(page.results.size(), 7u);
  EXPECT_EQ(page.token_out, "");
}

TEST_F(YtdlpUseTest, APlaylistIsListedInOnePiece) {
  // A playlist is listed in a single run, with no token for more.
  const SearchPage page = LoadYouTubePlaylist("PLx_1-2");
  EXPECT_EQ(page.results.size(), 3u);
  EXPECT_EQ(page.token_out, "");
  EXPECT_EQ(Runs(), (std::vector<Words>{{"--flat-playlist", "--dump-json", "https://www.youtube.com/playlist?list=PLx_1-2"}}));
}

// A "%" in a title must not become a field of yt-dlp's template; "Downloaded" only for a new file.
TEST_F(YtdlpUseTest, DownloadsForTheUserNeverOverwriteAndKeepPercentSigns) {
  const UserDownload first = DownloadForUser("dl1", "100% Pure: Love?");
  // The file name keeps its '%', while the -o template doubles it; the '?' and ':' of the title
  // become a space or go.
  EXPECT_EQ(first.file, DownloadDir() / "100% Pure  Love.m4a");
  EXPECT_TRUE(first.newly_written);
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0], (Words{"-f", kAudioFormat, "--no-playlist", "--no-progress", "--no-warnings", "--quiet",
                              "--no-overwrites", "--embed-chapters", "-o",
                              (DownloadDir() / "100%% Pure  Love").string() + ".%(ext)s",
                              "https://www.youtube.com/watch?v=dl1"}));
  const UserDownload again = DownloadForUser("dl1", "100% Pure: Love?");
  EXPECT_EQ(again.file, first.file);
  // The same title again finds the existing file, so it is not reported as newly written.
  EXPECT_FALSE(again.newly_written);
  // A title made only of forbidden characters is named "video".
  EXPECT_EQ(DownloadForUser("dl2", "?*:").file, DownloadDir() / "video.m4a");
  // With FAKE_YTDLP_AUDIO unset the fake produces no file, so the download reports Failed with an
  // empty path.
  test::ScopedEnv no_audio("FAKE_YTDLP_AUDIO", nullptr);
  const UserDownload failed = DownloadForUser("dl3", "Nothing comes");
  EXPECT_TRUE(failed.file.empty());
  EXPECT_EQ(failed.trouble, RunTrouble::Failed);
}

TEST_F(YtdlpUseTest, TheCacheLimitDeletesTheOldestFilesFirst) {
  constexpr std::uintmax_t kMb = 1048576;
  Touch(CacheDir() / "yt-old.m4a", 40 * kMb, 300);
  Touch(CacheDir() / "yt-old.v2", 0, 299);
  Touch(CacheDir() / "yt-middle.m4a", 40 * kMb, 200);
  Touch(CacheDir() / "yt-new.m4a.part", 50 * kMb, 10);
  Touch(CacheDir() / "other.m4a", 500 * kMb, 400);  // not a cache file: never counted or deleted
  fs::create_directories(CacheDir() / "yt-folder.d");
  // Only the yt- files are counted, the .part file and the zero-byte marker among them: 40 + 0 +
  // 40 + 50 = 130 MB. other.m4a and the yt-folder.d directory are not counted.
  EXPECT_EQ(CacheSize(), 130 * kMb);
  // Limits are given in megabytes. A limit of 0 deletes nothing, and neither does 130, which the
  // cache already fits.
  EXPECT_EQ(EnforceCacheLimit(0), 0);
  EXPECT_EQ(EnforceCacheLimit(130), 0);
  // Deleting the oldest file, yt-old.m4a from 300 minutes ago, brings the total to 90 MB. That
  // fits, so deletion stops there.
  EXPECT_EQ(EnforceCacheLimit(100), 1);  // the oldest 40 MB: 90 MB remain
  EXPECT_FALSE(fs::exists(CacheDir() / "yt-old.m4a"));
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-middle.m4a"));
  EXPECT_EQ(CacheSize(), 90 * kMb);
  // ClearCache deletes the three yt- files that remain: the marker, yt-middle.m4a and the .part
  // file.
  EXPECT_EQ(ClearCache(), 3);
  EXPECT_EQ(CacheSize(), 0u);
  EXPECT_TRUE(fs::exists(CacheDir() / "other.m4a"));
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-folder.d"));
}

}  // namespace
}  // namespace kestrel::youtube
