// The searches and resolutions against fixture directories on 127.0.0.1, reached under the real
// host names: the request line and headers each directory is sent, the second iHeartRadio try,
// remote playlists followed to their stream within the fetch limit, HLS left whole, and answers
// that are empty, garbage or never come.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/network_work.h"
#include "radio/country_list.h"
#include "radio/directory_answers.h"
#include "radio/directory_fixture.h"
#include "radio/station_directories.h"
#include "radio/stream_resolution.h"

namespace kestrel {
namespace {

using test::FixtureConnection;
using test::FixtureRequest;
using test::HttpResponse;

// Each test here first runs DirectoryTest's setup, which stops the test if the shared fixture
// servers failed to start and lowers the stall limit to 1 second and the total limit to 20
// seconds; TearDown puts back the default TransferLimits.
class DirectoryFetchTest : public test::DirectoryTest {};

TEST_F(DirectoryFetchTest, RadioBrowserSearchSendsTheQueryToItsHost) {
  // The space between words becomes '+', the '&' becomes %26, and the country follows the name as
  // its own parameter.
  const std::string target = "/json/stations/search?limit=100&hidebroken=true&name=klassik+%26+jazz&country=Germany";
  Answer(target, test::RadioBrowserAnswer());
  const std::vector<StationResult> stations = SearchRadioBrowser("klassik & jazz", "Germany");
  ASSERT_EQ(stations.size(), 2u);
  EXPECT_EQ(stations[0].name, "Klassik {Live} Radio");
  // RequestsFor returns every request the shared server recorded for this exact target. A count of
  // one means the search was neither retried nor sent twice.
  const auto requests = server().RequestsFor(target);
  ASSERT_EQ(requests.size(), 1u);
  // head is the raw request head, so this one check pins the method, the encoded target and
  // HTTP/1.1 together.
  EXPECT_TRUE(requests[0].head.starts_with("GET " + target + " HTTP/1.1\r\n")) << requests[0].head;
  EXPECT_EQ(requests[0].Header("Host"), test::kRadioBrowserHost);
  EXPECT_EQ(requests[0].Header("User-Agent"), "Kestrel/1.0");
  EXPECT_EQ(requests[0].Header("Accept"), "*/*");
}

TEST_F(DirectoryFetchTest, CountriesComeFromRadioBrowser) {
  Answer(kRadioBrowserCountriesTarget,
         R"([{"name":"The United States Of America","iso_3166_1":"US","stationcount":6542},)"
         R"({"name":"Germany","iso_3166_1":"DE","stationcount":4000},{"name":"C\u00f4te","stationcount":1}])");
  EXPECT_EQ(FetchRadioBrowserCountries(),
            (std::vector<std::string>{"The United States Of America", "Germany", "C\\u00f4te"}));
}

// The country list is fetched on a thread let go of; at exit its silent fetch is called off and
// the thread waited for, so libcurl and OpenSSL are not cleaned up under it.
TEST_F(DirectoryFetchTest, TheExitEndsACountryListFetchLeftRunning) {
  // Both limits go up to 600 seconds, so the fetch cannot end by timing out; only the call-off can
  // end it.
  TransferLimits patient;
  patient.memory_stall_seconds = 600;
  patient.memory_total_seconds = 600;
  SetTransferLimits(patient);
  server().Handle(kRadioBrowserCountriesTarget, test::NeverAnswering());
  // The server is shared by every test in the process, so the requests already recorded for this
  // target are counted first.
  const std::size_t seen = server().RequestsFor(kRadioBrowserCountriesTarget).size();
  ASSERT_TRUE(StartLoadingCountries({}));
  // This waits up to 30 seconds, measured against the seen count, so the request is known to have
  // reached the server before it is called off.
  ASSERT_TRUE(server().WaitForRequestsFor(kRadioBrowserCountriesTarget, seen, std::chrono::seconds(30)));

  // CallOffAllTransfers ends the hanging fetch. WaitForNetworkWork must then report that the
  // background work finished within the exit patience.
  CallOffAllTransfers();
  EXPECT_TRUE(WaitForNetworkWork(kNetworkPatienceAtExit));
  // The call-off is lifted again so that later tests in this process can still transfer.
  ResumeTransfersForTesting();
  // A called-off fetch still leaves the countries marked as loaded, with an empty list.
  EXPECT_TRUE(CountriesLoaded());
  EXPECT_TRUE(LoadedCountries().empty());
  // The loaded state is process-wide, so it is cleared here for the tests that follow.
  ResetCountriesForTesting();
}

TEST_F(DirectoryFetchTest, TuneInSearchIsPlainHttp) {
  // Each of the two bytes C3 and A9 is percent-encoded on its own, and the space becomes '+'.
  const std::string target = "/Search.ashx?query=caf%C3%A9+jazz";
  Answer(target, test::kTuneInAnswer, "text/xml; charset=utf-8");
  const std::vector<StationResult> stations = SearchTuneIn("caf\xC3\xA9 jazz");
  ASSERT_EQ(stations.size(), 2u);
  EXPECT_EQ(stations[0].name, "Jazz & Blues FM");
  ASSERT_EQ(server().RequestsFor(target).size(), 1u);
  // TuneIn is routed to port 80 of the plain server, with no TLS relay in between, and the real
  // host name is still sent.
  EXPECT_EQ(server().RequestsFor(target)[0].Header("Host"), test::kTuneInHost);
}

TEST_F(DirectoryFetchTest, IHeartAsksAgainTheOtherWayWithoutHits) {
  const std::string first = "/api/v2/content/liveStations?countryCode=US&limit=20&q=ete";
  const std::string second = "/api/v3/search/all?keywords=ete&startIndex=0&maxRows=20";
  // A total of 0 counts as no hits, and that is what sends the search on to the second API.
  Answer(first, R"({"total":0,"errors":[]})");
  Answer(second, test::kIHeartSecondAnswer);
  const std::vector<StationResult> stations = SearchIHeart("ete");
  ASSERT_EQ(stations.size(), 1u);
  // The id comes from the second answer, which shows that the second search's result replaces the
  // empty first one.
  EXPECT_EQ(stations[0].id, "5555");
  for (const std::string& target : {first, second}) {
    const auto requests = server().RequestsFor(target);
    ASSERT_EQ(requests.size(), 1u) << target;
    EXPECT_EQ(requests[0].Header("Host"), test::kIHeartHost);
    EXPECT_EQ(requests[0].Headers("Accept"), (std::vector<std::string>{"*/*", "application/json"}));
  }

  // With hits the first answer is kept.
  Answer("/api/v2/content/liveStations?countryCode=US&limit=20&q=z100", test::kIHeartHitsAnswer);
  EXPECT_EQ(SearchIHeart("z100").size(), 2u);
  // The second API was never asked, because the first answer had hits.
  EXPECT_TRUE(server().RequestsFor("/api/v3/search/all?keywords=z100&startIndex=0&maxRows=20").empty());
}

TEST_F(DirectoryFetchTest, IHeartStreamsAreOfferedByKind) {
  Answer("/api/v2/content/liveStations/1469", test::kIHeartStationAnswer);
  StationResult station;
  station.source = StationSource::kIHeart;
  station.id = "1469";
  // For an iHeart station, ListStationStreams fetches the station's record by its id and offers
  // its streams by kind.
  const std::vector<StreamChoice> choices = ListStationStreams(station);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].label, "Shoutcast");
  EXPECT_EQ(choices[1].label, "HLS");
  const auto requests = server().RequestsFor("/api/v2/content/liveStations/1469");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Headers("Accept"), (std::vector<std::string>{"*/*", "application/json"}));

  // A station offering only a PLS stream is resolved to that playlist's first stream.
  Answer("/api/v2/content/liveStations/77",
         R"({"hits":[{"streams":{"pls_stream":"http://stations.kestrel.test/only.pls"}}]})");
  Answer("/only.pls", "[playlist]\r\nFile1=http://stations.kestrel.test/only.aac\r\n", "audio/x-scpls");
  station.id = "77";
  // The only stream offered is a PLS, so that playlist is fetched and its File1 entry becomes the
  // choice's url.
  const std::vector<StreamChoice> only = ListStationStreams(station);
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].url, "http://stations.kestrel.test/only.aac");
}

