#pragma once

#include <string>
#include <string_view>

// The names YouTube work is built from: the hosts, video and playlist ids, the addresses made of
// them, the links a user pastes, and the file names downloads get.
namespace kestrel::youtube {

inline constexpr const char* kWebHost = "www.youtube.com";
inline constexpr const char* kWebDomain = "youtube.com";  // also m., music. and no www.
inline constexpr const char* kShortLinkDomain = "youtu.be";
inline constexpr const char* kDataApiHost = "www.googleapis.com";

// A video or playlist id as YouTube makes them: 1 to 64 of A-Z, a-z, 0-9, "_" and "-". Only such
// an id ever reaches a file name or yt-dlp, so "../x" cannot name a file outside the cache.
bool IsValidVideoId(std::string_view id);

// `text` without double quotes and without any of % & < > ^ |: what a search text keeps before
// it is handed to yt-dlp.
std::string SanitizeArgument(std::string_view text);

// https://www.youtube.com/watch?v=<id>
std::string WatchUrl(std::string_view id);
// https://www.youtube.com/playlist?list=<id>
std::string PlaylistUrl(std::string_view id);

// Whether the text names a YouTube address (the web domain or the short-link domain).
bool MentionsYouTube(std::string_view text);

enum class LinkKind { None, Video, Playlist, Channel };
struct YouTubeLink {
  LinkKind kind = LinkKind::None;
  std::string id;
};
// What a pasted link points at: a "list=" playlist first (a watch link inside a playlist opens
// the playlist), then a channel ("/channel/", "/@"), a "v=" video, a short link, a video under a
// path of its own ("/shorts/", "/live/", "/embed/"). A video or playlist id that is not a valid
// id counts as nothing recognised.
YouTubeLink ParseYouTubeLink(std::string_view text);

// A file name from a video's title: " * / : < > ? \ | and double quotes become blanks, control
// characters go, blanks at both ends go, at most 150 characters (never cutting a character in
// two), "video" when nothing is left. A leading "." becomes "_" (no hidden file, no "..").
std::string SafeFileName(std::string_view title);

// `text` for yt-dlp's output template, where "%" starts a field: every "%" doubled.
std::string EscapeOutputTemplate(std::string_view text);

}  // namespace kestrel::youtube
