#pragma once

#include <optional>
#include <string>
#include <string_view>

// Playlist items (local paths and addresses) as lines of the text files the player writes and
// reads back line by line: the settings file and M3U playlists. A file name on this system may
// hold any byte but "/" and NUL, a line break included; such a name is written as a file URL.
namespace kestrel {

// True when the UTF-8 text holds a control character: C0 (a line break, say) other than the
// tab, DEL, or C1 (U+0080 to U+009F).
bool HoldsControlCharacter(std::string_view text);

// The item as one line: as it stands when it holds no control character and no blank at either
// end (both would not read back); otherwise, for an absolute local path, its file URL
// ("/music/two\nlines.mp3" is "file:///music/two%0Alines.mp3"); nullopt for anything else.
std::optional<std::string> ItemAsLine(std::string_view item);

// The local path a file URL names ("file:///path" or "file://localhost/path", any case of the
// scheme and host), percent escapes decoded; nullopt for anything else, and for a URL whose
// path would hold a NUL or not be UTF-8.
std::optional<std::string> PathOfFileUrl(std::string_view text);

// A line read back: a file URL stands for its path, anything else for itself.
std::string ItemFromLine(std::string_view line);

}  // namespace kestrel
