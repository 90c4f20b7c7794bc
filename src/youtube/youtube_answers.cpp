/*
 * Turns text from the outside world into values the program can use: yt-dlp's JSON lines and the
 * Data API's search answer into lists of SearchResult, and GitHub's release answer into a tag.
 * Each reader pulls fields out with the StringMember, MemberValue and ArrayElements scanners and
 * drops any entry without a valid id and a title, so callers never need to check these again. No
 * state is kept between calls.
 */
#include "youtube/youtube_answers.h"

#include <initializer_list>

#include "youtube/json_scan.h"
#include "youtube/youtube_names.h"

namespace kestrel::youtube {
namespace {

// Tries the keys in the given order and returns the first value that is not empty, or an empty
// string when none is. A key that is present but holds "" counts as absent, so a later key can
// still supply the value.
std::string FirstText(std::string_view object, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    std::string value = StringMember(object, key);
    if (!value.empty()) return value;
  }
  return {};
}

// The API writes titles as HTML text: "Don&#39;t" and "Rock &amp; Roll".
std::string DecodeHtmlReferences(std::string_view text) {
  // Only these six references are decoded; any other "&...;" sequence, numeric or named, is copied
  // unchanged.
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [reference, character] : kNamed) {
        if (text.substr(i, reference.size()) == reference) {
          out += character;
          // One less than the reference's length, because the loop's ++i moves past the last
          // character. The decoded text is never scanned again, so "&amp;lt;" becomes "&lt;" and
          // not "<".
          i += reference.size() - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[i]);
  }
  return out;
}

}  // namespace

// Example: title "Song", no channel, duration "3:32" gives "Song [3:32]".
std::string ResultRowText(const SearchResult& result) {
  std::string row = result.title;
  if (!result.channel.empty()) row += " - " + result.channel;
  if (!result.duration.empty()) row += " [" + result.duration + "]";
  return row;
}

std::vector<SearchResult> ReadYtdlpLines(std::string_view output) {
  std::vector<SearchResult> results;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    // The last line may have no newline; it is then taken whole and the loop ends.
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only lines starting with "{" are read, so warnings and lines with leading blanks are
    // skipped.
    if (line.empty() || line.front() != '{') continue;
    SearchResult result;
    result.id = FirstText(line, {"id", "video_id", "display_id"});
    result.title = FirstText(line, {"title", "fulltitle"});
    if (!IsValidVideoId(result.id) || result.title.empty()) continue;
    result.channel = FirstText(line, {"channel", "uploader", "uploader_id", "channel_id"});
    result.duration = FirstText(line, {"duration_string", "duration"});
    results.push_back(std::move(result));
  }
  return results;
}

ApiPage ReadApiAnswer(std::string_view answer) {
  ApiPage page;
  page.next_page_token = StringMember(answer, "nextPageToken");
  for (std::string_view item : ArrayElements(MemberValue(answer, "items"))) {
    SearchResult result;
    // In this answer "id" is itself an object. Items with no valid videoId in it are dropped
    // below, and duration stays empty because this answer has none.
    result.id = StringMember(MemberValue(item, "id"), "videoId");
    const std::string_view snippet = MemberValue(item, "snippet");
    result.title = DecodeHtmlReferences(StringMember(snippet, "title"));
    result.channel = DecodeHtmlReferences(StringMember(snippet, "channelTitle"));
    if (IsValidVideoId(result.id) && !result.title.empty()) page.results.push_back(std::move(result));
  }
  return page;
}

std::string ReadReleaseTag(std::string_view answer) {
  std::string tag = StringMember(answer, "tag_name");
  // An empty or absent tag passes the checks and comes back empty.
  if (tag.size() > 63) return {};
  for (char c : tag) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-' || c == '+';
    if (!allowed) return {};
  }
  return tag;
}

}  // namespace kestrel::youtube
