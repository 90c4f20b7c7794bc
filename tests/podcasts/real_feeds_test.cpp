// The feeds of real hosting services (Libsyn, Buzzsprout, Fireside, Megaphone, Acast and a public
// broadcaster's Latin-1 feed), read in place: every one gives the episode count and channel
// title that a real XML parser finds (the folder's expected.tsv).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "podcasts/episode_text.h"
#include "podcasts/feed.h"
#include "podcasts/xml_text.h"

namespace kestrel::podcasts {
namespace {

namespace fs = std::filesystem;

struct ExpectedFeed {
  std::string file;
  int count = 0;
  std::string title;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<ExpectedFeed> ExpectedFeeds(const fs::path& folder) {
  std::vector<ExpectedFeed> feeds;
  std::istringstream lines(ReadBytes(folder / "expected.tsv"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cells(line);
    ExpectedFeed feed;
    std::string count;
    std::getline(cells, feed.file, '\t');
    std::getline(cells, count, '\t');
    std::getline(cells, feed.title);
    feed.count = std::stoi(count);
    feeds.push_back(feed);
  }
  return feeds;
}

TEST(RealFeeds, EveryPublishersFeedGivesItsEpisodesAndTitle) {
  const fs::path folder = KESTREL_REAL_FEEDS_DIR;
  if (!fs::exists(folder / "expected.tsv")) GTEST_SKIP() << "no real feeds in " << folder;
  const std::vector<ExpectedFeed> expected = ExpectedFeeds(folder);
  ASSERT_GE(expected.size(), 6u);
  int with_chapters = 0;
  for (const ExpectedFeed& want : expected) {
    SCOPED_TRACE(want.file);
    const FeedContent feed = ScanFeed(DocumentText(ReadBytes(folder / want.file)));
    EXPECT_EQ(static_cast<int>(feed.episodes.size()), want.count);
    EXPECT_EQ(feed.item_tags, want.count);
    EXPECT_EQ(feed.channel_title, want.title);  // "Sèries i Cinema" from a Latin-1 feed
    for (const Episode& episode : feed.episodes) {
      EXPECT_TRUE(episode.url.starts_with("http")) << episode.url;
      EXPECT_EQ(episode.url.find("&amp;"), std::string::npos) << episode.url;
      EXPECT_FALSE(EpisodeLine(episode).empty());
      HtmlToText(episode.description);
      if (!episode.chapters_url.empty()) {
        ++with_chapters;
        EXPECT_TRUE(episode.chapters_url.starts_with("http")) << episode.chapters_url;
      }
    }
  }
  EXPECT_EQ(with_chapters, 112);  // the Fireside feed's podcast:chapters elements
}

}  // namespace
}  // namespace kestrel::podcasts
