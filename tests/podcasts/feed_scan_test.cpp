// Reading feeds as publishers write them: RSS 2.0 with the iTunes and podcast namespaces, CDATA
// descriptions with HTML, Atom-style mixtures, single-quoted attributes, missing parts.
#include <gtest/gtest.h>

#include "podcasts/feed.h"

namespace kestrel::podcasts {
namespace {

// A feed in the shape a hosting service writes, with a channel title before the items.
constexpr const char* kHostedFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" xmlns:podcast="https://podcastindex.org/namespace/1.0" xmlns:atom="http://www.w3.org/2005/Atom">
<channel>
  <atom:link href="https://feeds.example.com/show.rss" rel="self" type="application/rss+xml" />
  <title><![CDATA[Tom &amp; Jerry's Show]]></title>
  <itunes:title>Not this one</itunes:title>
  <description><![CDATA[<p>A show</p>]]></description>
  <item>
    <itunes:title>Episode one (iTunes)</itunes:title>
    <title>Episode one: &quot;Pilot&quot;</title>
    <description><![CDATA[<p>First <b>episode</b> &amp; more</p>]]></description>
    <pubDate>Mon, 11 Jun 2018 01:20:48 +0000</pubDate>
    <enclosure url="https://traffic.example.com/ep1.mp3?source=rss&amp;id=1" length="123" type="audio/mpeg" />
    <podcast:transcript url="https://example.com/ep1.vtt" type="text/vtt" />
    <podcast:chapters url="https://example.com/ep1.json?a=1&amp;b=2" type="application/json+chapters" />
  </item>
  <item>
    <title>Episode two</title>
    <enclosure type='audio/mpeg' url='https://traffic.example.com/ep2.m4a' length='9'/>
    <podcast:chapters type="application/json+chapters" />
    <podcast:transcript url="https://example.com/ep2.vtt" type="text/vtt" />
  </item>
  <item>
    <title>No enclosure</title>
    <link>https://example.com/3</link>
  </item>
  <item>
    <title></title>
    <enclosure url="https://traffic.example.com/untitled.mp3"/>
  </item>
  <item>
    <title>Enclosure without url</title>
    <enclosure length="1" type="audio/mpeg"/>
  </item>
  <item>
    <title>Unclosed at the end</title>
    <enclosure url="https://traffic.example.com/cut.mp3"/>
</channel></rss>
)";

TEST(FeedScan, ReadsTitlesEnclosuresDatesAndChaptersOfAHostedFeed) {
  const FeedContent feed = ScanFeed(kHostedFeed);
  EXPECT_TRUE(feed.has_channel_title);
  EXPECT_EQ(feed.channel_title, "Tom & Jerry's Show");
  EXPECT_EQ(feed.item_tags, 6);  // the unclosed last item is counted, not read
  ASSERT_EQ(feed.episodes.size(), 2u);

  const Episode& one = feed.episodes[0];
  EXPECT_EQ(one.title, "Episode one: \"Pilot\"");
  EXPECT_EQ(one.description, "<p>First <b>episode</b> & more</p>");
  EXPECT_EQ(one.pub_date, "Mon, 11 Jun 2018 01:20:48 +0000");
  // addresses are entity-decoded: tracking and CDN addresses carry "&amp;"
  EXPECT_EQ(one.url, "https://traffic.example.com/ep1.mp3?source=rss&id=1");
  EXPECT_EQ(one.chapters_url, "https://example.com/ep1.json?a=1&b=2");

  const Episode& two = feed.episodes[1];
  // single quotes, and never the url of the transcript after it
  EXPECT_EQ(two.url, "https://traffic.example.com/ep2.m4a");
  EXPECT_EQ(two.description, "");
  // a chapters element without a url never borrows the url of a later element
  EXPECT_EQ(two.chapters_url, "");
}

TEST(FeedScan, ChannelTitleComesOnlyFromBeforeTheFirstItem) {
  struct Case {
    const char* feed;
    bool has_title;
    const char* title;
  };
  const Case cases[] = {
      {"<rss><channel><item><title>E</title></item><title>Late</title></channel></rss>", true, ""},
      {"<rss><channel><title>Show</title></channel></rss>", false, ""},  // no item
      {"<rss><channel><title>Show</title><item>", false, ""},            // no channel end
      {"<feed><title>Atom</title><entry><title>E</title></entry></feed>", false, ""},
      {"<rss><channel>\n<title>A\xC3\xA9</title>\n<item></item></channel>", true, "A\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const FeedContent feed = ScanFeed(c.feed);
    EXPECT_EQ(feed.has_channel_title, c.has_title) << c.feed;
    EXPECT_EQ(feed.channel_title, c.title) << c.feed;
  }
}

TEST(FeedScan, PagesThatAreNoFeedYieldNothing) {
  for (const char* text : {"", "<html><body><h1>Welcome</h1><p>item list</p></body></html>",
                           "{\"items\":[{\"title\":\"x\"}]}", "<item", "</item><item>"}) {
    const FeedContent feed = ScanFeed(text);
    EXPECT_TRUE(feed.episodes.empty()) << text;
  }
  // An Atom feed has entries, not items: nothing is read from it.
  EXPECT_TRUE(ScanFeed("<feed><entry><title>t</title><link rel=\"enclosure\" href=\"u\"/></entry></feed>")
                  .episodes.empty());
}

TEST(FeedScan, EnclosureUrlTakesDoubleQuotesFirst) {
  EXPECT_EQ(EnclosureUrl("<item><enclosure url=\"a\" x='b'/></item>"), "a");
  EXPECT_EQ(EnclosureUrl("<item><enclosure url='single'/></item>"), "single");
  EXPECT_EQ(EnclosureUrl("<item><enclosure url=\"unterminated/></item>"), "");
  EXPECT_EQ(EnclosureUrl("<item><link url=\"before\"/></item>"), "");
}

}  // namespace
}  // namespace kestrel::podcasts
