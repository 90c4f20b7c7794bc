#pragma once

#include <string>
#include <string_view>

#include "net/http.h"
#include "podcasts/feed.h"

// The texts the podcast window shows about a feed: an episode's description as plain text, its
// one-line summary for the episode list, and the report shown when a feed cannot be read.
namespace kestrel::podcasts {

// An HTML description as plain text with CR LF line ends: line breaks and paragraph ends kept,
// other tags dropped, the common entities decoded, at most two line ends in a row.
std::string HtmlToText(std::string_view html);

// "Title (12 Mar 2024) - the start of the description...": the date part is the day, month and
// year of an RFC 822 date; the description is stripped of tags and cut to 150 characters.
std::string EpisodeLine(const Episode& episode);

// The diagnostic report of a failed feed fetch, CR LF line ends.
std::string FeedReportText(const std::string& url, const FetchReport& report);

}  // namespace kestrel::podcasts
