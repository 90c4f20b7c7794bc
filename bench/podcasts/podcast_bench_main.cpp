// Podcast benchmarks, each timing its peer on the same input in the same run:
//  - reading a 5 MiB feed of 3,000 episodes (what FetchFeed does after the transfer: decoding by
//    the declared encoding, then scanning) against Python's feedparser parsing the same bytes,
//    both timed inside their own process (the interpreter's start-up is not counted);
//  - three downloads of 50 MiB from a local HTTP server through the download manager, against
//    `curl --parallel` fetching the same three, with the growth of this process's resident memory
//    while Kestrel downloads (the bodies stream to disk).
//
//   kestrel_podcast_bench [--rounds N] [--cache FOLDER]
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "audio/figures.h"
#include "audio/peer_process.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "downloads/download_manager.h"
#include "net/fixture_http_server.h"
#include "podcasts/feed.h"
#include "podcasts/xml_text.h"

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// A feed as a hosting service writes it: iTunes and podcast namespaces, CDATA show notes with
// HTML, entities, tracking addresses with "&amp;".
std::string MakeFeed(int episodes, std::size_t target_bytes) {
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
      "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
      "xmlns:podcast=\"https://podcastindex.org/namespace/1.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
      "<channel>\n<title>Benchmark &amp; Friends</title>\n<link>https://example.com</link>\n"
      "<description><![CDATA[<p>A show.</p>]]></description>\n";
  const std::size_t per_item = target_bytes / static_cast<std::size_t>(episodes);
  for (int i = 0; i < episodes; ++i) {
    const std::string n = std::to_string(i);
    std::string item = "<item>\n<title>Episode " + n + ": Rock &amp; Roll &#8217;s story</title>\n"
                       "<itunes:title>Episode " + n + "</itunes:title>\n"
                       "<guid isPermaLink=\"false\">guid-" + n + "</guid>\n"
                       "<pubDate>Mon, 11 Jun 2018 01:20:48 +0000</pubDate>\n"
                       "<enclosure url=\"https://traffic.example.com/track/" + n +
                       ".mp3?source=rss&amp;id=" + n + "\" length=\"12345678\" type=\"audio/mpeg\"/>\n"
                       "<podcast:chapters url=\"https://example.com/" + n + ".json\" type=\"application/json+chapters\"/>\n"
                       "<itunes:duration>01:02:03</itunes:duration>\n<description><![CDATA[<p>Show notes for " + n +
                       ".</p><ul>";
    const std::string tail = "</ul>]]></description>\n</item>\n";
    while (item.size() + tail.size() + 60 < per_item) {
      item += "<li><a href=\"https://example.com/link?a=1&b=2\">A link &amp; more</a></li>";
    }
    feed += item + tail;
  }
  feed += "</channel>\n</rss>\n";
  return feed;
}

// Wall and CPU seconds of reading the feed as FetchFeed does after the transfer.
std::pair<double, double> TimeKestrelFeed(const std::string& bytes, std::size_t* episodes) {
  const double cpu_start = ThreadCpuSeconds();
  const auto start = Clock::now();
  const podcasts::FeedContent feed = podcasts::ScanFeed(podcasts::DocumentText(bytes, ""));
  const double seconds = Seconds(Clock::now() - start);
  *episodes = feed.episodes.size();
  return {seconds, ThreadCpuSeconds() - cpu_start};
}

// feedparser.parse on the file's bytes, timed inside Python (wall and CPU); negative when it did
// not run.
std::pair<double, double> TimeFeedparser(const fs::path& feed, const fs::path& cache, std::size_t* entries) {
  const fs::path out = cache / "feedparser.out";
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string script =
      "import sys, time, feedparser\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "t = time.perf_counter(); c = time.process_time(); d = feedparser.parse(data)\n"
      "t = time.perf_counter() - t; c = time.process_time() - c\n"
      "n = sum(1 for e in d.entries if e.get('title') and any(x.get('href') for x in e.get('enclosures', [])))\n"
      "print(t, c, n)\n";
  // Debian's interpreter, where python3-feedparser is installed (not a python3 of a user's own).
  const pid_t child = SpawnProgram({"/usr/bin/python3", "-c", script, feed.string()}, {}, fd);
  ::close(fd);
  if (child < 0 || WaitForExit(child) != 0) return {-1, -1};
  std::ifstream in(out);
  double seconds = -1, cpu = -1;
  in >> seconds >> cpu >> *entries;
  return {seconds, cpu};
}

struct DownloadRun {
  double seconds = 0;
  double rss_growth_mib = 0;
  bool ok = false;
};

DownloadRun KestrelDownloads(const std::vector<std::string>& urls, const fs::path& folder) {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<int, bool>> finished;
  SetUiMessageSink([&](PostedMessage message) {
    if (message.message != kMsgDownloadFinished) return;
    std::lock_guard lock(mutex);
    finished.emplace_back(static_cast<int>(message.wparam), message.lparam != 0);
    changed.notify_all();
  });
  std::vector<PlannedDownload> batch;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    batch.push_back({"episode", folder / ("k" + std::to_string(i) + ".mp3"), urls[i]});
  }
  double rss_before = 0, hwm = 0, rss_peak = 0;
  ReadMemory("self", &rss_before, &hwm);
  rss_peak = rss_before;
  DownloadRun run;
  run.ok = true;
  const auto start = Clock::now();
  EnqueueDownloads(batch);
  for (std::size_t done = 0; done < urls.size();) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return !finished.empty(); });
    double rss = 0;
    if (ReadMemory("self", &rss, &hwm) && rss > rss_peak) rss_peak = rss;
    while (!finished.empty()) {
      const auto [id, success] = finished.front();
      finished.pop_front();
      run.ok = run.ok && success;
      lock.unlock();
      OnDownloadFinished(id, success);
      lock.lock();
      ++done;
    }
  }
  run.seconds = Seconds(Clock::now() - start);
  run.rss_growth_mib = rss_peak - rss_before;
  ClearUiMessageSink();
  return run;
}

