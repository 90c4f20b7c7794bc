// The iTunes search: the request's term, the reading of answers as the service writes them, and
// the search and preview through the podcast work.
#include "podcasts/podcast_search.h"

#include "player/playlist.h"
#include "podcasts/podcast_fixture.h"
#include "podcasts/subscriptions.h"

namespace kestrel::test {
namespace {

using namespace podcasts;

TEST(PodcastSearch, TermsAreEncodedAsUtf8Bytes) {
  EXPECT_EQ(EncodeSearchTerm("caf\xC3\xA9 & co"), "caf%C3%A9+%26+co");
  EXPECT_EQ(EncodeSearchTerm("   "), "+++");
  EXPECT_EQ(EncodeSearchTerm("a-b.c_d~e/f?g=h"), "a-b.c_d~e%2Ff%3Fg%3Dh");
  EXPECT_EQ(PodcastSearchUrl("linux"), "https://itunes.apple.com/search?term=linux&media=podcast&limit=25");
}

TEST(PodcastSearch, EachResultTakesItsValuesFromItsOwnEntry) {
  // As the service writes it: one object per result, keys in any order, escapes in names; the
  // second entry has no feedUrl and must not borrow its neighbours'.
  const char* answer = R"({
 "resultCount":4,
 "results": [
{"wrapperType":"track", "kind":"podcast", "collectionId":1, "artistName":"Jupiter Broadcasting", "collectionName":"LINUX Unplugged", "feedUrl":"https://feeds.fireside.fm/linuxunplugged/rss", "genres":["Technology", "Podcasts"]},
{"wrapperType":"track", "kind":"podcast", "collectionId":2, "artistName":"Nobody", "collectionName":"No Feed Show"},
{"wrapperType":"track", "collectionName":"Caf\u00e9 \"Talk\" {live}", "feedUrl":"https:\/\/feeds.example.com\/cafe", "artistName":""},
{"wrapperType":"track", "collectionName":"", "feedUrl":"https://feeds.example.com/nameless"}
]
})";
  const std::vector<PodcastSearchResult> expected = {
      {"LINUX Unplugged", "https://feeds.fireside.fm/linuxunplugged/rss", "Jupiter Broadcasting"},
      {"Caf\xC3\xA9 \"Talk\" {live}", "https://feeds.example.com/cafe", ""},
  };
  EXPECT_EQ(ScanSearchAnswer(answer), expected);
  EXPECT_EQ(SearchResultLine(expected[0]), "LINUX Unplugged - Jupiter Broadcasting");
  EXPECT_EQ(SearchResultLine(expected[1]), "Caf\xC3\xA9 \"Talk\" {live}");
  for (const char* broken : {"", "<html>Service unavailable</html>", "{\"resultCount\":0,\"results\":[]}",
                             "{\"results\":[{\"collectionName\":\"Cut\",\"feedUrl\":\"https://x"}) {
    EXPECT_TRUE(ScanSearchAnswer(broken).empty()) << broken;
  }
}

class PodcastSearchWorkTest : public PodcastTest {};

TEST_F(PodcastSearchWorkTest, APreviewPlaysTheFirstEpisodeWithoutSubscribing) {
  // The episode is never fetched here: no audio output is open in this test.
  server().Serve("/preview.rss", HttpResponse(200, "<rss><channel><item><title>First</title><enclosure url=\"" +
                                                   FeedUrl("/first.mp3") + "\"/></item></channel></rss>"));
  server().Serve("/empty.rss", HttpResponse(200, "<rss><channel><title>Empty</title></channel></rss>"));
  ThePlaylist() = Playlist{};
  PreviewSearchResult({"Empty", FeedUrl("/empty.rss"), ""});
  DeliverAll();
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Loading preview", "No episodes found"}));
  EXPECT_TRUE(ThePlaylist().items.empty());

  PreviewSearchResult({"Preview", FeedUrl("/preview.rss"), ""});
  DeliverAll();
  EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{FeedUrl("/first.mp3")});
  const std::vector<std::string> said = Spoken();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), "Loading preview");
  EXPECT_EQ(said.back(), "Playing");
  EXPECT_TRUE(ListSubscriptions().empty());
}

TEST_F(PodcastSearchWorkTest, AnEmptyTermDoesNothing) {
  EXPECT_EQ(SearchForPodcasts(""), 0);
  EXPECT_EQ(PodcastWorkInFlight(), 0);
  EXPECT_TRUE(Spoken().empty());
}

}  // namespace
}  // namespace kestrel::test
