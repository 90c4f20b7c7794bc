// The readers of what yt-dlp, the Data API and GitHub answer, and the names built from ids,
// links and titles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "youtube/json_scan.h"
#include "youtube/play_youtube.h"
#include "youtube/youtube_answers.h"
#include "youtube/youtube_names.h"
#include "youtube/youtube_search.h"

namespace kestrel::youtube {
namespace {

// StringMember decodes JSON escapes to UTF-8. A surrogate pair joins into one four-byte character,
// and a lone half of either kind becomes the replacement character. Newline and tab turn into
// spaces, other control characters are dropped, and an escape with non-hex digits is kept as
// written. An unclosed string or a non-string value gives the empty string.
TEST(JsonScan, DecodesEscapesAsPythonWritesThem) {
  struct Case {
    const char* json;
    const char* text;
  } cases[] = {
      {R"({"t": "Beyonc\u00e9"})", "Beyonc\xC3\xA9"},
      {R"({"t": "\ud83c\udfb5 note"})", "\xF0\x9F\x8E\xB5 note"},   // a surrogate pair
      {R"({"t": "a\ud83cb"})", "a\xEF\xBF\xBD" "b"},                  // a lone high surrogate
      {R"({"t": "\udfb5"})", "\xEF\xBF\xBD"},                          // a lone low surrogate
      {R"({"t": "C:\\dir\/x \"q\""})", "C:\\dir/x \"q\""},
      {R"({"t": "line\nnext\ttab"})", "line next tab"},
      {R"({"t": "\u0007bell\u0000"})", "bell"},                       // control characters go
      {R"({"t": "bad \uZZZZ end"})", "bad \\uZZZZ end"},
      {R"({"t": "cut \u00)", ""},                                      // never closed
      {R"({"t": 12.5})", ""},                                          // not a string
  };
  // Each case streams its own JSON into the failure message, so a failing case names its input.
  for (const Case& c : cases) EXPECT_EQ(StringMember(c.json, "t"), c.text) << c.json;
}

// Only keys at the object's own level count. The nested "id" and "title" in the array and in
// "meta" are skipped, and so is the key-like text inside the "desc" value, so "title" resolves to
// "yes" and "id" to "own".
TEST(JsonScan, FindsOnlyTheObjectsOwnMembers) {
  const std::string line =
      R"({"thumbnails": [{"id": "nested", "title": "no"}], "meta": {"title": "no"}, "desc": "\"title\": \"no\"", "title": "yes", "id": "own"})";
  EXPECT_EQ(StringMember(line, "title"), "yes");
  EXPECT_EQ(StringMember(line, "id"), "own");
  EXPECT_EQ(StringMember(line, "missing"), "");
  // A value that is cut short gives the empty string rather than the part that was read.
  EXPECT_EQ(StringMember(R"({"title": "cut)", "title"), "");
  // A top-level array has no members, even when one of its strings spells the key.
  EXPECT_EQ(StringMember(R"(["title", "x"])", "title"), "");
  // Each element comes back as a view of its raw text, trimmed of surrounding spaces, with strings
  // still quoted. Nested brackets stay inside the one element.
  EXPECT_EQ(ArrayElements(R"( [ 1, "two", {"a": [3]}, [4] ] )"),
            (std::vector<std::string_view>{"1", "\"two\"", R"({"a": [3]})", "[4]"}));
  // A truncated array yields the elements that were complete before the cut and drops the
  // unfinished one.
  EXPECT_EQ(ArrayElements(R"([1, 2, {"cut": )"), (std::vector<std::string_view>{"1", "2"}));
}

// Non-JSON lines (the warning and the error) are skipped, and CRLF endings are accepted. The id is
// tried from "id", "video_id" and "display_id", and an empty "title" falls back to "fulltitle".
// The channel comes from "channel", "uploader" or "uploader_id". The line with no title and the
// line whose id fails validation are dropped, so the 8 lines give 4 results.
TEST(YtdlpLines, ReadEachFieldFromItsKeysInOrder) {
  const std::string output =
      "WARNING: [youtube] something\r\n"
      R"({"id": "abc_DEF-123", "title": "Beyonc\u00e9", "channel": "Chan", "duration": 212.0, "duration_string": "3:32"})" "\r\n"
      R"({"video_id": "vid2", "fulltitle": "Full", "uploader": "Up", "duration": 99})" "\n"
      R"({"display_id": "vid3", "title": "T3", "uploader_id": "@u", "channel_id": "UC1"})" "\n"
      R"({"id": "vid4", "channel": "no title"})" "\n"
      R"({"id": "../../x", "title": "a path in the id"})" "\n"
      "ERROR: broken\n"
      R"({"id": "vid5", "title": "", "fulltitle": "Second key"})";
  const std::vector<SearchResult> results = ReadYtdlpLines(output);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].id, "abc_DEF-123");
  EXPECT_EQ(results[0].title, "Beyonc\xC3\xA9");
  // The row is the title and channel joined by " - ", with the "duration_string" value in brackets
  // when the line has one.
  EXPECT_EQ(ResultRowText(results[0]), "Beyonc\xC3\xA9 - Chan [3:32]");
  EXPECT_EQ(ResultRowText(results[1]), "Full - Up");  // a numeric duration gives none
  // With no "channel" or "uploader", the "uploader_id" value names the channel.
  EXPECT_EQ(ResultRowText(results[2]), "T3 - @u");
  EXPECT_EQ(results[3].title, "Second key");
  // With no channel and no duration, the row is the title alone.
  EXPECT_EQ(ResultRowText(results[3]), "Second key");
}

