/*
 * Sorts items by extension, using the use flags of the media extension table, and by address text,
 * for YouTube pages and video file URLs.
 */
#include "engine/media_item.h"

#include "player/media_extensions.h"

namespace kestrel {

bool IsVideoExtension(std::string_view extension) {
  return HasMediaUse(extension, kVideoEngineUse);
}

bool IsVideoOnlyExtension(std::string_view extension) {
  // Video extensions that the table also marks for audio without the video engine are left out.
  return IsVideoExtension(extension) && !HasMediaUse(extension, kAudioWithoutVideoEngineUse);
}

bool IsMidiExtension(std::string_view extension) { return HasMediaUse(extension, kMidiUse); }

bool IsYouTubeAddress(std::string_view url) {
  for (std::string_view marker : {"youtube.com/watch", "youtu.be/", "youtube.com/playlist"}) {
    if (url.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

bool IsVideoFileAddress(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view path = url.substr(scheme + 3);
  path = path.substr(0, path.find_first_of("?#"));
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return false;  // a host alone names no file
  return IsVideoExtension(ExtensionOf(path.substr(slash)));
}

}  // namespace kestrel
