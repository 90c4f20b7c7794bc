#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database_records.h"

// OPML subscription lists: read from any podcast program's export (outlines nested in folders
// included), written in the exact form this program exports.
namespace kestrel::podcasts {

struct OpmlEntry {
  std::string title;  // may be empty: the feed's own title is fetched then
  std::string url;

  bool operator==(const OpmlEntry&) const = default;
};

// Files larger than this are not read at all.
inline constexpr std::uintmax_t kMaxOpmlBytes = 10 * 1024 * 1024;

// The feeds of an OPML document's text, in document order: every "<outline" start tag with an
// xmlUrl (or xmlurl) attribute, titled by its text (or title) attribute.
std::vector<OpmlEntry> ScanOpml(std::string_view text);

// Reads a file and scans it (decoded by its declared encoding). Nothing for a file that cannot be
// read, is empty or is larger than kMaxOpmlBytes.
std::vector<OpmlEntry> ReadOpmlFile(const std::filesystem::path& file);

// The exported document: a UTF-8 byte-order mark, then LF-ended lines, one outline per
// subscription with its name and feed address escaped for an attribute.
std::string OpmlDocument(const std::vector<PodcastSubscription>& subscriptions);

}  // namespace kestrel::podcasts
