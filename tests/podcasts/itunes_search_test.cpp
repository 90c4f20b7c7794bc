// The search goes to the real iTunes host over https; here that name is routed to an
// `openssl s_server` fixture whose certificate a test CA issued for it, so the request is the
// one the service gets, TLS verified.
#include <gtest/gtest.h>

#include <memory>

#include "net/fixture_tls_server.h"
#include "podcasts/podcast_fixture.h"
#include "podcasts/podcast_search.h"
#include "podcasts/subscriptions.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

using namespace podcasts;

struct SearchService {
  TempFolder folder;
  TestCertificates certificates;
  std::unique_ptr<FixtureTlsServer> server;
  std::string error;
};
SearchService* g_service = nullptr;

// The route and the trusted CA are read by the first transfer of the process, so the server
// starts before any test.
class SearchServiceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SharedServer();  // the plain http routes first
    g_service = new SearchService();
    g_service->certificates =
        MakeTestCertificates(g_service->folder.path(), {kPodcastSearchHost}, {"unused.kestrel.test"});
    if (!g_service->certificates.error.empty()) {
      g_service->error = g_service->certificates.error;
      return;
    }
    std::filesystem::create_directories(g_service->folder.path() / "server");
    g_service->server = std::make_unique<FixtureTlsServer>(
        g_service->folder.path() / "server", g_service->certificates.server_cert, g_service->certificates.server_key);
    if (g_service->server->port() == 0) {
      g_service->error = "s_server did not start: " + g_service->server->startup_log();
      return;
    }
    const std::string routes = std::string(std::getenv("KESTREL_CONNECT_TO")) + "," + kPodcastSearchHost +
                               ":443:127.0.0.1:" + std::to_string(g_service->server->port());
    setenv("KESTREL_CONNECT_TO", routes.c_str(), 1);
    setenv("KESTREL_CA_FILE", g_service->certificates.ca_file.c_str(), 1);
  }
  void TearDown() override {
    delete g_service;
    g_service = nullptr;
  }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new SearchServiceEnvironment());

class ItunesSearchTest : public PodcastTest {
 protected:
  void SetUp() override {
    PodcastTest::SetUp();
    ASSERT_TRUE(g_service && g_service->error.empty()) << (g_service ? g_service->error : "no service");
  }
  // Answers the exact request the search makes for `term`.
  static void Answer(const std::string& term, const std::string& json) {
    g_service->server->Serve("search?term=" + EncodeSearchTerm(term) + "&media=podcast&limit=25",
                             HttpResponse(200, json, "Content-Type: text/javascript; charset=utf-8\r\n"));
  }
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
