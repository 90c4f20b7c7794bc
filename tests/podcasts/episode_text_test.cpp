// The description box text, the episode list line and the diagnostic report.
#include <gtest/gtest.h>

#include "podcasts/episode_text.h"

namespace kestrel::podcasts {
namespace {

TEST(EpisodeText, HtmlBecomesPlainTextWithCrLf) {
  struct Case {
    const char* html;
    const char* text;
  };
  const Case cases[] = {
      {"<p>First</p><p>Second</p>", "First\r\n\r\nSecond\r\n\r\n"},
      {"one<br>two<br/>three<br class=\"x\" />four", "one\r\ntwo\r\nthree\r\nfour"},
      {"<div>a</div><div>b</div>", "a\r\nb\r\n"},
      {"<ul><li><a href=\"https://x\">Link</a></li></ul>", "Link"},
      {"Q&amp;A &lt;tag&gt; &quot;q&quot; &apos;a&apos; &#39;b&#39; x&nbsp;y", "Q&A <tag> \"q\" 'a' 'b' x y"},
      {"a\n\n\n\n\nb", "a\r\n\r\nb"},  // at most two line ends in a row
      {"line\r\nend", "line\r\nend"},
      {"broken <b tag", "broken <b tag"},
      {"<br", "<br"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.html;
}

TEST(EpisodeText, EpisodeLineJoinsTitleDateAndDescription) {
  Episode episode;
  episode.title = "Pilot";
  EXPECT_EQ(EpisodeLine(episode), "Pilot");
  episode.pub_date = "Mon, 11 Jun 2018 01:20:48 +0000";
  EXPECT_EQ(EpisodeLine(episode), "Pilot (11 Jun 2018)");
  episode.pub_date = "2018-06-11";  // no comma: no date part
  EXPECT_EQ(EpisodeLine(episode), "Pilot");
  episode.pub_date = "Mon, 11 Jun";  // too short after the comma
  EXPECT_EQ(EpisodeLine(episode), "Pilot");
  episode.pub_date = "lun,\xC3\xA9" "12 d\xC3\xA9" "c 2018 10:00";  // characters, never half of one
  EXPECT_EQ(EpisodeLine(episode), "Pilot (12 d\xC3\xA9" "c 2018)");

  episode.pub_date.clear();
  episode.description = "\n\t <p>Tom &amp; Jerry</p>";
  EXPECT_EQ(EpisodeLine(episode), "Pilot - Tom & Jerry");
  episode.description = "<p> </p>\n<br/>";  // only tags and blanks: nothing added
  EXPECT_EQ(EpisodeLine(episode), "Pilot");

  episode.description = std::string(150, 'a');
  EXPECT_EQ(EpisodeLine(episode), "Pilot - " + std::string(150, 'a'));
  episode.description = std::string(200, 'b');
  EXPECT_EQ(EpisodeLine(episode), "Pilot - " + std::string(147, 'b') + "...");
  // characters, not bytes, are counted and cut: no half character is left
  std::string accented;
  for (int i = 0; i < 160; ++i) accented += "\xC3\xA9";
  std::string kept;
  for (int i = 0; i < 147; ++i) kept += "\xC3\xA9";
  episode.description = accented;
  EXPECT_EQ(EpisodeLine(episode), "Pilot - " + kept + "...");
}

TEST(EpisodeText, ReportShowsStatusCountsAndPreview) {
  FetchReport report;
  report.status = 200;
  report.bytes_received = 1000;
  report.item_tags = 3;
  report.episodes_extracted = 0;
  report.preview = "<html>";
  EXPECT_EQ(FeedReportText("https://example.com/feed", report),
            "Feed URL:\r\nhttps://example.com/feed\r\n\r\n"
            "HTTP status: 200\r\n"
            "Bytes received: 1000\r\n"
            "<item> tags in XML: 3\r\n"
            "Episodes extracted (had audio URL + title): 0\r\n"
            "\r\nResponse preview (first 400 chars):\r\n<html>");
}

}  // namespace
}  // namespace kestrel::podcasts