// The API writes "id" before "snippet" in each item: every item's own title goes with its id.
TEST(ApiAnswer, ReadsEachItemsOwnFields) {
  // There are four items, but the one whose id carries a channelId and no videoId gives no result,
  // so three results remain. The fourth item puts "snippet" before "id", which shows that key
  // order inside an item does not matter.
  const std::string answer = R"({
  "kind": "youtube#searchListResponse",
  "nextPageToken": "CBkQAA",
  "regionCode": "FR",
  "items": [
    {
      "kind": "youtube#searchResult",
      "id": {"kind": "youtube#video", "videoId": "first000001"},
      "snippet": {"title": "Rock &amp; Roll", "channelTitle": "Don&#39;t", "thumbnails": {"default": {"url": "x"}}}
    },
    {"kind": "youtube#searchResult", "id": {"kind": "youtube#channel", "channelId": "UCx"},
     "snippet": {"title": "A channel, no video"}},
    {"id": {"videoId": "second00002"}, "snippet": {"title": "Second \u00e9", "channelTitle": "C2"}},
    {"snippet": {"title": "Third"}, "id": {"videoId": "third000003"}}
  ]
})";
  const ApiPage page = ReadApiAnswer(answer);
  EXPECT_EQ(page.next_page_token, "CBkQAA");
  ASSERT_EQ(page.results.size(), 3u);
  EXPECT_EQ(page.results[0].id, "first000001");
  // HTML entities in snippet text are decoded: "&amp;" becomes "&" and "&#39;" becomes an
  // apostrophe.
  EXPECT_EQ(page.results[0].title, "Rock & Roll");
  EXPECT_EQ(page.results[0].channel, "Don't");
  EXPECT_EQ(page.results[1].id, "second00002");
  EXPECT_EQ(page.results[1].title, "Second \xC3\xA9");
  EXPECT_EQ(page.results[2].title, "Third");
  // An error answer has no "items", so it gives an empty result list.
  EXPECT_TRUE(ReadApiAnswer(R"({"error": {"code": 403, "message": "quota"}})").results.empty());
}

// Only a top-level "tag_name" is read, and spaces around the colon are allowed. The tag nested in
// "assets", a tag holding a path, a 64-character tag and an answer with no tag all give the empty
// string.
TEST(ReleaseTag, IsReadCompactOrPrettyAndRefusedWhenOdd) {
  EXPECT_EQ(ReadReleaseTag(R"({"url":"x","tag_name":"2024.08.06","name":"yt-dlp 2024.08.06"})"), "2024.08.06");
  EXPECT_EQ(ReadReleaseTag("{\n  \"url\": \"x\",\n  \"tag_name\" :  \"v2025.01.15\",\n  \"assets\": []\n}"),
            "v2025.01.15");
  EXPECT_EQ(ReadReleaseTag(R"({"assets": [{"tag_name": "inner"}], "name": "no tag"})"), "");
  EXPECT_EQ(ReadReleaseTag(R"({"tag_name": "../../evil"})"), "");
  EXPECT_EQ(ReadReleaseTag(R"({"tag_name": ")" + std::string(64, '1') + "\"}"), "");
  EXPECT_EQ(ReadReleaseTag(R"({"message": "API rate limit exceeded"})"), "");
}