TimedRun CurlDownloads(const std::vector<std::string>& urls, const fs::path& folder) {
  std::vector<std::string> argv = {"curl", "--silent", "--fail", "--parallel", "--parallel-max", "3"};
  for (std::size_t i = 0; i < urls.size(); ++i) {
    argv.push_back("--output");
    argv.push_back((folder / ("c" + std::to_string(i) + ".mp3")).string());
    argv.push_back(urls[i]);
  }
  return RunTimed(argv);
}

void EmptyFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) {
  using namespace kestrel::bench;
  int rounds = 5;
  fs::path cache = fs::temp_directory_path() / "kestrel-podcast-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--cache") cache = argv[i + 1];
  }
  fs::create_directories(cache);
  std::vector<FigureRow> rows;

  // Feed parsing.
  const std::string feed = MakeFeed(3000, 5 * 1024 * 1024);
  const fs::path feed_file = cache / "feed-3000.xml";
  std::ofstream(feed_file, std::ios::binary) << feed;
  std::vector<double> kestrel_feed, peer_feed, kestrel_cpu, peer_cpu;
  std::size_t kestrel_episodes = 0, peer_entries = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto [wall, cpu] = TimeKestrelFeed(feed, &kestrel_episodes);
    kestrel_feed.push_back(wall);
    kestrel_cpu.push_back(cpu);
    const auto [peer, peer_cpu_seconds] = TimeFeedparser(feed_file, cache, &peer_entries);
    if (peer >= 0) {
      peer_feed.push_back(peer);
      peer_cpu.push_back(peer_cpu_seconds);
    }
  }
  std::cout << "feed: " << Fixed(feed.size() / 1048576.0, 2) << " MiB, Kestrel " << kestrel_episodes
            << " episodes, feedparser " << peer_entries << " entries\n";
  for (std::size_t i = 0; i < kestrel_feed.size(); ++i) {
    std::cout << "  round " << i + 1 << ": Kestrel " << Fixed(kestrel_feed[i] * 1000, 2) << " ms (CPU "
              << Fixed(kestrel_cpu[i] * 1000, 2) << " ms)";
    if (i < peer_feed.size()) {
      std::cout << ", feedparser " << Fixed(peer_feed[i] * 1000, 1) << " ms (CPU " << Fixed(peer_cpu[i] * 1000, 1)
                << " ms)";
    }
    std::cout << "\n";
  }
  FigureRow parse{"parse 5 MiB feed, 3000 episodes", "ms", Median(kestrel_feed) * 1000, Median(peer_feed) * 1000,
                  0.1};
  parse.measured = !peer_feed.empty() && kestrel_episodes == 3000 && peer_entries == 3000;
  if (parse.measured) parse.cpu_ratio = Median(kestrel_cpu) / Median(peer_cpu);
  rows.push_back(parse);

  // Downloads.
  kestrel::test::FixtureHttpServer server;
  // One body shared by every answer, sent in pieces: the server's own memory does not grow with
  // the transfers, so what this process gains while downloading is the download manager's.
  static const std::string body(50 * 1024 * 1024, 'e');
  std::vector<std::string> urls;
  for (int i = 0; i < 3; ++i) {
    const std::string target = "/episode" + std::to_string(i) + ".mp3";
    server.Handle(target, [](const kestrel::test::FixtureRequest&, kestrel::test::FixtureConnection& connection) {
      connection.Send("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n");
      constexpr std::size_t kPiece = 256 * 1024;
      for (std::size_t at = 0; at < body.size(); at += kPiece) {
        if (!connection.Send(std::string_view(body).substr(at, kPiece))) return;
      }
    });
    urls.push_back("http://127.0.0.1:" + std::to_string(server.port()) + target);
  }
  const fs::path folder = cache / "downloads";
  std::vector<double> kestrel_download, peer_download, growth;
  bool downloads_ok = true;
  for (int round = 0; round < rounds; ++round) {
    EmptyFolder(folder);
    const DownloadRun run = KestrelDownloads(urls, folder);
    downloads_ok = downloads_ok && run.ok;
    kestrel_download.push_back(run.seconds);
    growth.push_back(run.rss_growth_mib);
    EmptyFolder(folder);
    const TimedRun peer = CurlDownloads(urls, folder);
    downloads_ok = downloads_ok && peer.ok;
    peer_download.push_back(peer.wall_seconds);
  }
  FigureRow download{"3 x 50 MiB downloads", "s", Median(kestrel_download), Median(peer_download), 1.2};
  download.measured = downloads_ok;
  rows.push_back(download);
  fs::remove_all(folder);

  std::cout << FigureTable(rows);
  std::cout << "resident memory growth while Kestrel downloads 150 MiB: median "
            << Fixed(Median(growth), 1) << " MiB\n";
  bool pass = true;
  for (const FigureRow& row : rows) pass = pass && row.measured && row.kestrel <= row.peer * row.limit;
  // On a machine shared with other work the wall time shows the waiting; the CPU time is the
  // parse's own cost. Both are printed; the target is judged on the wall time.
  pass = pass && Median(kestrel_feed) * 1000 < 40;
  std::cout << "feed parse: median " << Fixed(Median(kestrel_feed) * 1000, 2) << " ms wall, "
            << Fixed(Median(kestrel_cpu) * 1000, 2) << " ms CPU; under 40 ms: "
            << (Median(kestrel_feed) * 1000 < 40 ? "yes" : "NO") << "\n";
  return pass ? 0 : 1;
}
