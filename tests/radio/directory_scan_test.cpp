// The readers of the directories' answers and of remote playlists, fed text directly: the
// substring rules, the awkward corners of real answers, and the query encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio/answer_scan.h"
#include "radio/directory_answers.h"
#include "radio/station_directories.h"
#include "radio/stream_resolution.h"

namespace kestrel {
namespace {

using test::RadioBrowserAnswer;

TEST(AnswerScanTest, FieldsAreReadByTheirQuotedKeys) {
  // The object has escaped quotes, a space and a tab before a number, a number followed by 'x',
  // and keys that merely contain other keys ("idx", "xname").
  const std::string object =
      R"({"id":1469,"name":"Say \"Hi\"","bitrate": 	128x,"neg":-5,"bare":true}, "idx":"b"],"xname":"no"})";
  EXPECT_EQ(StringField(object, "name"), R"(Say \"Hi\")");  // escapes stand as written
  // A missing key yields an empty string.
  EXPECT_EQ(StringField(object, "missing"), "");
  EXPECT_EQ(StringField(object, "id"), "");  // a number is no string
  // Whitespace after the colon is skipped, and the digits are read up to the first non-digit, so
  // "128x" gives 128.
  EXPECT_EQ(NumberField(object, "bitrate"), 128);
  EXPECT_EQ(NumberField(object, "neg"), -5);
  // A string value is no number, so the result is 0.
  EXPECT_EQ(NumberField(object, "name"), 0);
  // A number too large for an int is clamped to 2147483647.
  EXPECT_EQ(NumberField(R"({"big":99999999999})", "big"), 2147483647);
  // ValueField returns a bare value as text, and a string value without its quotes.
  EXPECT_EQ(ValueField(object, "id"), "1469");
  EXPECT_EQ(ValueField(object, "bare"), "true");
  EXPECT_EQ(ValueField(object, "name"), R"(Say \"Hi\")");
  EXPECT_EQ(ValueField(R"({"id":12 })", "id"), "12 ");  // bare values are not trimmed
  // Only the \/ pairs are turned into '/'.
  EXPECT_EQ(UnescapeJsonSlashes(R"(http:\/\/a\/b)"), "http://a/b");
}

TEST(AnswerScanTest, ObjectsAreWalkedWholeAndAnOpenObjectEndsTheWalk) {
  // The first object holds braces and an escaped quote inside a string, plus a nested object. The
  // third object never closes.
  const std::string text = R"([{"name":"A {b} \"}\"","x":{"y":1}},{"name":"C"},{"name":"open")";
  // Each call to Next fills the view with the next complete top-level object in the text.
  ObjectWalk walk(text);
  std::string_view object;
  ASSERT_TRUE(walk.Next(object));
  // Braces inside strings and inside the nested object do not end the object early.
  EXPECT_EQ(object, R"({"name":"A {b} \"}\"","x":{"y":1}})");
  ASSERT_TRUE(walk.Next(object));
  EXPECT_EQ(object, R"({"name":"C"})");
  // The unclosed third object ends the walk with false instead of producing a partial view.
  EXPECT_FALSE(walk.Next(object));
  // From offset 0 the first '[' is found and the text is returned through its matching ']'. The
  // nested array and the ']' inside a string are skipped, and the text around the array is
  // dropped.
  EXPECT_EQ(ArrayFrom(R"(x "a":[1,[2],"]"] y)", 0), R"([1,[2],"]"])");
  // An array that never closes yields an empty string.
  EXPECT_EQ(ArrayFrom("[1,2", 0), "");
}

TEST(AnswerScanTest, XmlAttributesAndReferences) {
  EXPECT_EQ(XmlAttribute(R"(<outline subtext="Sub" text="Name"/>)", "text"), "Sub");  // substring rule
  // When text comes before subtext, the real text attribute is the one found.
  EXPECT_EQ(XmlAttribute(R"(<outline text="Name" subtext="Sub"/>)", "text"), "Name");
  // Each reference is decoded once, so &amp;amp; becomes &amp;. The decimal and hex references
  // both become the same two bytes. &#0;, the surrogate &#xD800;, unknown names and a lone '&' are
  // all left as written.
  EXPECT_EQ(DecodeXmlEntities("a&amp;amp;b &lt;&gt;&quot;&apos; &#233;&#xE9; &#0; &#xD800; &bogus; & end"),
            "a&amp;b <>\"' \xC3\xA9\xC3\xA9 &#0; &#xD800; &bogus; & end");
}

TEST(StationDirectoryTest, QueriesAreEncodedByteByByte) {
  EXPECT_EQ(UrlEncodeQuery("rock & roll"), "rock+%26+roll");
  // Each byte above 0x7F gets its own %XX.
  EXPECT_EQ(UrlEncodeQuery("caf\xC3\xA9"), "caf%C3%A9");
  // Letters, digits and "-_.~" pass through unchanged, while '/', '?' and '=' are encoded.
  EXPECT_EQ(UrlEncodeQuery("A-z_0.9~/?="), "A-z_0.9~%2F%3F%3D");
  // A character beyond the first plane is sent as its own four bytes.
  EXPECT_EQ(UrlEncodeQuery("\xF0\x9F\x8E\xB5"), "%F0%9F%8E%B5");
}

