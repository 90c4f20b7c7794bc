/*
 * Builds request targets for three station directories, fetches them and reads each answer into
 * StationResult lists. Radio-browser and iHeartRadio answers are scanned as JSON with the
 * answer_scan helpers, TuneIn's as XML outline tags; each reader drops entries lacking the fields
 * needed later. The search functions join a directory base with a target, fetch the text and hand
 * it to the reader, and SearchStations picks one by source. iHeartRadio results carry a station id
 * rather than an address, and may need a second kind of search when the first answer has no hits.
 */
#include "radio/station_directories.h"

#include <cstdio>

#include "net/http.h"
#include "radio/answer_scan.h"

namespace kestrel {
namespace {

// At most 100 stations per answer; the name and country filters are appended after this fixed
// part, each starting with "&".
constexpr std::string_view kRadioBrowserSearchPath = "/json/stations/search?limit=100&hidebroken=true";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Attribute values of TuneIn's XML, references decoded.
std::string XmlValue(std::string_view element, std::string_view name) {
  return DecodeXmlEntities(XmlAttribute(element, name));
}

// The start tag of the element beginning at `open`: up to the first ">" outside quoted values.
std::string_view StartTag(std::string_view text, std::size_t open) {
  // Only double quotes toggle the state, so in <outline text="a>b" type="audio"> the ">" inside
  // the value is skipped and the whole tag is returned. Without a closing ">" the result is empty,
  // which ends the TuneIn scan.
  bool in_quotes = false;
  for (std::size_t at = open; at < text.size(); ++at) {
    if (text[at] == '"') in_quotes = !in_quotes;
    if (!in_quotes && text[at] == '>') return text.substr(open, at + 1 - open);
  }
  return {};
}

// Where an iHeartRadio answer keeps its stations.
std::string_view IHeartStationArray(std::string_view answer) {
  // A "hits" key wins; otherwise the array at a "results" key after "stations" is used, or the one
  // at "stations" itself. Neither key gives an empty view and so no stations.
  const std::size_t hits = answer.find("\"hits\"");
  if (hits != std::string_view::npos) return ArrayFrom(answer, hits);
  const std::size_t stations = answer.find("\"stations\"");
  if (stations == std::string_view::npos) return {};
  const std::size_t results = answer.find("\"results\"", stations);
  return ArrayFrom(answer, results != std::string_view::npos ? results : stations);
}

}  // namespace

// Name Jazz FM, location France and bitrate 128 give "Jazz FM (France) [128k]"; a bitrate of 0 or
// less leaves the bracket out.
std::string StationDisplayText(const StationResult& result) {
  std::string text = result.name;
  if (!result.location.empty()) text += " (" + result.location + ")";
  if (result.bitrate > 0) text += " [" + std::to_string(result.bitrate) + "k]";
  return text;
}

std::string UrlEncodeQuery(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char character : text) {
    const auto c = static_cast<unsigned char>(character);
    if (IsUnreserved(c)) {
      encoded += character;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      // Three characters and the terminator fit exactly: "é" is the UTF-8 bytes C3 A9, so "café
      // bar" becomes "caf%C3%A9+bar".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return encoded;
}

std::string RadioBrowserSearchTarget(std::string_view query, std::string_view country) {
  std::string target(kRadioBrowserSearchPath);
  // Query "jazz" with country "Germany" adds "&name=jazz&country=Germany"; both empty leave the
  // fixed path alone.
  if (!query.empty()) target += "&name=" + UrlEncodeQuery(query);
  if (!country.empty()) {
    target += "&country=" + UrlEncodeQuery(country);
    // A search by country alone lists the most listened stations first.
    if (query.empty()) target += "&order=clickcount&reverse=true";
  }
  return target;
}

std::string TuneInSearchTarget(std::string_view query) {
  return "/Search.ashx?query=" + UrlEncodeQuery(query);
}

std::string IHeartFirstSearchTarget(std::string_view query) {
  // The first iHeartRadio search asks for US live stations only, at most 20.
  return "/api/v2/content/liveStations?countryCode=US&limit=20&q=" + UrlEncodeQuery(query);
}

std::string IHeartSecondSearchTarget(std::string_view query) {
  return "/api/v3/search/all?keywords=" + UrlEncodeQuery(query) + "&startIndex=0&maxRows=20";
}

std::string IHeartStationTarget(std::string_view station_id) {
  return "/api/v2/content/liveStations/" + std::string(station_id);
}

std::vector<StationResult> ReadRadioBrowserStations(std::string_view answer) {
  std::vector<StationResult> results;
  ObjectWalk walk(answer);
  std::string_view object;
  while (walk.Next(object)) {
    StationResult station;
    station.name = StringField(object, "name");
    // url_resolved is preferred and the plain url is the fallback; a station with no name or no
    // address is dropped.
    station.url = UnescapeJsonSlashes(StringField(object, "url_resolved"));
    if (station.url.empty()) station.url = UnescapeJsonSlashes(StringField(object, "url"));
    station.location = StringField(object, "country");
    station.bitrate = NumberField(object, "bitrate");
    station.source = StationSource::kRadioBrowser;
    if (!station.name.empty() && !station.url.empty()) results.push_back(std::move(station));
  }
  return results;
}

std::vector<std::string> ReadRadioBrowserCountries(std::string_view answer) {
  std::vector<std::string> countries;
  ObjectWalk walk(answer);
  std::string_view object;
  while (walk.Next(object)) {
    const std::string_view name = StringField(object, "name");
    if (!name.empty()) countries.emplace_back(name);
  }
  return countries;
}

std::vector<StationResult> ReadTuneInStations(std::string_view answer) {
  std::vector<StationResult> results;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = answer.find("<outline", at);
    if (open == std::string_view::npos) break;
    // Only the element's own start tag is read: a container outline holds its stations as
    // children, which the next turns find.
    const std::string_view element = StartTag(answer, open);
    if (element.empty()) break;
    at = open + element.size();
    // Outlines of any other type give no station.
    if (element.find("type=\"audio\"") == std::string_view::npos) continue;
    StationResult station;
    station.name = XmlValue(element, "text");
    station.url = XmlValue(element, "URL");
    station.location = XmlValue(element, "subtext");
    // The bitrate is read from the raw attribute, without decoding references, as its leading
    // digits.
    station.bitrate = LeadingInteger(XmlAttribute(element, "bitrate"));
    station.source = StationSource::kTuneIn;
    if (!station.name.empty() && !station.url.empty()) results.push_back(std::move(station));
  }
  return results;
}

bool IHeartAnswerHasHits(std::string_view answer) {
  return answer.find("\"hits\"") != std::string_view::npos;
}

std::vector<StationResult> ReadIHeartStations(std::string_view answer) {
  std::vector<StationResult> results;
  const std::string_view array = IHeartStationArray(answer);
  // The array's own bracket is skipped, so each station is one object of the walk.
  ObjectWalk walk(array.empty() ? array : array.substr(1));
  std::string_view object;
  while (walk.Next(object)) {
    StationResult station;
    station.source = StationSource::kIHeart;
    station.name = StringField(object, "name");
    if (station.name.empty()) station.name = StringField(object, "description");
    station.id = ValueField(object, "id");
    const std::string_view city = StringField(object, "city");
    const std::string_view state = StringField(object, "state");
    station.location = city;
    // City Austin with state TX gives "Austin, TX"; a state alone gives "TX" without a comma.
    if (!state.empty()) station.location += (city.empty() ? "" : ", ") + std::string(state);
    const std::string_view call_letters = StringField(object, "callLetters");
    // Call letters already inside the name are not repeated: WXKS with name Kiss 108 gives "WXKS -
    // Kiss 108", but "WXKS Boston" stays as is.
    if (!call_letters.empty() && station.name.find(call_letters) == std::string::npos) {
      station.name = std::string(call_letters) + " - " + station.name;
    }
    // An id is required instead of an address, because ListStationStreams looks the streams up by
    // it.
    if (!station.name.empty() && !station.id.empty()) results.push_back(std::move(station));
  }
  return results;
}

std::vector<StationResult> SearchRadioBrowser(std::string_view query, std::string_view country) {
  return ReadRadioBrowserStations(
      FetchText(std::string(kRadioBrowserBase) + RadioBrowserSearchTarget(query, country)));
}

std::vector<StationResult> SearchTuneIn(std::string_view query) {
  return ReadTuneInStations(FetchText(std::string(kTuneInBase) + TuneInSearchTarget(query)));
}

std::vector<StationResult> SearchIHeart(std::string_view query) {
  std::string answer =
      FetchText(std::string(kIHeartBase) + IHeartFirstSearchTarget(query), kIHeartAcceptHeader);
  // An empty answer or one without "hits" leads to the second search, and whatever it returns is
  // read.
  if (answer.empty() || !IHeartAnswerHasHits(answer)) {
    answer = FetchText(std::string(kIHeartBase) + IHeartSecondSearchTarget(query), kIHeartAcceptHeader);
  }
  return ReadIHeartStations(answer);
}

std::vector<StationResult> SearchStations(StationSource source, std::string_view query,
                                          std::string_view country) {
  switch (source) {
    case StationSource::kRadioBrowser:
      return SearchRadioBrowser(query, country);
    case StationSource::kTuneIn:
      return SearchTuneIn(query);
    case StationSource::kIHeart:
      return SearchIHeart(query);
  }
  // Reached only for a value outside the three enumerators, such as an out-of-range int cast to
  // StationSource.
  return {};
}

std::vector<std::string> FetchRadioBrowserCountries() {
  return ReadRadioBrowserCountries(FetchText(std::string(kRadioBrowserBase) + kRadioBrowserCountriesTarget));
}

}  // namespace kestrel
