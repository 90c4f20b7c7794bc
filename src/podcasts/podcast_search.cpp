/*
 * Builds the search request for a typed term, runs it as a blocking GET without credentials, and
 * turns the JSON answer into results, keeping only entries that have both a name and a feed
 * address; SearchResultLine then formats one result for the list.
 */
#include "podcasts/podcast_search.h"

#include "net/http.h"
#include "podcasts/json_objects.h"

namespace kestrel::podcasts {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

// Each byte is handled on its own, so a multi-byte UTF-8 character becomes one %XX per byte: "a
// b&é" gives "a+b%26%C3%A9". The reserve covers the worst case, where every byte grows to three
// characters.
std::string EncodeSearchTerm(std::string_view term) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(term.size() * 3);
  for (const char c : term) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded += c;
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string PodcastSearchUrl(std::string_view term) {
  return std::string("https://") + kPodcastSearchHost + "/search?term=" + EncodeSearchTerm(term) +
         "&media=podcast&limit=25";
}

std::vector<PodcastSearchResult> ScanSearchAnswer(std::string_view answer) {
  std::vector<PodcastSearchResult> results;
  ForEachObjectInArray(answer, "results", [&](std::string_view object) {
    PodcastSearchResult result;
    result.name = ObjectValue(object, "collectionName");
    result.feed_url = ObjectValue(object, "feedUrl");
    result.artist = ObjectValue(object, "artistName");
    if (!result.name.empty() && !result.feed_url.empty()) results.push_back(std::move(result));
  });
  return results;
}

std::vector<PodcastSearchResult> SearchPodcasts(std::string_view term) {
  // An empty term sends no request at all.
  if (term.empty()) return {};
  return ScanSearchAnswer(HttpGet(PodcastSearchUrl(term), "", "", nullptr));
}

std::string SearchResultLine(const PodcastSearchResult& result) {
  // Name "Show" and artist "Host" give "Show - Host"; with no artist the line is just "Show".
  return result.artist.empty() ? result.name : result.name + " - " + result.artist;
}

}  // namespace kestrel::podcasts
