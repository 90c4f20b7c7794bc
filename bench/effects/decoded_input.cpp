#include "effects/decoded_input.h"

#include <cstdint>

#include "audio/audio.h"

namespace kestrel::bench {

std::vector<float> DecodeAll(const std::filesystem::path& file) {
  std::vector<float> samples;
  const audio::Handle channel = audio::CreateFileStream(file.string(), audio::kStreamDecode);
  if (channel == 0) return samples;
  std::vector<float> buffer(2 * 8192);
  for (;;) {
    const std::int64_t bytes = audio::GetData(channel, buffer.data(), static_cast<std::int64_t>(buffer.size() * 4));
    if (bytes <= 0) break;
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + bytes / 4);
  }
  audio::FreeStream(channel);
  return samples;
}

}  // namespace kestrel::bench
