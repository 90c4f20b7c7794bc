#pragma once

#include <string>
#include <string_view>

// The file name and the extension of a playlist item, a path of this system or one written on
// Windows (playlists and hand-overs carry both).
namespace kestrel {

// The file name: what follows the last "/" or "\", or the whole item when it has neither.
std::string_view FileNameOf(std::string_view item);
// The extension in lower case with its dot (".mkv"), taken from the file name so that a dot in a
// folder name is never mistaken for one; empty when the name has no dot.
std::string ExtensionOf(std::string_view item);

}  // namespace kestrel
