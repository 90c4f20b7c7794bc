#pragma once

#include <string>
#include <string_view>
#include <vector>

// Readers of what the outside world answers: yt-dlp's JSON lines, the YouTube Data API's search
// answer and GitHub's latest-release answer. Each takes any text and keeps only what is whole
// and valid (results with a valid id and a title).
namespace kestrel::youtube {

struct SearchResult {
  std::string id;
  std::string title;
  std::string channel;
  std::string duration;  // as yt-dlp writes it ("3:32"); empty when unknown
};

// The row of a result in the window: "title - channel [duration]", each part only when known.
std::string ResultRowText(const SearchResult& result);

// yt-dlp's --dump-json output: one JSON object per line (lines that are not objects, such as
// warnings, are skipped). Fields, first non-empty text wins: id from "id", "video_id",
// "display_id"; title from "title", "fulltitle"; channel from "channel", "uploader",
// "uploader_id", "channel_id"; duration from "duration_string" ("duration" is a number of
// seconds, which gives nothing).
std::vector<SearchResult> ReadYtdlpLines(std::string_view output);

// The Data API's search answer: each item's own "id"."videoId" and "snippet"."title" and
// "channelTitle" (HTML character references in them decoded), and "nextPageToken".
struct ApiPage {
  std::vector<SearchResult> results;
  std::string next_page_token;
};
ApiPage ReadApiAnswer(std::string_view answer);

// "tag_name" of GitHub's release answer, compact or pretty-printed; empty when absent, and
// refused (empty) when it is longer than 63 characters or holds anything but letters, digits and
// ". _ - +".
std::string ReadReleaseTag(std::string_view answer);

}  // namespace kestrel::youtube
