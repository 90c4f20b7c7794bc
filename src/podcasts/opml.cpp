/*
 * Reads and writes subscription lists as OPML. ScanOpml takes a feed address and a title from each
 * outline start tag. ReadOpmlFile feeds it a whole file of at most kMaxOpmlBytes. OpmlDocument
 * writes one self-closed outline per subscription, in the given order, escaping each attribute.
 */
#include "podcasts/opml.h"

#include <fstream>
#include <sstream>

#include "podcasts/xml_text.h"

namespace kestrel::podcasts {
namespace {

// Every attribute written is in double quotes, so an apostrophe is escaped only when asked: the
// name's are, the feed address's are not.
std::string Escaped(std::string_view text, bool escape_apostrophe) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'':
        out += escape_apostrophe ? "&apos;" : "'";
        break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace

std::vector<OpmlEntry> ScanOpml(std::string_view text) {
  std::vector<OpmlEntry> entries;
  std::size_t from = 0;
  while (true) {
    const std::size_t start = text.find("<outline", from);
    if (start == std::string_view::npos) break;
    const std::size_t end = text.find('>', start);
    if (end == std::string_view::npos) break;
    // Only the start tag: outlines nested in this one are met in turn.
    const std::string_view tag = text.substr(start, end - start);
    from = end;
    OpmlEntry entry;
    entry.url = AttributeValue(tag, "xmlUrl");
    // Both spellings of the attribute are tried; an outline with neither is skipped.
    if (entry.url.empty()) entry.url = AttributeValue(tag, "xmlurl");
    if (entry.url.empty()) continue;
    entry.title = AttributeValue(tag, "text");
    if (entry.title.empty()) entry.title = AttributeValue(tag, "title");
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<OpmlEntry> ReadOpmlFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // The size is checked before reading: a missing, empty or oversized file gives an empty list
  // without being opened.
  if (error || size == 0 || size > kMaxOpmlBytes) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A read that failed before the end of the file gives an empty list, not a partial one.
  if (!in && !in.eof()) return {};
  return ScanOpml(DocumentText(bytes.str()));
}

std::string OpmlDocument(const std::vector<PodcastSubscription>& subscriptions) {
  // The UTF-8 byte order mark opens the document.
  std::string document = "\xEF\xBB\xBF";
  document +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<opml version=\"2.0\">\n"
      "  <head>\n"
      "    <title>Kestrel Podcast Subscriptions</title>\n"
      "  </head>\n"
      "  <body>\n";
  for (const PodcastSubscription& subscription : subscriptions) {
    document += "    <outline type=\"rss\" text=\"" + Escaped(subscription.name, true) + "\" xmlUrl=\"" +
                Escaped(subscription.feed_url, false) + "\"/>\n";
  }
  document +=
      "  </body>\n"
      "</opml>\n";
  return document;
}

}  // namespace kestrel::podcasts
