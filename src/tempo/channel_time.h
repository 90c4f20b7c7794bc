#pragma once

#include <cstdint>

#include "audio/audio.h"

namespace kestrel {

// A channel length or position in bytes as seconds; 0 when the layer does not know it (-1).
inline double ChannelBytesAsSeconds(audio::Handle channel, std::int64_t bytes) {
  if (bytes < 0) return 0;
  return audio::BytesToSeconds(channel, bytes);
}

}  // namespace kestrel