TEST(StationDirectoryTest, RequestTargets) {
  // A search by name alone has no country part.
  EXPECT_EQ(RadioBrowserSearchTarget("jazz", ""), "/json/stations/search?limit=100&hidebroken=true&name=jazz");
  // A search by country alone adds the order and reverse parameters, which a name search does not
  // have.
  EXPECT_EQ(RadioBrowserSearchTarget("", "Germany"),
            "/json/stations/search?limit=100&hidebroken=true&country=Germany&order=clickcount&reverse=true");
  // The two non-ASCII bytes are encoded one by one, and the apostrophe becomes %27.
  EXPECT_EQ(RadioBrowserSearchTarget("a b", "C\xC3\xB4te d'Ivoire"),
            "/json/stations/search?limit=100&hidebroken=true&name=a+b&country=C%C3%B4te+d%27Ivoire");
  EXPECT_EQ(TuneInSearchTarget("jazz fm"), "/Search.ashx?query=jazz+fm");
  EXPECT_EQ(IHeartFirstSearchTarget("z100"), "/api/v2/content/liveStations?countryCode=US&limit=20&q=z100");
  EXPECT_EQ(IHeartSecondSearchTarget("z100"), "/api/v3/search/all?keywords=z100&startIndex=0&maxRows=20");
}

TEST(StationDirectoryTest, RadioBrowserStations) {
  const std::vector<StationResult> stations = ReadRadioBrowserStations(RadioBrowserAnswer());
  ASSERT_EQ(stations.size(), 2u);  // the nameless one is left out
  EXPECT_EQ(stations[0].name, "Klassik {Live} Radio");
  EXPECT_EQ(stations[0].url, "http://stations.kestrel.test/klassik.mp3");  // url_resolved first
  EXPECT_EQ(stations[0].location, "Germany");
  EXPECT_EQ(stations[0].bitrate, 128);
  // The display text is the name, then the location in parentheses, then the bitrate in brackets
  // with a "k" suffix.
  EXPECT_EQ(StationDisplayText(stations[0]), "Klassik {Live} Radio (Germany) [128k]");
  EXPECT_EQ(stations[1].url, "http://stations.kestrel.test/cafe");  // empty url_resolved: url
  // No bitrate part is shown for this station, and its escaped quotes stay as backslash-quote.
  EXPECT_EQ(StationDisplayText(stations[1]), "Caf\xC3\xA9 Jazz \\\"Nuit\\\" (France)");
  EXPECT_EQ(ReadRadioBrowserCountries(R"([{"name":"Germany","iso_3166_1":"DE","stationcount":6000},)"
                                      R"({"name":"","stationcount":3},{"name":"C\u00f4te","stationcount":1}])"),
            (std::vector<std::string>{"Germany", "C\\u00f4te"}));
}

TEST(StationDirectoryTest, TuneInStationsFromNestedOutlines) {
  const std::vector<StationResult> stations = ReadTuneInStations(test::kTuneInAnswer);
  ASSERT_EQ(stations.size(), 2u);  // the container, the link and the address-less one are not stations
  EXPECT_EQ(stations[0].name, "Jazz & Blues FM");
  EXPECT_EQ(stations[0].url, "http://opml.radiotime.com/Tune.ashx?id=s12345&partnerId=abc");
  EXPECT_EQ(stations[0].location, "Smooth & easy");
  EXPECT_EQ(stations[0].bitrate, 128);
  EXPECT_EQ(stations[0].source, StationSource::kTuneIn);
  EXPECT_EQ(stations[1].name, "Caf'\xC3\xA9 \"Nuit\"");
  // An element that never ends, and garbage, give nothing.
  EXPECT_TRUE(ReadTuneInStations(R"(<outline type="audio" text="x" URL="http://a)").empty());
  EXPECT_TRUE(ReadTuneInStations("<html><body>Service unavailable</body></html>").empty());
}

TEST(StationDirectoryTest, IHeartStationsFromEitherKindOfSearch) {
  // This check decides whether the second iHeart search is made, as the search with the "ete"
  // query shows.
  EXPECT_TRUE(IHeartAnswerHasHits(test::kIHeartHitsAnswer));
  std::vector<StationResult> stations = ReadIHeartStations(test::kIHeartHitsAnswer);
  ASSERT_EQ(stations.size(), 2u);
  EXPECT_EQ(stations[0].name, "WHTZ-FM - Z100");  // the call letters put in front
  EXPECT_EQ(stations[0].id, "1469");
  EXPECT_EQ(stations[0].location, "New York, NY");
  // The iHeart answers give no bitrate, so it stays 0.
  EXPECT_EQ(stations[0].bitrate, 0);
  EXPECT_EQ(stations[1].name, "WLTW-FM 106.7 Lite FM");  // already named by them
  EXPECT_EQ(stations[1].id, "2281");
  EXPECT_EQ(stations[1].location, "NY");

  // The second-search answer fails the hits check, yet its station is still read.
  EXPECT_FALSE(IHeartAnswerHasHits(test::kIHeartSecondAnswer));
  stations = ReadIHeartStations(test::kIHeartSecondAnswer);
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].name, "Radio \\u00c9t\\u00e9");  // the description stands in for the name
  EXPECT_EQ(stations[0].location, "Austin");
  // An error object and an empty answer both give no stations.
  EXPECT_TRUE(ReadIHeartStations("{\"error\":\"Not found\"}").empty());
  EXPECT_TRUE(ReadIHeartStations("").empty());
}

