// Keeping yt-dlp current against fixture servers under GitHub's own names (TLS with a test CA),
// and the Data API search against one under the API's name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "net/fixture_http_server.h"
#include "net/fixture_tls_server.h"
#include "radio/tls_relay.h"
#include "storage/settings.h"
#include "youtube/youtube_names.h"
#include "youtube/youtube_search.h"
#include "youtube/ytdlp_updater.h"
#include "youtube_fixture.h"

namespace kestrel::youtube {
namespace {

namespace fs = std::filesystem;

// The host that the 302 from the download path redirects to; it is routed to the relay like the
// others.
constexpr const char* kAssetHost = "objects.githubusercontent.com";

// The plain fixture server, the TLS relay in front of it, the certificates and the folder holding
// them, and any error from setting them up.
struct HttpsHosts {
  test::FixtureHttpServer server;
  test::TempFolder folder;
  test::TestCertificates certificates;
  std::unique_ptr<test::TlsRelay> relay;
  std::string error;
};

// One set per process, made before the first transfer reads the routing.
HttpsHosts& Hosts() {
  // Made once with new and never deleted, so the object outlives the end of static destruction.
  // The atexit hook below only stops the relay.
  static HttpsHosts* hosts = [] {
    auto* made = new HttpsHosts;
    made->certificates =
        test::MakeTestCertificates(made->folder.path(), {kGitHubApiHost, kGitHubWebHost, kAssetHost, kDataApiHost}, {"untrusted.kestrel.test"});
    // When the certificates fail, no relay or routing is set up, and each test's SetUp fails on
    // the recorded error.
    if (!made->certificates.error.empty()) {
      made->error = made->certificates.error;
      return made;
    }
    // The relay serves TLS with the test certificate and forwards to the fixture server's port.
    made->relay = std::make_unique<test::TlsRelay>(made->certificates.server_cert, made->certificates.server_key,
                                                   made->server.port());
    const std::string tls = ":443:127.0.0.1:" + std::to_string(made->relay->port());
    const std::string routes = std::string(kGitHubApiHost) + tls + "," + kGitHubWebHost + tls + "," + kAssetHost + tls +
                               "," + kDataApiHost + tls;
    setenv("KESTREL_CONNECT_TO", routes.c_str(), 1);
    setenv("KESTREL_CA_FILE", made->certificates.ca_file.c_str(), 1);
    // Resets the relay at exit; by then Hosts() returns the object that was already made.
    std::atexit([] { Hosts().relay.reset(); });
    return made;
  }();
  return *hosts;
}

constexpr const char* kNewProgram = "#!/bin/sh\necho 2025.01.15\n";

class UpdaterTest : public test::YouTubeTest {
 protected:
  void SetUp() override {
    YouTubeTest::SetUp();
    ASSERT_EQ(Hosts().error, "");
    // The asset is behind a redirection, as GitHub serves it.
    server().Serve(kLatestDownloadPath,
                   test::HttpResponse(302, "", std::string("Location: https://") + kAssetHost + "/asset/yt-dlp\r\n"));
    ServeAsset(kNewProgram);
  }
  test::FixtureHttpServer& server() { return Hosts().server; }
  void ServeRelease(const std::string& body) { server().Serve(kLatestReleasePath, test::HttpResponse(200, body)); }
  void ServeAsset(const std::string& body) { server().Serve("/asset/yt-dlp", test::HttpResponse(200, body)); }
  // The whole contents of the updater's own copy of yt-dlp.
  static std::string Copy() { return test::ReadWholeFile(OwnYtdlpCopy()); }
};

TEST_F(UpdaterTest, DownloadsTheLatestReleaseWhenOurCopyIsMissingAndSwitchesToIt) {
  // With no copy of its own, the updater downloads the asset and makes it executable by its owner.
  // It then switches YtdlpPath to the copy and removes the ".download" file it wrote on the way.
  ServeRelease(R"({"url":"https://api.github.com/x","tag_name":"2025.01.15","assets":[]})");
  EXPECT_EQ(UpdateYtdlpNow(), UpdateOutcome::Updated);
  EXPECT_EQ(Copy(), kNewProgram);
  struct stat facts {};
  ASSERT_EQ(stat(OwnYtdlpCopy().c_str(), &facts), 0);
  EXPECT_TRUE(facts.st_mode & S_IXUSR);
  EXPECT_EQ(YtdlpPath(), OwnYtdlpCopy());
  EXPECT_EQ(ReadYtdlpVersion(), "2025.01.15");
  EXPECT_FALSE(fs::exists(fs::path(OwnYtdlpCopy()).concat(".download")));
  // Same tag and the copy present: nothing is downloaded.
  const std::size_t asked = server().RequestsFor("/asset/yt-dlp").size();
  EXPECT_EQ(UpdateYtdlpNow(), UpdateOutcome::UpToDate);
  EXPECT_EQ(server().RequestsFor("/asset/yt-dlp").size(), asked);
  // Same tag but the copy deleted: downloaded again.
  fs::remove(OwnYtdlpCopy());
  EXPECT_EQ(UpdateYtdlpNow(), UpdateOutcome::Updated);
  EXPECT_EQ(Copy(), kNewProgram);
}

TEST_F(UpdaterTest, ReadsAPrettyPrintedAnswerAndIgnoresOneWithoutATag) {
  // A pretty-printed answer with a "v" prefix on the tag is accepted as it is.
  ServeRelease("{\n  \"url\": \"x\",\n  \"tag_name\": \"v2025.02.01\",\n  \"name\": \"yt-dlp\"\n}\n");
  EXPECT_EQ(UpdateYtdlpNow(), UpdateOutcome::Updated);
  EXPECT_EQ(ReadYtdlpVersion(), "v2025.02.01");
  ServeRelease(R"({"message":"API rate limit exceeded for 127.0.0.1."})");
  fs::remove(OwnYtdlpCopy());
  // With no tag nothing is downloaded, even though the copy is missing.
  EXPECT_EQ(UpdateYtdlpNow(), UpdateOutcome::NoTag);
  EXPECT_FALSE(fs::exists(OwnYtdlpCopy()));
}

// A working copy is never replaced by a download that is cut short or does not run.
TEST_F(UpdaterTest, ABadDownloadReplacesNothing) {
  // A good update first, so that a working copy exists to be protected.
  ServeRelease(R"({"tag_name":"2025.01.15"})");
  ASSERT_EQ(UpdateYtdlpNow(), UpdateOutcome::Updated);
  ServeRelease(R"({"tag_name":"2025.03.01"})");

  // The answer promises 5000 bytes but sends fewer and closes. The cut transfer is DownloadFailed,
  // and the copy is unchanged.
  server().Handle("/asset/yt-dlp", [](const test::FixtureRequest&, test::FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n#!/bin/sh\necho cut");
  });
  EXPECT_EQ(UpdateYtdlpNow(), UpdateOutcome::DownloadFailed);
  EXPECT_EQ(Copy(), kNewProgram);

  // A complete HTML body is not a program that runs. It counts as BrokenDownload, and both the
  // copy and its version stay as they were.
  ServeAsset("<html>Not a program</html>");
  EXPECT_EQ(UpdateYtdlpNow(), UpdateOutcome::BrokenDownload);
  EXPECT_EQ(Copy(), kNewProgram);
  EXPECT_EQ(ReadYtdlpVersion(), "2025.01.15");
  EXPECT_FALSE(fs::exists(fs::path(OwnYtdlpCopy()).concat(".download")));

  // A server error on the release query can end any way except Updated.
  server().Serve(kLatestReleasePath, test::HttpResponse(500, "oops"));
  EXPECT_NE(UpdateYtdlpNow(), UpdateOutcome::Updated);
  EXPECT_EQ(Copy(), kNewProgram);
}

TEST_F(UpdaterTest, TheApiSearchIsUsedWithAKeyAndYtdlpWhenItFails) {
  const std::string answer = R"({"nextPageToken": "NEXT", "items": [
    {"id": {"kind": "youtube#video", "videoId": "api00000001"}, "snippet": {"title": "From the API", "channelTitle": "C"}}]})";
  // The exact URL the search must build: the query is UTF-8 percent-encoded, and the '&' in the
  // key becomes %26.
  const std::string first = "/youtube/v3/search?part=snippet&type=video&maxResults=25&q=jazz%20caf%C3%A9&key=K%26Y";
  server().Serve(first, test::HttpResponse(200, answer, "Content-Type: application/json\r\n"));
  SearchRequest request;
  request.query = "jazz caf\xC3\xA9";
  request.api_key = "K&Y";
  const SearchPage page = YouTubeSearch(request);
  ASSERT_TRUE(page.ok);
  ASSERT_EQ(page.results.size(), 1u);
  EXPECT_EQ(page.results[0].title, "From the API");
  EXPECT_EQ(page.token_out, "NEXT");
  // An empty log shows the API page was used without running yt-dlp.
  EXPECT_TRUE(Runs().empty());

  // The next page fails at the API: no other method for that token.
  request.token_in = "NEXT";
  // This token has no served answer. The failure is reported without running yt-dlp, since an API
  // token means nothing to it.
  EXPECT_FALSE(YouTubeSearch(request).ok);
  EXPECT_TRUE(Runs().empty());

  // A first page the API does not answer falls back to yt-dlp.
  request.token_in.clear();
  request.query = "unanswered";
  // No answer is served for this query's first page, so the search falls back to one yt-dlp run
  // listing 50 results.
  const SearchPage fallback = YouTubeSearch(request);
  EXPECT_TRUE(fallback.ok);
  EXPECT_EQ(fallback.results.size(), 50u);
  EXPECT_EQ(Runs().size(), 1u);
}

}  // namespace
}  // namespace kestrel::youtube
