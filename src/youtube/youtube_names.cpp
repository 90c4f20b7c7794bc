/*
 * Builds and checks the names that YouTube work relies on. It validates ids, strips characters
 * from arguments, builds watch and playlist addresses, finds what a pasted link points at, and
 * makes file names and yt-dlp templates from titles. Every function is pure and works on bytes.
 * Validation happens here, so later code only ever sees ids made of the allowed characters.
 */
#include "youtube/youtube_names.h"

#include "base/text_scan.h"
#include "base/utf8.h"

namespace kestrel::youtube {
namespace {

bool IsIdCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The text after `marker` up to the first of `stops` (or the end).
std::string After(std::string_view text, std::size_t marker_end, std::string_view stops) {
  const std::string_view rest = text.substr(marker_end);
  return std::string(rest.substr(0, rest.find_first_of(stops)));
}

}  // namespace

bool IsValidVideoId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    if (!IsIdCharacter(c)) return false;
  }
  return true;
}

std::string SanitizeArgument(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Each byte that is one of the seven characters in this set is dropped; every other byte is
    // kept as it is.
    if (std::string_view("\"%&<>^|").find(c) == std::string_view::npos) out.push_back(c);
  }
  return out;
}

std::string WatchUrl(std::string_view id) { return std::string("https://") + kWebHost + "/watch?v=" + std::string(id); }

std::string PlaylistUrl(std::string_view id) {
  return std::string("https://") + kWebHost + "/playlist?list=" + std::string(id);
}

bool MentionsYouTube(std::string_view text) {
  // Lowercased first, so "YouTu.be" and "YOUTUBE.COM" also match. This is a plain substring test.
  const std::string lower = AsciiLower(text);
  return lower.find(kWebDomain) != std::string::npos || lower.find(kShortLinkDomain) != std::string::npos;
}

YouTubeLink ParseYouTubeLink(std::string_view text) {
  YouTubeLink link;
  // The order of these tests decides the kind. For example, "watch?v=abc&list=PL1" is found by
  // "list=" first and gives Playlist "PL1".
  if (std::size_t at = text.find("list="); at != std::string_view::npos) {
    link = {LinkKind::Playlist, After(text, at + 5, "&# ")};
  } else if (std::size_t channel = text.find("/channel/"); channel != std::string_view::npos) {
    link = {LinkKind::Channel, After(text, channel + 9, "/?# ")};
  } else if (std::size_t handle = text.find("/@"); handle != std::string_view::npos) {
    link = {LinkKind::Channel, After(text, handle + 2, "/?# ")};
  } else if (std::size_t video = text.find("v="); video != std::string_view::npos) {
    // Example: "watch?v=dQw&t=10" stops at "&" and gives Video "dQw".
    link = {LinkKind::Video, After(text, video + 2, "&# ")};
  } else if (std::size_t short_link = AsciiLower(text).find(std::string(kShortLinkDomain) + "/");
             short_link != std::string::npos) {
    link = {LinkKind::Video, After(text, short_link + 9, "?# ")};
  } else {
    // The pages that show one video under a path of its own: a short, a live stream, a player
    // embedded in another site.
    for (const std::string_view path : {"/shorts/", "/live/", "/embed/"}) {
      if (const std::size_t at = text.find(path); at != std::string_view::npos) {
        link = {LinkKind::Video, After(text, at + path.size(), "/?&# ")};
        break;
      }
    }
  }
  if (link.id.empty()) return {};
  // Channel ids and handles are not checked against the id rules; they only have to be non-empty.
  if ((link.kind == LinkKind::Video || link.kind == LinkKind::Playlist) && !IsValidVideoId(link.id)) return {};
  return link;
}

std::string SafeFileName(std::string_view title) {
  std::string name;
  for (char c : title) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) continue;
    name.push_back(std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos ? c : ' ');
  }
  name = std::string(Trim(name, " \t"));
  if (name.size() > 150) {
    std::size_t cut = 150;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    name.resize(cut);
    name = std::string(Trim(name, " \t"));
  }
  // The check runs after trimming, so " .x" also becomes "_x".
  if (!name.empty() && name.front() == '.') name.front() = '_';
  return name.empty() ? "video" : name;
}

std::string EscapeOutputTemplate(std::string_view text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    // Example: "100% done" becomes "100%% done", which yt-dlp writes back as a single "%".
    if (c == '%') out.push_back('%');
  }
  return out;
}

}  // namespace kestrel::youtube
