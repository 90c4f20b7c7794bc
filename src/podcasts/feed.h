#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/http.h"

// A podcast's RSS feed: fetched over HTTP, its channel title and its episodes read by plain
// substring scanning (a feed that is not well-formed XML still yields what can be found in it).
namespace kestrel::podcasts {

// One playable item of a feed, in feed order.
struct Episode {
  std::string title;
  std::string description;  // may hold HTML
  std::string url;          // the enclosure's address
  std::string pub_date;     // as written in the feed
  std::string chapters_url; // the podcast:chapters element's url, or empty

  bool operator==(const Episode&) const = default;
};

// What one feed holds. `has_channel_title` is false when the channel has no title before its
// first item (the title is then left as the caller had it).
struct FeedContent {
  bool has_channel_title = false;
  std::string channel_title;
  std::vector<Episode> episodes;  // only items with both a title and an enclosure address
  int item_tags = 0;              // every "<item" met, an unclosed last one included
};

// Reads a feed's text (already decoded, see DocumentText).
FeedContent ScanFeed(std::string_view text);

// The enclosure address of an item's text: the url attribute (double quotes, else single
// quotes) after "<enclosure", entity-decoded; empty when there is none.
std::string EnclosureUrl(std::string_view item);

// Fetches and reads the feed at `url`, with the credentials when either is non-empty. The
// episodes are emptied first; the channel title is set only when the feed has one. Success when
// at least one episode was kept. The report (when given) gets the transfer's figures and the
// counts of "<item" tags and kept episodes.
bool FetchFeed(const std::string& url, const std::string& user, const std::string& password,
               FetchReport* report, std::string& channel_title, std::vector<Episode>& episodes);

}  // namespace kestrel::podcasts
