#pragma once

#include <string>
#include <string_view>
#include <vector>

// The iTunes podcast search: the request and the reading of its JSON answer.
namespace kestrel::podcasts {

// The search service (reached over https; tests route the name to a fixture server).
inline constexpr const char* kPodcastSearchHost = "itunes.apple.com";
// The search box holds at most this many characters.
inline constexpr std::size_t kMaxSearchTermLength = 255;

struct PodcastSearchResult {
  std::string name;      // collectionName
  std::string feed_url;  // feedUrl
  std::string artist;    // artistName

  bool operator==(const PodcastSearchResult&) const = default;
};

// The term as the query wants it: UTF-8 bytes, ASCII letters, digits and "-._~" kept, a space
// as "+", every other byte as "%XX" (upper-case hexadecimal).
std::string EncodeSearchTerm(std::string_view term);

// "https://itunes.apple.com/search?term=<encoded>&media=podcast&limit=25".
std::string PodcastSearchUrl(std::string_view term);

// The results of an answer, in order: each object of its "results" array with a non-empty
// collectionName and feedUrl, every value read from inside that same object (an entry without a
// feed address is dropped, never given a neighbour's).
std::vector<PodcastSearchResult> ScanSearchAnswer(std::string_view answer);

// Runs a search (blocking: call it off the user-interface thread). Empty on any failure.
std::vector<PodcastSearchResult> SearchPodcasts(std::string_view term);

// The results list's line: the name, then " - " and the artist when there is one.
std::string SearchResultLine(const PodcastSearchResult& result);

}  // namespace kestrel::podcasts
