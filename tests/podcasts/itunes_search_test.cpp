// The search goes to the real iTunes host over https; here that name is routed to an
// `openssl s_server` fixture whose certificate a test CA issued for it, so the request is the
// one the service gets, TLS verified.
#include <gtest/gtest.h>

#include "podcasts/podcast_fixture.h"
#include "podcasts/podcast_search.h"
#include "podcasts/search_service_fixture.h"
#include "podcasts/subscriptions.h"

namespace kestrel::test {
namespace {

using namespace podcasts;

const auto* const registered = ::testing::AddGlobalTestEnvironment(new SearchServiceEnvironment());

class ItunesSearchTest : public PodcastTest {
 protected:
  void SetUp() override {
    PodcastTest::SetUp();
    ASSERT_TRUE(g_service && g_service->error.empty()) << (g_service ? g_service->error : "no service");
  }
  static void Answer(const std::string& term, const std::string& json) { AnswerSearch(term, json); }
};

TEST_F(ItunesSearchTest, SearchesTheServiceAndSaysHowManyWereFound) {
  Answer("linux caf\xC3\xA9",
         R"({"resultCount":3,"results":[)"
         R"({"collectionName":"LINUX Unplugged","artistName":"Jupiter Broadcasting","feedUrl":"https://feeds.fireside.fm/linuxunplugged/rss"},)"
         R"({"collectionName":"No Feed","artistName":"Nobody"},)"
         R"({"collectionName":"Caf\u00e9 Linux","feedUrl":"https://example.com/cafe.rss"}]})");
  std::vector<PodcastSearchResult> shown;
  SearchForPodcasts("linux caf\xC3\xA9", [&](const std::vector<PodcastSearchResult>& results) { shown = results; });
  DeliverAll();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].feed_url, "https://feeds.fireside.fm/linuxunplugged/rss");
  EXPECT_EQ(shown[1].name, "Caf\xC3\xA9 Linux");
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Searching", "2 results"}));

  SearchForPodcasts("nothing here");  // the service answers 404 for anything it was not given
  DeliverAll();
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Searching", "No results"}));
}

}  // namespace
}  // namespace kestrel::test