// Going by these cases, an id passes when it is made of ASCII letters, digits, '-' and '_'. The
// empty string, a path, a space, '&', '.', a non-ASCII letter and a 65-character id are all
// refused.
TEST(YouTubeNames, VideoIdsAreCheckedBeforeTheyNameAnything) {
  for (const char* good : {"dQw4w9WgXcQ", "a", "A-_9"}) EXPECT_TRUE(IsValidVideoId(good)) << good;
  for (const char* bad : {"", "../../x", "a b", "a&b", "id.m4a", "é"}) EXPECT_FALSE(IsValidVideoId(bad)) << bad;
  EXPECT_FALSE(IsValidVideoId(std::string(65, 'a')));
  // Each of & " | % < > ^ is removed without leaving a space in its place, so the spaces that
  // stood around it remain. For example, "rock & " becomes "rock" followed by two spaces.
  EXPECT_EQ(SanitizeArgument(R"(rock & "roll" | 100% <b>^)"), "rock  roll  100 b");
  EXPECT_EQ(WatchUrl("dQw4w9WgXcQ"), "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
  EXPECT_EQ(PlaylistUrl("PL1"), "https://www.youtube.com/playlist?list=PL1");
}

// A "list" parameter outranks "v" and makes a Playlist. The youtu.be, shorts, live and embed forms
// make a Video, and /channel/ and /@ make a Channel. Query strings, fragments and trailing slashes
// end the id. An invalid or empty id, or an unknown path, gives None with an empty id.
TEST(YouTubeNames, LinksAreRecognisedByTheirFirstMatchingRule) {
  struct Case {
    const char* text;
    LinkKind kind;
    const char* id;
  } cases[] = {
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42", LinkKind::Video, "dQw4w9WgXcQ"},
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLabc_1#x", LinkKind::Playlist, "PLabc_1"},
      {"https://youtu.be/dQw4w9WgXcQ?si=share", LinkKind::Video, "dQw4w9WgXcQ"},
      {"https://www.youtube.com/channel/UCabc/videos", LinkKind::Channel, "UCabc"},
      {"https://www.youtube.com/@SomeArtist?x=1", LinkKind::Channel, "SomeArtist"},
      {"https://www.youtube.com/watch?v=../../x", LinkKind::None, ""},
      {"https://www.youtube.com/feed/trending", LinkKind::None, ""},
      {"https://www.youtube.com/watch?v=", LinkKind::None, ""},
      // Pasted from the app's share button and from other sites' players.
      {"https://youtube.com/shorts/aBc_12-xYz?si=Qq1", LinkKind::Video, "aBc_12-xYz"},
      {"https://m.youtube.com/shorts/aBc_12-xYz/", LinkKind::Video, "aBc_12-xYz"},
      {"https://www.youtube.com/live/dQw4w9WgXcQ?feature=share", LinkKind::Video, "dQw4w9WgXcQ"},
      {"https://www.youtube.com/embed/dQw4w9WgXcQ?start=30", LinkKind::Video, "dQw4w9WgXcQ"},
      {"https://www.youtube.com/shorts/", LinkKind::None, ""},
  };
  for (const Case& c : cases) {
    const YouTubeLink link = ParseYouTubeLink(c.text);
    EXPECT_EQ(link.kind, c.kind) << c.text;
    EXPECT_EQ(link.id, c.id) << c.text;
  }
  // Host names are matched regardless of case and without needing a scheme.
  EXPECT_TRUE(MentionsYouTube("see HTTPS://M.YOUTUBE.COM/watch?v=x"));
  EXPECT_TRUE(MentionsYouTube("youtu.be/x"));
  EXPECT_FALSE(MentionsYouTube("lo-fi beats to study"));
}

TEST(YouTubeNames, FileNamesFromTitles) {
  EXPECT_EQ(SafeFileName(R"(AC/DC: "Back" <in> Black? *live* \ |)"), "AC DC   Back   in  Black   live");
  // A title with nothing left after the cleaning becomes "video", and so does one made only of
  // whitespace.
  EXPECT_EQ(SafeFileName("/:*?"), "video");
  EXPECT_EQ(SafeFileName("  \t "), "video");
  // Only the first leading dot is replaced with '_'.
  EXPECT_EQ(SafeFileName("..hidden"), "_.hidden");
  // A tab is dropped here rather than turned into a space, and so is the \x01 control character.
  EXPECT_EQ(SafeFileName("tab\there\x01"), "tabhere");
  const std::string long_title = std::string(149, 'a') + "\xC3\xA9" + "zzz";  // é across character 150
  // The length limit falls inside the two-byte character, so the whole character and everything
  // after it are dropped. No partial UTF-8 sequence is ever left behind.
  EXPECT_EQ(SafeFileName(long_title), std::string(149, 'a'));
  // '%' is doubled so that yt-dlp reads it as a literal percent sign in its -o template.
  EXPECT_EQ(EscapeOutputTemplate("/home/u/100% pure/x"), "/home/u/100%% pure/x");
}

TEST(YouTubeNames, TheApiRequestAndTheCacheSize) {
  // UTF-8 bytes and reserved characters are percent-encoded in uppercase hex, a space becomes %20,
  // and '~', '_', '.' and '-' stay as they are.
  EXPECT_EQ(EncodeQueryValue("caf\xC3\xA9 & 1+1~_.-"), "caf%C3%A9%20%26%201%2B1~_.-");
  EXPECT_EQ(ApiSearchUrl("a b", "KEY", ""),
            "https://www.googleapis.com/youtube/v3/search?part=snippet&type=video&maxResults=25&q=a%20b&key=KEY");
  // pageToken is appended only when a token is given, and the token is encoded too: '=' becomes
  // %3D.
  EXPECT_EQ(ApiSearchUrl("a", "K", "CBk="), "https://www.googleapis.com/youtube/v3/search?part=snippet&type=video&"
                                            "maxResults=25&q=a&key=K&pageToken=CBk%3D");
  // 3670016 divided by 1048576 is 3.5, printed with one decimal place.
  EXPECT_EQ(MegabytesText(3670016), "3.5 MB");
  EXPECT_EQ(MegabytesText(0), "0.0 MB");
}

}  // namespace
}  // namespace kestrel::youtube
