/*
 * Turns feed text into what the podcast window shows. HtmlToText turns breaks and paragraph and
 * div ends into line feeds before dropping the other tags, decodes entities, then writes CR LF
 * line ends. EpisodeLine builds a list entry from the title, the date and a tag-free description.
 * FeedReportText lays out a FetchReport. Characters are counted as UTF-8 code points, so no cut
 * splits one.
 */
#include "podcasts/episode_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrel::podcasts {
namespace {

constexpr std::size_t kLineDescriptionLimit = 150;

// Matches are replaced left to right without overlap, and replaced text is never searched again;
// the text is rebuilt only when there is a match.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  while (at != std::string::npos) {
    out.append(text, done, at - done);
    out.append(to);
    done = at + from.size();
    at = text.find(from, done);
  }
  out.append(text, done, std::string::npos);
  text = std::move(out);
}

// Drops every tag, from "<" to the next ">"; a "<" with no ">" after it and what follows stay.
std::string WithoutTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t open = text.find('<', from);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('>', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(from, open - from));
    from = close + 1;
  }
  out.append(text.substr(std::min(from, text.size())));
  return out;
}

// Each "<br...>" becomes a line feed.
std::string BreaksAsLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (true) {
    // "<br>", "<br/>" and "<br />" all match: "a<br />b" becomes "a\nb".
    const std::size_t open = text.find("<br", from);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('>', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(from, open - from));
    out += '\n';
    from = close + 1;
  }
  out.append(text.substr(from));
  return out;
}

// The number of characters (code points) of UTF-8 text, and its first `count` characters.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // Each byte counts except continuation bytes (10xxxxxx): "é" is two bytes and one character.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    // Stops on the lead byte of character count+1, so `at` is the byte length of the first `count`
    // characters: "héllo" with 2 gives "hé". Shorter text comes back whole.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return text.substr(0, at);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLineEntities = {{
    {"&nbsp;", " "}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}}};

std::string Number(std::uint64_t value) { return std::to_string(value); }

}  // namespace

std::string HtmlToText(std::string_view html) {
  // Breaks and paragraph and div ends become line feeds before WithoutTags runs, or they would be
  // dropped with the other tags.
  std::string text = BreaksAsLineFeeds(html);
  ReplaceAll(text, "</p>", "\n\n");
  ReplaceAll(text, "</div>", "\n");
  text = WithoutTags(text);
  for (const auto& [entity, replacement] : kLineEntities) ReplaceAll(text, entity, replacement);
  ReplaceAll(text, "&#39;", "'");

  std::string out;
  out.reserve(text.size() + text.size() / 16);
  int line_feeds_in_a_row = 0;
  for (const char c : text) {
    if (c == '\n') {
      // Only the first two line feeds of a run are kept: "a</p></p>b" gives four and comes out as
      // "a\r\n\r\nb". Any other character, a carriage return too, ends the run.
      if (++line_feeds_in_a_row > 2) continue;
      if (out.empty() || out.back() != '\r') out += '\r';
    } else {
      line_feeds_in_a_row = 0;
    }
    out += c;
  }
  return out;
}

std::string EpisodeLine(const Episode& episode) {
  std::string line = episode.title;
  const std::string& date = episode.pub_date;
  const std::size_t comma = date.find(',');
  // Requires at least 12 bytes after the comma: in "Tue, 12 Mar 2024 10:00:00 GMT" the comma is at
  // 3, the blank after it is skipped and "12 Mar 2024" is shown.
  if (comma != std::string::npos && date.size() > comma + 12) {
    // The 11 characters that start two characters after the comma ("12 Mar 2024").
    const std::string_view after_comma = std::string_view(date).substr(comma + 1);
    const std::string_view from = after_comma.substr(FirstCharacters(after_comma, 1).size());
    line += " (";
    line += FirstCharacters(from, 11);
    line += ')';
  }
  if (!episode.description.empty()) {
    std::string summary = WithoutTags(episode.description);
    for (const auto& [entity, replacement] : kLineEntities) ReplaceAll(summary, entity, replacement);
    // Leading blanks go; an all-blank summary becomes empty and gets no " - ".
    summary.erase(0, summary.find_first_not_of(" \n\r\t"));
    if (CharacterCount(summary) > kLineDescriptionLimit) {
      // 147 characters and "..." make 150.
      summary = std::string(FirstCharacters(summary, kLineDescriptionLimit - 3)) + "...";
    }
    if (!summary.empty()) {
      line += " - ";
      line += summary;
    }
  }
  return line;
}

std::string FeedReportText(const std::string& url, const FetchReport& report) {
  std::string text = "Feed URL:\r\n" + url + "\r\n\r\n";
  // A status of 0 means no HTTP answer arrived.
  text += "HTTP status: " + (report.status != 0 ? Number(report.status) : "(not reached)") + "\r\n";
  if (report.error_code != 0) {
    text += "Network error: " + Number(report.error_code);
    if (!report.error_text.empty()) text += " - " + report.error_text;
    text += "\r\n";
  } else if (!report.error_text.empty()) {
    text += "Error: " + report.error_text + "\r\n";
  }
  text += "Bytes received: " + Number(report.bytes_received) + "\r\n";
  text += "<item> tags in XML: " + std::to_string(report.item_tags) + "\r\n";
  text += "Episodes extracted (had audio URL + title): " + std::to_string(report.episodes_extracted) +
          "\r\n";
  if (!report.preview.empty()) text += "\r\nResponse preview (first 400 chars):\r\n" + report.preview;
  return text;
}

}  // namespace kestrel::podcasts
