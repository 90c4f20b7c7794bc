// Subscribing, unsubscribing, reordering, refreshing and adding by address, with the database,
// speech and message boxes of a test and feeds from the fixture server.
#include "podcasts/subscriptions.h"

#include "podcasts/feed_report_viewer.h"
#include "podcasts/podcast_fixture.h"

namespace kestrel::test {
namespace {

using namespace podcasts;

// Each Spoken() call returns only what was said since the previous call, which is why every check
// below sees just the newest message.
class SubscriptionsTest : public PodcastTest {};

TEST_F(SubscriptionsTest, SubscribingToASearchResult) {
  // A null result is refused with -1 and a spoken hint, and nothing reaches the database.
  EXPECT_EQ(SubscribeToSearchResult(nullptr), -1);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Select a podcast first"});
  const PodcastSearchResult result{"Show & Tell", "https://feeds.example.com/show", "Someone"};
  // A new subscription gives its id, at least 1; its name is the result's first field.
  EXPECT_GE(SubscribeToSearchResult(&result), 1);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Subscribed"});
  // A repeat is found by its feed address and gets the same -1 and message as a failure, so the
  // two can't be told apart here.
  EXPECT_EQ(SubscribeToSearchResult(&result), -1);  // the same feed address again
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Already subscribed or failed"});
  // The name is stored as given, "&" included, with no entity encoding.
  EXPECT_EQ(SubscriptionNames(), std::vector<std::string>{"Show & Tell"});
}

TEST_F(SubscriptionsTest, UnsubscribingAsksFirst) {
  AddSubscription("Daily", "https://a/daily", "");
  const PodcastSubscription daily = ListSubscriptions().at(0);
  // box_answer_ is what the fixture's message box returns; answering No leaves the subscription in
  // place and says nothing.
  box_answer_ = MessageResult::No;
  EXPECT_FALSE(ConfirmAndUnsubscribe(daily));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Unsubscribe from \"Daily\"?");
  EXPECT_EQ(boxes_[0].caption, "Unsubscribe");
  EXPECT_EQ(boxes_[0].icon, MessageIcon::Question);
  EXPECT_EQ(boxes_[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(SubscriptionNames().size(), 1u);
  EXPECT_TRUE(Spoken().empty());

  box_answer_ = MessageResult::Yes;
  // Credentials are set here so the last check can show that unsubscribing deletes them along with
  // the row.
  SetSubscriptionCredentials(daily.id, "me", "pw");
  EXPECT_TRUE(ConfirmAndUnsubscribe(daily));
  EXPECT_TRUE(SubscriptionNames().empty());
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Unsubscribed"});
  EXPECT_EQ(GetSubscriptionCredentials(daily.id).user, "");  // the credentials went with it
}

TEST_F(SubscriptionsTest, ReorderingMovesOneRowAndSaysWhere) {
  // The rows are stored in insertion order: Alpha, Beta, Gamma.
  for (const char* name : {"Alpha", "Beta", "Gamma"}) AddSubscription(name, std::string("https://a/") + name, "");
  std::vector<PodcastSubscription> loaded = ListSubscriptions();
  // MoveSubscription returns the row's new index, or -1 with no speech when the move would leave
  // the list or the index is past its end, as 5 is here.
  EXPECT_EQ(MoveSubscription(loaded, 0, -1), -1);  // already first
  EXPECT_EQ(MoveSubscription(loaded, 2, +1), -1);  // already last
  EXPECT_EQ(MoveSubscription(loaded, 5, -1), -1);
  EXPECT_TRUE(Spoken().empty());

  // Gamma moves from 2 to 1, and the message names the row now above it.
  EXPECT_EQ(MoveSubscription(loaded, 2, -1), 1);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Gamma moved below Alpha"});
  EXPECT_EQ(SubscriptionNames(), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));
  // The list is reloaded so that index 1 refers to Gamma in the stored order.
  loaded = ListSubscriptions();
  // Reaching index 0 is announced as "moved to top" instead of naming a neighbour.
  EXPECT_EQ(MoveSubscription(loaded, 1, -1), 0);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Gamma moved to top"});
  EXPECT_EQ(SubscriptionNames(), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
}

TEST_F(SubscriptionsTest, AddByUrlKeepsTheCredentialsForEveryLaterFetch) {
  // The feed loads only when the request carries the expected Basic header; otherwise it gets 401
  // with a challenge, so every later fetch must send the stored credentials.
  server().Handle("/private.rss", [](const FixtureRequest& request, FixtureConnection& connection) {
    if (request.Header("Authorization") == "Basic bGlzdGVuZXI6c2VjcmV0") {  // listener:secret
      connection.Send(HttpResponse(200, PodcastTest::Feed("Members Only")));
    } else {
      connection.Send(HttpResponse(401, "<html>Login</html>", "WWW-Authenticate: Basic realm=\"feed\"\r\n"));
    }
  });
  int added = 0;
  // The fetch is only queued here and "Fetching feed" is spoken at once; the callback gets the new
  // id, or -1 on failure.
  AddPodcastByUrl({FeedUrl("/private.rss"), "listener", "secret"}, [&](int id) { added = id; });
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Fetching feed"});
  // Queued answers are delivered only by DeliverAll, and only then is the subscription added.
  DeliverAll();
  EXPECT_GE(added, 1);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Podcast added"});
  const PodcastSubscription subscription = ListSubscriptions().at(0);
  EXPECT_EQ(subscription.name, "Members Only");
  EXPECT_EQ(subscription.image_url, "");

  // Refresh logs in with the kept credentials, and touches the subscription.
  bool loaded = false;
  // The refresh fetches again with the kept credentials; its callback receives the parsed answer,
  // which here holds 2 episodes.
  RefreshSubscription(subscription, [&](FeedAnswer& answer) {
    loaded = answer.ok;
    EXPECT_EQ(answer.episodes.size(), 2u);
  });
  DeliverAll();
  EXPECT_TRUE(loaded);
  // The database stamps refreshes; the settings file never sees the password.
  EXPECT_GE(ListSubscriptions().at(0).last_updated, subscription.last_updated);

  // Adding it again says so; nothing is added.
  AddPodcastByUrl({FeedUrl("/private.rss"), "listener", "secret"});
  // The second add still fetches, then reports a duplicate, and the row count stays at 1.
  DeliverAll();
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Fetching feed", "Already subscribed or failed"}));
  EXPECT_EQ(ListSubscriptions().size(), 1u);
}

TEST_F(SubscriptionsTest, AddByUrlShowsTheReportWhenTheFeedCannotBeRead) {
  // No credentials are given, so this fetch always gets 401.
  server().Serve("/login.rss", HttpResponse(401, "<html>Login</html>", "WWW-Authenticate: Basic realm=\"x\"\r\n"));
  // This channel has items but no title element.
  server().Serve("/untitled.rss", HttpResponse(200, "<rss><channel><item><title>E</title>"
                                                    "<enclosure url=\"https://cdn/e.mp3\"/></item></channel></rss>"));
  std::vector<std::pair<std::string, std::string>> reports;
  // The hook collects each report's caption and text, so no window opens.
  SetFeedReportViewerForTesting([&](const std::string& caption, const std::string& text) {
    reports.emplace_back(caption, text);
  });
  int added = 0;
  AddPodcastByUrl({FeedUrl("/login.rss"), "", ""}, [&](int id) { added = id; });
  DeliverAll();
  // On failure the callback gets -1, and the report text includes the HTTP status line.
  EXPECT_EQ(added, -1);
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Fetching feed", "Failed to fetch feed"}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "Podcast Fetch Failed");
  EXPECT_NE(reports[0].second.find("HTTP status: 401\r\n"), std::string::npos);

  // A feed without a channel title is added under "Unknown Podcast", in the user's language.
  SetLanguage("fr");
  AddPodcastByUrl({FeedUrl("/untitled.rss"), "", ""});
  DeliverAll();
  EXPECT_EQ(SubscriptionNames(), std::vector<std::string>{"Podcast inconnu"});
  // With the viewer hook cleared, the next failure is shown in a message box whose caption is in
  // French.
  SetFeedReportViewerForTesting(nullptr);

  // Without a report window the report still reaches the user, in a message box.
  AddPodcastByUrl({FeedUrl("/login.rss"), "", ""});
  DeliverAll();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Échec de la récupération du podcast");
}

TEST_F(SubscriptionsTest, AnAnswerForAClosedWindowIsDropped) {
  server().Serve("/drop.rss", HttpResponse(200, Feed("Dropped")));
  bool called = false;
  // Dropping the ticket takes the fetch out of the in-flight count at once, but its answer stays
  // queued: DeliverNext still delivers it, and the callback is skipped.
  const WorkTicket ticket = StartFeedFetch(FeedUrl("/drop.rss"), "", "", [&](FeedAnswer&) { called = true; });
  DropPodcastWork(ticket);
  EXPECT_EQ(PodcastWorkInFlight(), 0);
  ASSERT_TRUE(DeliverNext());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kestrel::test
