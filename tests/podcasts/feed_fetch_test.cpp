// FetchFeed against the HTTP fixture server under a routed host name: the report of each way a
// fetch goes wrong, feeds behind a login, redirections, declared encodings and a large feed.
#include <curl/curl.h>

#include <chrono>

#include "net/net_test_fixture.h"
#include "net/network_work.h"
#include "podcasts/episode_text.h"
#include "podcasts/feed.h"
#include "podcasts/podcast_work.h"

namespace kestrel::test {
namespace {

using podcasts::Episode;
using podcasts::FeedReportText;
using podcasts::FetchFeed;

// A declaration, when given, is placed ahead of the rss element, which lets tests add an XML
// encoding declaration.
std::string OneItemFeed(const std::string& channel_title, const std::string& declaration = "") {
  return declaration + "<rss><channel><title>" + channel_title +
         "</title><item><title>One</title><enclosure url=\"https://cdn.example.com/1.mp3\"/></item>"
         "</channel></rss>";
}

class FeedFetchTest : public NetTest {
 protected:
  // Results land in title_ and episodes_, so each test can see whether a fetch overwrote or
  // cleared them.
  bool Fetch(const std::string& target, FetchReport& report, const std::string& user = "",
             const std::string& password = "") {
    return FetchFeed(FeedUrl(target), user, password, &report, title_, episodes_);
  }
  // The title starts as "unchanged" and the list starts with one default episode, so both
  // overwriting and clearing are visible.
  std::string title_ = "unchanged";
  std::vector<Episode> episodes_{Episode{}};
};

TEST_F(FeedFetchTest, AFeedFillsTitleEpisodesAndTheReport) {
  server().Serve("/show.rss", HttpResponse(200, OneItemFeed("My Show")));
  FetchReport report;
  ASSERT_TRUE(Fetch("/show.rss", report));
  EXPECT_EQ(title_, "My Show");
  ASSERT_EQ(episodes_.size(), 1u);
  EXPECT_EQ(episodes_[0].url, "https://cdn.example.com/1.mp3");
  EXPECT_EQ(report.status, 200u);
  EXPECT_EQ(report.item_tags, 1);
  EXPECT_EQ(report.episodes_extracted, 1);
}

TEST_F(FeedFetchTest, FailuresLeaveTheTitleAndEmptyTheEpisodes) {
  server().Serve("/page.html", HttpResponse(200, "<!DOCTYPE html><html><body>Not a feed</body></html>"));
  server().Serve("/no-audio.rss", HttpResponse(200, "<rss><channel><title>T</title><item><title>a</title>"
                                                    "</item><item><title>b</title></item></channel></rss>"));
  server().Serve("/missing.rss", HttpResponse(404, "<html>Not found</html>"));
  // The header promises 5000 bytes but only a fragment is sent before the pause, so the status is
  // already 200 when the fetch fails with a timeout.
  server().Handle("/stalled.rss", [](const FixtureRequest&, FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<rss><channel>");
    connection.Pause(20000);
  });
  struct Case {
    const char* target;
    std::uint32_t status;
    std::uint32_t error_code;
    int item_tags;
  };
  const Case cases[] = {
      {"/page.html", 200, 0, 0},
      {"/no-audio.rss", 200, 0, 2},  // items without enclosures give no episode
      {"/missing.rss", 404, 0, 0},
      {"/stalled.rss", 200, CURLE_OPERATION_TIMEDOUT, 0},
  };
  // The no-audio feed has a channel title before its items, yet the title must stay untouched
  // because the fetch fails overall.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    FetchReport report;
    // Both outputs are reset for each case, so each one shows its own clearing.
    title_ = "unchanged";
    episodes_.assign(1, Episode{});
    EXPECT_FALSE(Fetch(c.target, report));
    EXPECT_TRUE(episodes_.empty());
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.error_code, c.error_code);
    EXPECT_EQ(report.item_tags, c.item_tags);
    EXPECT_EQ(report.episodes_extracted, 0);
    const std::string text = FeedReportText(FeedUrl(c.target), report);
    EXPECT_NE(text.find("Episodes extracted (had audio URL + title): 0\r\n"), std::string::npos) << text;
  }
  EXPECT_EQ(title_, "unchanged");  // the 404 page and the stalled body have no channel
}

TEST_F(FeedFetchTest, AFeedBehindALoginNeedsItsCredentials) {
  server().Handle("/members.rss", [](const FixtureRequest& request, FixtureConnection& connection) {
    if (request.Header("Authorization") == "Basic bGlzdGVuZXI6c2VjcmV0") {  // listener:secret
      connection.Send(HttpResponse(200, OneItemFeed("Members")));
    } else {
      // Without credentials the fetch fails and reports 401; the same handler answers 200 once the
      // right Authorization header is sent.
      connection.Send(HttpResponse(401, "<html>Login</html>", "WWW-Authenticate: Basic realm=\"feed\"\r\n"));
    }
  });
  FetchReport refused;
  EXPECT_FALSE(Fetch("/members.rss", refused));
  EXPECT_EQ(refused.status, 401u);
  FetchReport admitted;
  EXPECT_TRUE(Fetch("/members.rss", admitted, "listener", "secret"));
  EXPECT_EQ(title_, "Members");
}

TEST_F(FeedFetchTest, RedirectedFeedsAreFollowed) {
  // The redirect points at the routed host name, so it comes back to the same fixture server for
  // new.rss.
  server().Serve("/old.rss", HttpResponse(301, "", "Location: http://feeds.kestrel.test/new.rss\r\n"));
  server().Serve("/new.rss", HttpResponse(200, OneItemFeed("Moved")));
  FetchReport report;
  EXPECT_TRUE(Fetch("/old.rss", report));
  EXPECT_EQ(title_, "Moved");
}

