/*
 * Pulls values out of stream header blocks and ICY metadata text, and splits a stream title into
 * artist and title. Field lookups try the single-quoted form name=' before the double-quoted form,
 * and pass what they find through CleanUtf8. SplitStreamTitle tries three layouts in turn, and
 * JoinedStreamTitle builds its result on that split.
 */
#include "tags/tag_stream_meta.h"

#include "base/text_scan.h"
#include "base/utf8.h"
#include "tags/tag_text.h"

namespace kestrel::stream_meta {
namespace {

// The text after `prefix` up to the next double quote (or the end); nothing when the prefix is
// absent.
bool QuotedAfter(std::string_view text, std::string_view prefix, std::string* value) {
  const std::size_t start = text.find(prefix);
  if (start == std::string_view::npos) return false;
  const std::string_view rest = text.substr(start + prefix.size());
  *value = std::string(rest.substr(0, rest.find('"')));
  return true;
}

}  // namespace

std::string HeaderValue(std::string_view block, std::string_view name) {
  return tag_text::CleanUtf8(kestrel::HeaderValue(block, name));
}

std::string FieldValue(std::string_view meta, std::string_view name) {
  if (name.empty()) return {};
  const std::string single = std::string(name) + "='";
  if (const std::size_t start = meta.find(single); start != std::string_view::npos) {
    std::string_view rest = meta.substr(start + single.size());
    // Searching for "';" rather than a lone apostrophe keeps apostrophes inside the value:
    // StreamTitle='Don't Stop'; gives "Don't Stop".
    const std::size_t end = rest.find("';");
    if (end != std::string_view::npos) {
      rest = rest.substr(0, end);
    } else if (!rest.empty() && rest.back() == '\'') {
      rest.remove_suffix(1);
    }
    return tag_text::CleanUtf8(rest);
  }
  std::string value;
  // The double-quoted form is looked for only when no name=' appears anywhere in the block.
  if (QuotedAfter(meta, std::string(name) + "=\"", &value)) return tag_text::CleanUtf8(value);
  return {};
}

ArtistAndTitle SplitStreamTitle(std::string_view s) {
  ArtistAndTitle parts;
  constexpr std::string_view kTextMarker = " - text=\"";
  // Everything before the marker is the artist and the title runs to the next quote: Artist -
  // text="Song" x="1" gives "Artist" and "Song".
  if (const std::size_t marker = s.find(kTextMarker); marker != std::string_view::npos) {
    parts.artist = std::string(s.substr(0, marker));
    const std::string_view rest = s.substr(marker + kTextMarker.size());
    parts.title = std::string(rest.substr(0, rest.find('"')));
    return parts;
  }
  QuotedAfter(s, "title=\"", &parts.title);
  QuotedAfter(s, "artist=\"", &parts.artist);
  // Only when neither quoted field gave anything does the plain dash split apply.
  if (parts.title.empty() && parts.artist.empty()) {
    const std::size_t dash = s.find(" - ");
    // "A - B" gives artist "A" and title "B". A title that begins with " - " gives an empty
    // artist, and JoinedStreamTitle then returns the title alone.
    if (s.size() > 2 && dash != std::string_view::npos) {
      parts.artist = std::string(s.substr(0, dash));
      parts.title = std::string(s.substr(dash + 3));
    } else {
      parts.title = std::string(s);
    }
  }
  return parts;
}

std::string JoinedStreamTitle(std::string_view stream_title) {
  const ArtistAndTitle parts = SplitStreamTitle(stream_title);
  if (!parts.artist.empty() && !parts.title.empty()) return parts.artist + " - " + parts.title;
  if (!parts.title.empty()) return parts.title;
  // Reached only when the title is empty too, which happens for an empty input.
  return std::string(stream_title);
}

}  // namespace kestrel::stream_meta
