#include "engine/media_item.h"

#include "base/utf8.h"
#include "playlist/media_extensions.h"

namespace kestrel {


std::string_view FileNameOf(std::string_view item) {
  const std::size_t separator = item.find_last_of("/\\");
  return separator == std::string_view::npos ? item : item.substr(separator + 1);
}

std::string ExtensionOf(std::string_view item) {
  const std::string_view name = FileNameOf(item);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : AsciiLower(name.substr(dot));
}

bool IsVideoExtension(std::string_view extension) {
  return HasMediaUse(extension, kVideoEngineUse);
}

bool IsVideoOnlyExtension(std::string_view extension) {
  return IsVideoExtension(extension) && !HasMediaUse(extension, kAudioWithoutVideoEngineUse);
}

bool IsMidiExtension(std::string_view extension) { return HasMediaUse(extension, kMidiUse); }

bool IsYouTubeAddress(std::string_view url) {
  for (std::string_view marker : {"youtube.com/watch", "youtu.be/", "youtube.com/playlist"}) {
    if (url.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace kestrel