TEST_F(FeedFetchTest, FeedsAreDecodedByTheirDeclaredEncoding) {
  // Public broadcasters often publish Latin-1 (or Windows-1252), declared in the document or by
  // the server.
  server().Serve("/declared.rss",
                 HttpResponse(200, OneItemFeed("S\xE8ries i Cinema", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")));
  // The charset comes from the Content-Type header here, from the XML declaration in the first
  // feed, and from the byte order mark in the third. Each title is expected back as UTF-8, with
  // the mark removed.
  server().Serve("/header.rss", HttpResponse(200, OneItemFeed("Caf\xE9 \x93talk\x94"),
                                             "Content-Type: application/rss+xml; charset=windows-1252\r\n"));
  server().Serve("/bom.rss", HttpResponse(200, "\xEF\xBB\xBF" + OneItemFeed("S\xC3\xA8ries")));
  // One report is reused across the three fetches; only the titles are checked.
  FetchReport report;
  ASSERT_TRUE(Fetch("/declared.rss", report));
  EXPECT_EQ(title_, "S\xC3\xA8ries i Cinema");
  ASSERT_TRUE(Fetch("/header.rss", report));
  EXPECT_EQ(title_, "Caf\xC3\xA9 \xE2\x80\x9Ctalk\xE2\x80\x9D");
  ASSERT_TRUE(Fetch("/bom.rss", report));
  EXPECT_EQ(title_, "S\xC3\xA8ries");
}

TEST_F(FeedFetchTest, ATenMebibyteFeedIsReadWhole) {
  std::string feed = "<rss><channel><title>Big</title>";
  const std::string item = "<item><title>Episode</title><description><![CDATA[<p>" + std::string(3000, 'x') +
                           "</p>]]></description><enclosure url=\"https://cdn.example.com/e.mp3\"/></item>\n";
  const std::string end = "</channel></rss>";
  const std::size_t target = 10 * 1024 * 1024;
  while (feed.size() + item.size() + end.size() <= target) feed += item;
  feed += std::string(target - feed.size() - end.size(), '\n') + end;
  ASSERT_EQ(feed.size(), target);
  server().Serve("/big.rss", HttpResponse(200, feed));
  FetchReport report;
  ASSERT_TRUE(Fetch("/big.rss", report));
  // A byte count equal to the whole size shows the body was not cut short.
  EXPECT_EQ(report.bytes_received, target);
  EXPECT_EQ(report.episodes_extracted, report.item_tags);
  EXPECT_GT(episodes_.size(), 3000u);
}

TEST_F(FeedFetchTest, TheReportOfAnUnreachableHostNamesTheError) {
  FetchReport report;
  // Nothing listens on port 1 of the loopback address, so curl fails to connect, with error 7. The
  // report then shows "(not reached)" and has no preview section.
  EXPECT_FALSE(FetchFeed("http://127.0.0.1:1/feed.rss", "", "", &report, title_, episodes_));
  const std::string text = FeedReportText("http://127.0.0.1:1/feed.rss", report);
  EXPECT_TRUE(text.starts_with("Feed URL:\r\nhttp://127.0.0.1:1/feed.rss\r\n\r\nHTTP status: (not reached)\r\n"
                               "Network error: 7 - ")) << text;
  EXPECT_NE(text.find("\r\nBytes received: 0\r\n<item> tags in XML: 0\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Response preview"), std::string::npos);

  FetchReport scheme;
  // An ftp address is refused by its scheme, and the report says which schemes are expected.
  EXPECT_FALSE(FetchFeed("ftp://feeds.kestrel.test/x", "", "", &scheme, title_, episodes_));
  EXPECT_NE(FeedReportText("ftp://feeds.kestrel.test/x", scheme)
                .find("Error: Unsupported URL scheme (expected http:// or https://)\r\n"),
            std::string::npos);
}

// A feed fetch runs on a thread let go of; at exit its silent server is called off and the thread
// waited for, so libcurl and OpenSSL are not cleaned up under it.
TEST_F(FeedFetchTest, TheExitEndsAFeedFetchLeftRunning) {
  // Both limits are raised to 600 seconds, so only the call-off, not a timeout, can end this
  // fetch.
  TransferLimits patient;
  patient.memory_stall_seconds = 600;
  patient.memory_total_seconds = 600;
  SetTransferLimits(patient);
  server().Handle("/silent-feed.xml", NeverAnswering());
  // Earlier requests are counted first, so the wait is for a new one.
  const std::size_t seen = server().RequestsFor("/silent-feed.xml").size();
  const podcasts::WorkTicket ticket = podcasts::StartFeedFetch(FeedUrl("/silent-feed.xml"), "", "", [](podcasts::FeedAnswer&) {});
  // The fetch is known to be in flight once the server has received its request.
  ASSERT_TRUE(server().WaitForRequestsFor("/silent-feed.xml", seen, std::chrono::seconds(30)));

  // The order matters: transfers are called off, the network work is awaited with the exit
  // patience, then transfers are resumed for later tests, and the ticket is dropped last.
  CallOffAllTransfers();
  EXPECT_TRUE(WaitForNetworkWork(kNetworkPatienceAtExit));
  ResumeTransfersForTesting();
  podcasts::DropPodcastWork(ticket);
}

}  // namespace
}  // namespace kestrel::test