TEST(StreamResolutionTest, PlaylistAddresses) {
  struct Case {
    const char* url;
    bool playlist;
  };
  // The extension is matched without regard to case and after any query is removed. Only the last
  // extension counts, one inside the query does not, a bare ".m3u" has no name before the dot, and
  // no scheme is needed.
  const Case cases[] = {
      {"http://a/x.m3u", true},       {"http://a/x.M3U8?token=1", true}, {"http://a/x.pls", true},
      {"http://a/x.mp3", false},      {"http://a/x.pls.mp3", false},     {"http://a/x?f=.m3u", false},
      {".m3u", false},                {"a.m3u", true},                   {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlaylistUrl(c.url), c.playlist) << c.url;
}

TEST(StreamResolutionTest, FirstStreamOfAPlaylist) {
  struct Case {
    const char* answer;
    const char* stream;
  };
  // The cases cover PLS keys and headers in any case, trimmed entries, skipped #EXTINF and blank
  // lines, local paths and an uppercase scheme that are not accepted, a line kept whole including
  // its spaces, and HTML or empty input giving "".
  const Case cases[] = {
      {"[playlist]\r\nNumberOfEntries=1\r\nFile1= http://a/1 \r\nTitle1=One\r\n", "http://a/1"},
      {"[Playlist]\nFILE1=http://a/Case\n", "http://a/Case"},
      {"#EXTM3U\r\n#EXTINF:-1,X\r\n  http://a/m3u\t\r\n", "http://a/m3u"},
      {"#EXTM3U\n\n#EXTINF:-1,x\nhttp://a/after\n", "http://a/after"},
      {"/local/file.mp3\nHTTP://a/upper\n", ""},
      {"http://a/whole line stream", "http://a/whole line stream"},
      {"<html>error</html>", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstStreamInPlaylist(c.answer), c.stream) << c.answer;
}

TEST(StreamResolutionTest, StreamChoicesOfAPlaylist) {
  std::vector<StreamChoice> choices =
      PlaylistStreamChoices("[playlist]\nFile1=http://a/1\nTitle1=Main\nFile3=http://a/3\nTitle3=\n");
  ASSERT_EQ(choices.size(), 2u);
  // The empty Title3 falls back to "Stream 3", which is numbered by the entry number and not by
  // position.
  EXPECT_EQ(choices[0].label, "Main");
  EXPECT_EQ(choices[1].label, "Stream 3");
  EXPECT_EQ(choices[1].url, "http://a/3");

  // In M3U the fallback labels count streams by their position, so the untitled second and third
  // streams become "Stream 2" and "Stream 3".
  choices = PlaylistStreamChoices("#EXTM3U\r\n\r\n#EXTINF:-1,High\nhttp://a/hi\n\n#EXTINF:-1,\nhttp://a/lo\nhttp://a/3\n");
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].label, "High");
  EXPECT_EQ(choices[1].label, "Stream 2");  // a comma with nothing after it leaves no title
  EXPECT_EQ(choices[2].label, "Stream 3");
  // A PLS header with no entries is read as M3U lines.
  choices = PlaylistStreamChoices("[playlist]\nhttp://a/odd\n");
  ASSERT_EQ(choices.size(), 1u);
  // Lines read this way have no titles, so the first one is labelled "Stream 1".
  EXPECT_EQ(choices[0].label, "Stream 1");
}

TEST(StreamResolutionTest, IHeartStreamKinds) {
  const std::vector<StreamChoice> choices = ReadIHeartStreamChoices(test::kIHeartStationAnswer);
  ASSERT_EQ(choices.size(), 2u);  // the secure copy of the same address is not offered twice
  EXPECT_EQ(choices[0].label, "Shoutcast");
  EXPECT_EQ(choices[1].label, "HLS");
  // The HLS address is offered as the answer gives it.
  EXPECT_EQ(choices[1].url, "http://stations.kestrel.test/z100/hls.m3u8");
  // An answer with no hits gives no choices.
  EXPECT_TRUE(ReadIHeartStreamChoices("{\"hits\":[]}").empty());
}

}  // namespace
}  // namespace kestrel
