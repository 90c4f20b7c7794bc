#include "engine/media_item.h"

#include "player/media_extensions.h"

namespace kestrel {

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
