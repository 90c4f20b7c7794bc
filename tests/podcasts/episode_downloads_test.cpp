// Planning episode downloads: the file names feeds give (hostile, long, repeated, without an
// extension), the folder per feed, and "already downloaded" decided by the episode's address.
#include "podcasts/episode_downloads.h"

#include <fstream>

#include "base/utf8.h"
#include "podcasts/podcast_fixture.h"

namespace kestrel::test {
namespace {

using namespace podcasts;
namespace fs = std::filesystem;

TEST(EpisodeFileNames, TitlesBecomeNamesThatStayInTheirFolder) {
  struct Case {
    const char* title;
    const char* name;
  };
  const Case cases[] = {
      {"Episode 12: What? Why*", "Episode 12_ What_ Why_"},
      {"a/b\\c|d<e>f\"g", "a_b_c_d_e_f_g"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..", ""},
      {".", ""},
      {" . .hidden. . ", "hidden"},
      {"Line one\r\nLine two\tend", "Line oneLine twoend"},
      {"Bell\x07 and DEL\x7F", "Bell and DEL"},
      {"Trailing dots...", "Trailing dots"},
      {"Café crème – épisode 3", "Café crème – épisode 3"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeFileName(c.title), c.name) << c.title;

  // A long title is cut at a character boundary, within the limit.
  std::string long_title;
  for (int i = 0; i < 100; ++i) long_title += "é ";
  const std::string cut = SanitizeFileName(long_title);
  EXPECT_LE(cut.size(), kMaxBaseNameBytes);
  EXPECT_GE(cut.size(), kMaxBaseNameBytes - 3);
  EXPECT_TRUE(IsValidUtf8(cut));
  EXPECT_NE(cut.back(), ' ');
}

TEST(EpisodeFileNames, TheExtensionComesFromTheAddressPath) {
  struct Case {
    const char* url;
    const char* extension;
  };
  const Case cases[] = {
      {"https://cdn.example.com/shows/ep12.mp3", ".mp3"},
      {"https://cdn.example.com/shows/ep12.m4a?token=abc.def&x=1", ".m4a"},
      {"https://cdn.example.com/track/episode?id=5.mp4", ".mp3"},    // a word without a dot, a query
      {"https://cdn.example.com/v1.2/play/", ".mp3"},                // the path ends in a slash
      {"https://cdn.example.com", ".mp3"},                           // the host is not a file name
      {"https://cdn.example.com/a.ogg#t=30", ".ogg"},
      {"https://cdn.example.com/a.mp%33", ".mp3"},                    // not letters and digits
      {"https://cdn.example.com/a.verylongextension", ".mp3"},
      {"https://cdn.example.com/a.", ".mp3"},
      {"https://cdn.example.com/a.b/c", ".mp3"},                     // the dot is in a folder
      {"https://cdn.example.com/file.OPUS", ".OPUS"},
      {"ep.flac", ".flac"},
  };
  for (const Case& c : cases) EXPECT_EQ(EpisodeExtension(c.url), c.extension) << c.url;
}

class EpisodeDownloadPlanTest : public PodcastTest {
 protected:
  fs::path Downloads() { return folder_.path() / "Downloads"; }

  static Episode Ep(const std::string& title, const std::string& url) { return {title, "", url, "", ""}; }

  static std::vector<std::string> Names(const EpisodeDownloadPlan& plan) {
    std::vector<std::string> names;
    for (const PlannedDownload& planned : plan.planned) names.push_back(planned.path.filename().string());
    return names;
  }

  static void Touch(const fs::path& path) { std::ofstream(path) << "audio"; }
};

TEST_F(EpisodeDownloadPlanTest, FoldersComeFromTheSettingAndTheFeedName) {
  EXPECT_FALSE(EpisodeDownloadFolder("", true, nullptr));
  const std::string downloads = Downloads().string() + "/";
  EXPECT_EQ(*EpisodeDownloadFolder(downloads, false, nullptr), Downloads());
  EXPECT_TRUE(fs::is_directory(Downloads()));
  const std::string feed = "News: Daily/Weekly";
  EXPECT_EQ(*EpisodeDownloadFolder(downloads, false, &feed), Downloads());  // OrganizeByFeed off
  EXPECT_EQ(*EpisodeDownloadFolder(downloads, true, nullptr), Downloads()); // no feed loaded
  EXPECT_EQ(*EpisodeDownloadFolder(downloads, true, &feed), Downloads() / "News_ Daily_Weekly");
  EXPECT_TRUE(fs::is_directory(Downloads() / "News_ Daily_Weekly"));
  const std::string dots = "..";
  EXPECT_EQ(*EpisodeDownloadFolder(downloads, true, &dots), Downloads());  // never the folder above
}

TEST_F(EpisodeDownloadPlanTest, SameTitlesAreNumberedWithinABatchAndAgainstTheDisk) {
  fs::create_directories(Downloads());
  const EpisodeDownloadPlan plan = PlanEpisodeDownloads(
      {Ep("Show", "https://cdn/a.mp3"), Ep("Show", "https://cdn/b.mp3"), Ep("Show", "https://cdn/c.m4a"),
       Ep("", "https://cdn/d"), Ep("No address", ""), Ep("Show", "https://cdn/e.mp3")},
      Downloads(), "user", "secret");
  EXPECT_EQ(Names(plan), (std::vector<std::string>{"Show.mp3", "Show (2).mp3", "Show.m4a", "episode.mp3", "Show (3).mp3"}));
  EXPECT_EQ(plan.skipped, 1);
  EXPECT_EQ(plan.planned[0].title, "Show");
  EXPECT_EQ(plan.planned[0].url, "https://cdn/a.mp3");
  EXPECT_EQ(plan.planned[0].path, Downloads() / "Show.mp3");
  EXPECT_EQ(plan.planned[0].user, "user");
  EXPECT_EQ(plan.planned[0].password, "secret");
  for (const PlannedDownload& planned : plan.planned) EXPECT_EQ(planned.path.parent_path(), Downloads());
}

TEST_F(EpisodeDownloadPlanTest, AlreadyDownloadedIsDecidedByTheAddress) {
  fs::create_directories(Downloads());
  // An old "Trailer" downloaded by the player.
  EpisodeDownloadPlan first = PlanEpisodeDownloads({Ep("Trailer", "https://cdn/2023/trailer.mp3")}, Downloads());
  ASSERT_EQ(Names(first), std::vector<std::string>{"Trailer.mp3"});
  Touch(first.planned[0].path);
  EXPECT_EQ(DownloadedEpisodeFile("https://cdn/2023/trailer.mp3"), first.planned[0].path.string());
  EXPECT_EQ(DownloadedEpisodeFile("https://cdn/2024/trailer.mp3"), "");

  // The same episode again is skipped; a new episode under the same title is not.
  EpisodeDownloadPlan again = PlanEpisodeDownloads(
      {Ep("Trailer", "https://cdn/2023/trailer.mp3"), Ep("Trailer", "https://cdn/2024/trailer.mp3")}, Downloads());
  EXPECT_EQ(Names(again), std::vector<std::string>{"Trailer (2).mp3"});
  EXPECT_EQ(again.skipped, 1);
  Touch(again.planned[0].path);

  // A third one skips both numbers taken on disk.
  EpisodeDownloadPlan third = PlanEpisodeDownloads({Ep("Trailer", "https://cdn/2025/trailer.mp3")}, Downloads());
  EXPECT_EQ(Names(third), std::vector<std::string>{"Trailer (3).mp3"});

  // A download that never finished is planned again under its own name.
  EpisodeDownloadPlan retry = PlanEpisodeDownloads({Ep("Trailer", "https://cdn/2025/trailer.mp3")}, Downloads());
  EXPECT_EQ(Names(retry), std::vector<std::string>{"Trailer (3).mp3"});

  // A file no download of ours made, under the planned name, is taken to be the episode.
  Touch(Downloads() / "Interview.mp3");
  EpisodeDownloadPlan manual = PlanEpisodeDownloads({Ep("Interview", "https://cdn/interview.mp3")}, Downloads());
  EXPECT_TRUE(manual.planned.empty());
  EXPECT_EQ(manual.skipped, 1);
}

TEST_F(EpisodeDownloadPlanTest, HostileAndLongTitlesStayInsideTheFolder) {
  const fs::path into = Downloads() / "Feed";
  fs::create_directories(into);
  std::string long_title(400, 'x');
  const EpisodeDownloadPlan plan = PlanEpisodeDownloads(
      {Ep("../../../.bashrc", "https://cdn/1.mp3"), Ep("/etc/cron.d/x", "https://cdn/2.sh?.mp3"),
       Ep("..", "https://cdn/3.mp3"), Ep("a\nb", "https://cdn/4.mp3"), Ep(long_title, "https://cdn/5.mp3"),
       Ep(long_title, "https://cdn/6.mp3")},
      into);
  ASSERT_EQ(plan.planned.size(), 6u);
  for (const PlannedDownload& planned : plan.planned) {
    EXPECT_EQ(planned.path.parent_path(), into) << planned.path;
    const std::string name = planned.path.filename().string();
    EXPECT_NE(name.front(), '.') << name;
    EXPECT_EQ(name.find('\n'), std::string::npos);
    EXPECT_LE(name.size() + std::string(".part").size(), 255u);
  }
  EXPECT_EQ(Names(plan)[0], "_.._.._.bashrc.mp3");
  EXPECT_EQ(Names(plan)[1], "_etc_cron.d_x.sh");
  EXPECT_EQ(Names(plan)[2], "episode.mp3");
  EXPECT_EQ(Names(plan)[3], "ab.mp3");
  EXPECT_EQ(Names(plan)[5], std::string(kMaxBaseNameBytes, 'x') + " (2).mp3");
}

}  // namespace
}  // namespace kestrel::test
