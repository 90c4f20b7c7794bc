#pragma once

#include <string>
#include <string_view>
#include <vector>

// The three public station directories: radio-browser, TuneIn and iHeartRadio. A search sends
// one request to the directory's fixed host and reads the answer into results; the readers of
// the answers are separate from the fetching, so tests and fuzzers feed them any text.
// Fetching functions are synchronous and may run on any thread; they touch no shared state.
namespace kestrel {

enum class StationSource : int { kRadioBrowser = 0, kTuneIn = 1, kIHeart = 2 };

struct StationResult {
  std::string name;
  std::string url;       // stream or directory address (empty for iHeartRadio)
  std::string id;        // the directory's station id (iHeartRadio only)
  std::string location;  // country, TuneIn subtitle, or "city, state"
  int bitrate = 0;       // kilobits per second, 0 when unknown
  StationSource source = StationSource::kRadioBrowser;
};

// Where each directory answers. The addresses are the services' own; tests route these hosts to
// fixture servers (KESTREL_CONNECT_TO) rather than changing them.
inline constexpr const char* kRadioBrowserBase = "https://de1.api.radio-browser.info";
inline constexpr const char* kTuneInBase = "http://opml.radiotime.com";
inline constexpr const char* kIHeartBase = "https://api.iheart.com";
inline constexpr const char* kIHeartAcceptHeader = "Accept: application/json\r\n";

// The provider names of the search page, in StationSource order (brand names, not translated).
inline constexpr const char* kStationSourceNames[] = {"RadioBrowser", "TuneIn", "iHeartRadio"};

// The line the results list shows: "name (location) [128k]", each part only when known.
std::string StationDisplayText(const StationResult& result);

// The text for a query string: letters, digits and "-._~" as they are, a space as "+", every
// other byte of the UTF-8 text as "%XX".
std::string UrlEncodeQuery(std::string_view text);

// The request targets (path and query) of each directory.
std::string RadioBrowserSearchTarget(std::string_view query, std::string_view country);
inline constexpr const char* kRadioBrowserCountriesTarget =
    "/json/countries?hidebroken=true&order=stationcount&reverse=true";
std::string TuneInSearchTarget(std::string_view query);
std::string IHeartFirstSearchTarget(std::string_view query);
std::string IHeartSecondSearchTarget(std::string_view query);
std::string IHeartStationTarget(std::string_view station_id);

// Readers of the answers.
std::vector<StationResult> ReadRadioBrowserStations(std::string_view answer);
std::vector<std::string> ReadRadioBrowserCountries(std::string_view answer);
std::vector<StationResult> ReadTuneInStations(std::string_view answer);
// Whether an iHeartRadio answer holds search hits (else the second kind of search is tried).
bool IHeartAnswerHasHits(std::string_view answer);
std::vector<StationResult> ReadIHeartStations(std::string_view answer);

// The searches: fetch and read. Empty on any failure.
std::vector<StationResult> SearchRadioBrowser(std::string_view query, std::string_view country);
std::vector<StationResult> SearchTuneIn(std::string_view query);
std::vector<StationResult> SearchIHeart(std::string_view query);
// The search of one directory; `country` counts for radio-browser only.
std::vector<StationResult> SearchStations(StationSource source, std::string_view query,
                                          std::string_view country);
// The radio-browser country names, most stations first; empty on failure.
std::vector<std::string> FetchRadioBrowserCountries();

}  // namespace kestrel
