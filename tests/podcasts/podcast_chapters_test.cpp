// JSON chapters files as podcast hosts publish them.
#include <gtest/gtest.h>

#include "net/net_test_fixture.h"
#include "podcasts/podcast_chapters.h"

namespace kestrel::podcasts {
namespace {

TEST(PodcastChapters, ReadsStartTimesAndTitlesInFileOrder) {
  const char* file = R"({
  "version": "1.2.0",
  "author": "Show {with braces}",
  "chapters": [
    { "startTime": 0, "title": "Intro {cold open}", "img": "https://x/a.jpg" },
    { "startTime": 125.5, "title": "Q&A: \"listener\" mail \u2019s", "toc": false,
      "location": { "name": "Studio", "geo": "geo:0,0" } },
    { "title": "No start" },
    { "startTime": "61" },
    { "startTime": 3600, "title": "Esca\\ped \/ \ud83d\ude00 \ud800" }
  ],
  "tail": [{ "startTime": 9, "title": "not a chapter" }]
})";
  // Only the top-level "chapters" array is read, so the "tail" entry is left out. Braces inside
  // strings do not end an object, and the nested "location" object is stepped over.
  const ChapterList chapters = ScanChaptersJson(file);
  // A missing startTime reads as 0, the string "61" still gives 61, and a missing title is empty.
  // Escapes and surrogate pairs become UTF-8, and the lone surrogate becomes the replacement
  // character EF BF BD.
  const ChapterList expected = {
      {0, "Intro {cold open}"},
      {125.5, "Q&A: \"listener\" mail \xE2\x80\x99s"},
      {0, "No start"},
      {61, ""},
      {3600, "Esca\\ped / \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
  };
  EXPECT_EQ(chapters, expected);
}

TEST(PodcastChapters, BrokenFilesGiveWhatIsWhole) {
  EXPECT_TRUE(ScanChaptersJson("").empty());
  EXPECT_TRUE(ScanChaptersJson("{\"chapters\": {}}").empty());
  EXPECT_TRUE(ScanChaptersJson("<html>404</html>").empty());
  // The file is cut inside the second object; the complete first chapter is kept and the partial
  // one is dropped.
  EXPECT_EQ(ScanChaptersJson("{\"chapters\":[{\"startTime\":1,\"title\":\"a\"},{\"startTime\":2,\"ti"),
            (ChapterList{{1, "a"}}));
  // A negative start is clamped to 0. 1e400, outside double's range, also reads as 0, and the
  // chapter is kept with an empty title.
  EXPECT_EQ(ScanChaptersJson("{\"chapters\":[{\"startTime\":-5,\"title\":\"neg\"},{\"startTime\":1e400}]}"),
            (ChapterList{{0, "neg"}, {0, ""}}));
}

class PodcastChaptersFetchTest : public test::NetTest {};

TEST_F(PodcastChaptersFetchTest, LoadsAChaptersFileFromTheServer) {
  server().Serve("/ep1.json", test::HttpResponse(200, "{\"chapters\":[{\"startTime\":5,\"title\":\"One\"}]}",
                                                 "Content-Type: application/json+chapters\r\n"));
  server().Serve("/empty.json", test::HttpResponse(200, "{\"chapters\":[]}"));
  // The list starts with a stale entry to show that a load replaces its contents rather than
  // appending.
  ChapterList chapters{{9, "stale"}};
  EXPECT_TRUE(LoadPodcastChapters(FeedUrl("/ep1.json"), chapters));
  EXPECT_EQ(chapters, (ChapterList{{5, "One"}}));
  // An empty chapters array still clears the list but reports false.
  EXPECT_FALSE(LoadPodcastChapters(FeedUrl("/empty.json"), chapters));
  EXPECT_TRUE(chapters.empty());
  EXPECT_FALSE(LoadPodcastChapters(FeedUrl("/missing.json"), chapters));
  EXPECT_FALSE(LoadPodcastChapters("", chapters));
}

}  // namespace
}  // namespace kestrel::podcasts