TEST_F(DirectoryFetchTest, TuneInStationsListTheirStreams) {
  // Tune.ashx answers with a playlist naming a PLS, whose entries are the streams.
  Answer("/Tune.ashx?id=s1", "http://stations.kestrel.test/s1.pls\n", "audio/x-mpegurl");
  // File2 repeats File1's address and File3 is a different one. Only entry 1 has a title.
  Answer("/s1.pls", "[playlist]\nnumberofentries=3\nFile1=http://stations.kestrel.test/s1a\nTitle1=Main\n"
                    "File2=http://stations.kestrel.test/s1a\nFile3=http://stations.kestrel.test/s1b\n",
         "audio/x-scpls");
  StationResult station;
  station.source = StationSource::kTuneIn;
  station.url = "http://opml.radiotime.com/Tune.ashx?id=s1";
  const std::vector<StreamChoice> choices = ListStationStreams(station);
  ASSERT_EQ(choices.size(), 2u);  // the playlist itself and the repeated address are not choices
  EXPECT_EQ(choices[0].label, "Main");
  // Entry 3 has no title, so its label is "Stream" followed by its entry number.
  EXPECT_EQ(choices[1].label, "Stream 3");

  // A station that answers with an HLS playlist is that playlist.
  Answer("/Tune.ashx?id=s2", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg1.aac\n");
  station.url = "http://opml.radiotime.com/Tune.ashx?id=s2";
  const std::vector<StreamChoice> hls = ListStationStreams(station);
  ASSERT_EQ(hls.size(), 1u);
  // The choice is the Tune.ashx address itself, not any address inside the playlist.
  EXPECT_EQ(hls[0].url, station.url);
}

TEST_F(DirectoryFetchTest, PlaylistsAreFollowedAtMostThreeFetchesDeep) {
  // This is a chain of four playlists in mixed M3U and PLS formats, where each names the next.
  Answer("/hop1.m3u", "#EXTM3U\nhttp://stations.kestrel.test/hop2.pls\n");
  Answer("/hop2.pls", "[playlist]\nFile1=http://stations.kestrel.test/hop3.m3u\n");
  Answer("/hop3.m3u", "http://stations.kestrel.test/hop4.m3u\n");
  Answer("/hop4.m3u", "http://stations.kestrel.test/never.mp3\n");
  // Starting at hop1, three fetches (hop1, hop2, hop3) reach the hop4 address. It is returned
  // without being fetched, even though it is still a playlist.
  EXPECT_EQ(ResolvePlaylistUrl(StationUrl("/hop1.m3u")), StationUrl("/hop4.m3u"));
  EXPECT_TRUE(server().RequestsFor("/hop4.m3u").empty());
  // Starting at hop3, two fetches reach never.mp3, which is not a playlist address, so resolution
  // stops there.
  EXPECT_EQ(ResolvePlaylistUrl(StationUrl("/hop3.m3u")), StationUrl("/never.mp3"));

  // A playlist naming itself stops all the same.
  Answer("/self.m3u", "http://stations.kestrel.test/self.m3u\n");
  EXPECT_EQ(ResolvePlaylistUrl(StationUrl("/self.m3u")), StationUrl("/self.m3u"));
  // The limit counts fetches, not distinct addresses, so the self-naming playlist is requested
  // three times before the walk stops.
  EXPECT_EQ(server().RequestsFor("/self.m3u").size(), 3u);
}

TEST_F(DirectoryFetchTest, RadioBrowserPlaylistsResolveAndHlsStaysWhole) {
  StationResult station;
  station.url = StationUrl("/station.pls");
  Answer("/station.pls", "[playlist]\nFile1=http://stations.kestrel.test/live.mp3\n");
  // The PLS is fetched and its first File entry replaces the station's address.
  EXPECT_EQ(ResolveStationUrl(station), StationUrl("/live.mp3"));

  station.url = StationUrl("/live/master.m3u8");
  Answer("/live/master.m3u8",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.5\"\nhttp://stations.kestrel.test/live/64k.m3u8\n");
  // The .m3u8 master is kept as it is rather than followed to its 64k variant.
  EXPECT_EQ(ResolveStationUrl(station), station.url);

  // A playlist that cannot be read leaves the station's own address.
  station.url = StationUrl("/missing.m3u");
  // No answer is set up for missing.m3u, so the failed read falls back to the station's own
  // address.
  EXPECT_EQ(ResolveStationUrl(station), station.url);
  station.url = StationUrl("/direct.mp3");
  // An address that is not a playlist is returned as it is.
  EXPECT_EQ(ResolveStationUrl(station), station.url);
}

TEST_F(DirectoryFetchTest, EmptyGarbageAndStalledAnswersFindNothing) {
  Answer("/json/stations/search?limit=100&hidebroken=true&name=empty", "");
  EXPECT_TRUE(SearchRadioBrowser("empty", "").empty());
  // A 503 with an HTML body yields no stations rather than an error.
  server().Serve("/json/stations/search?limit=100&hidebroken=true&name=error",
                 HttpResponse(503, "<html><body><h1>503 Service Unavailable</h1></body></html>"));
  EXPECT_TRUE(SearchRadioBrowser("error", "").empty());
  // The explicit length of 10 keeps the leading NUL byte, which would otherwise end a C string,
  // and cuts the text to its first ten bytes.
  Answer("/Search.ashx?query=junk", std::string("\x00\xFF{[<outline", 10));
  EXPECT_TRUE(SearchTuneIn("junk").empty());

  server().Handle("/json/stations/search?limit=100&hidebroken=true&name=stall",
                  [](const FixtureRequest&, FixtureConnection& connection) {
                    // The head promises 100000 bytes, but only the start of one object follows
                    // before the connection pauses.
                    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n[{\"name\":\"x\"");
                    connection.Pause(10000);
                  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(SearchRadioBrowser("stall", "").empty());
  // The 1-second stall limit set by DirectoryTest must end the transfer well inside 8 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

}  // namespace
}  // namespace kestrel
