/*
 * Canned directory answers as strings. RadioBrowserStation splices its five arguments into a fixed
 * station object, and RadioBrowserAnswer joins three such objects into a JSON array. The TuneIn
 * OPML and the three iHeart JSON texts are fixed constants. Arguments are inserted verbatim, with
 * no escaping, so callers must pass text already in JSON form.
 */
#pragma once

// Answers shaped the way the directories really write them: compact JSON with every field the
// service sends (nulls, nested arrays, escaped quotes), and TuneIn's OPML with containers,
// links and entities.
#include <string>

namespace kestrel::test {

// One radio-browser station object, as /json/stations/search writes it.
inline std::string RadioBrowserStation(const std::string& name, const std::string& url,
                                       const std::string& url_resolved, const std::string& country,
                                       int bitrate) {
  // Each argument goes in unchanged, so a name holding a quote has to arrive as \". The bitrate is
  // written unquoted, for example 128 becomes "bitrate":128, and the other fields are fixed for
  // every station.
  return "{\"changeuuid\":\"5d9a3b2e-6f1c-4c8e-9f3e-1d2c3b4a5e6f\",\"stationuuid\":"
         "\"96062a7b-0601-11e8-ae97-52543be04c81\",\"serveruuid\":null,\"name\":\"" + name +
         "\",\"url\":\"" + url + "\",\"url_resolved\":\"" + url_resolved +
         "\",\"homepage\":\"https://www.example.org/\",\"favicon\":\"\",\"tags\":\"pop,rock,80s\","
         "\"country\":\"" + country + "\",\"countrycode\":\"DE\",\"iso_3166_2\":null,\"state\":\"\","
         "\"language\":\"german\",\"languagecodes\":\"de\",\"votes\":1043,\"lastchangetime\":"
         "\"2024-03-01 10:12:44\",\"lastchangetime_iso8601\":\"2024-03-01T10:12:44Z\",\"codec\":\"MP3\","
         "\"bitrate\":" + std::to_string(bitrate) + ",\"hls\":0,\"lastcheckok\":1,\"lastchecktime\":"
         "\"2024-03-02 08:00:01\",\"clickcount\":312,\"clicktrend\":-4,\"ssl_error\":0,"
         "\"geo_lat\":null,\"geo_long\":null,\"has_extended_info\":false}";
}

// The three stations differ: the first has braces in its name and differing url and url_resolved
// (.m3u and .mp3); the second has UTF-8 é, escaped quotes, an empty url_resolved and bitrate 0;
// the third has an empty name.
inline std::string RadioBrowserAnswer() {
  return "[" +
         RadioBrowserStation("Klassik {Live} Radio", "http://stations.kestrel.test/klassik.m3u",
                             "http://stations.kestrel.test/klassik.mp3", "Germany", 128) +
         "," + RadioBrowserStation("Caf\xC3\xA9 Jazz \\\"Nuit\\\"", "http://stations.kestrel.test/cafe",
                                   "", "France", 0) +
         "," + RadioBrowserStation("", "http://stations.kestrel.test/nameless", "", "Spain", 64) + "]";
}

// A "stations" container holds two audio outlines whose text and URL use &amp;, &apos;, &quot; and
// &#233;. A link outline follows it, and then an audio outline with no URL attribute.
inline const char* kTuneInAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><opml version=\"1\"><head><title>Search Results: jazz"
    "</title><status>200</status></head><body>"
    "<outline text=\"Stations\" key=\"stations\">"
    "<outline type=\"audio\" text=\"Jazz &amp; Blues FM\" URL=\"http://opml.radiotime.com/Tune.ashx?"
    "id=s12345&amp;partnerId=abc\" bitrate=\"128\" reliability=\"99\" guide_id=\"s12345\" subtext=\"Smooth "
    "&amp; easy\" genre_id=\"g2\" formats=\"mp3\" item=\"station\" image=\"http://cdn-radiotime-logos."
    "tunein.com/s12345q.png\" now_playing_id=\"s12345\" preset_id=\"s12345\"/>"
    "<outline type=\"audio\" text=\"Caf&apos;&#233; &quot;Nuit&quot;\" URL=\"http://opml.radiotime.com/Tune.ashx?id=s2\" "
    "bitrate=\"64\" subtext=\"Paris\" item=\"station\"/>"
    "</outline>"
    "<outline type=\"link\" text=\"More jazz stations\" URL=\"http://opml.radiotime.com/Search.ashx?query=jazz&amp;"
    "filter=s\" key=\"nextStations\"/>"
    "<outline type=\"audio\" text=\"No address\" item=\"station\"/>"
    "</body></opml>";

// The two hits take different shapes: the first has a numeric id, a streams object and nested
// markets and genres arrays; the second has its id as the string "2281" and no streams.
inline const char* kIHeartHitsAnswer =
    "{\"total\":2,\"hits\":[{\"id\":1469,\"score\":5.1,\"name\":\"Z100\",\"description\":\"New York's #1 Hit "
    "Music Station\",\"band\":\"FM\",\"callLetters\":\"WHTZ-FM\",\"freq\":\"100.3\",\"markets\":[{\"city\":"
    "\"New York\",\"state\":\"NY\",\"stateAbbreviation\":\"NY\",\"marketId\":159}],\"genres\":[{\"id\":"
    "1,\"name\":\"Top 40 & Pop\"}],\"streams\":{\"secure_hls_stream\":\"https://stream.revma.ihrhls.com/"
    "zc1469/hls.m3u8\"},\"logo\":\"https://i.iheart.com/v3/re/new_assets/5b1e8b.png\"},"
    "{\"id\":\"2281\",\"name\":\"WLTW-FM 106.7 Lite FM\",\"description\":\"\",\"callLetters\":\"WLTW-FM\","
    "\"city\":\"\",\"state\":\"NY\"}]}";

inline const char* kIHeartSecondAnswer =
    "{\"stations\":{\"count\":1},\"results\":[{\"id\":5555,\"name\":\"\",\"description\":\"Radio "
    "\\u00c9t\\u00e9\",\"callLetters\":\"\",\"city\":\"Austin\",\"state\":\"\"}],\"artists\":[]}";

// There are several stream fields: the two shoutcast ones hold the same address, hls_stream uses
// \/-escaped slashes, and pls_stream is empty.
inline const char* kIHeartStationAnswer =
    "{\"total\":1,\"hits\":[{\"id\":1469,\"name\":\"Z100\",\"streams\":{\"shoutcast_stream\":"
    "\"http://stations.kestrel.test/z100.mp3\",\"secure_shoutcast_stream\":\"http://stations.kestrel.test"
    "/z100.mp3\",\"hls_stream\":\"http:\\/\\/stations.kestrel.test\\/z100\\/hls.m3u8\",\"pls_stream\":\"\"}}]}";

}  // namespace kestrel::test
