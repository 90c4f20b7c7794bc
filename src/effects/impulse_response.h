#pragma once

#include <optional>
#include <string>
#include <vector>

// Impulse-response files for the convolution reverb: read through the audio layer's decoders
// (WAV, FLAC, and anything else FFmpeg decodes), kept as two float channels at the file's rate.
namespace kestrel {

// Longer responses are cut to this: a 20-second tail already rings far beyond any room, and the
// memory and work grow with the length (at 44.1 kHz, 20 s takes about 30 MiB).
inline constexpr double kMaxImpulseSeconds = 20.0;

struct ImpulseResponse {
  std::string path;
  int sample_rate = 0;
  int file_channels = 0;        // channels of the file (only the first two are used)
  bool shortened = false;       // cut to kMaxImpulseSeconds
  std::vector<float> left, right;  // equal lengths; a mono file's one channel is in both

  int frames() const { return static_cast<int>(left.size()); }
};

// The file's first two channels (a mono file's one channel twice), at most kMaxImpulseSeconds.
// Nothing when it cannot be opened or decoded, or holds no frames.
std::optional<ImpulseResponse> ReadImpulseResponse(const std::string& path);

// The response at another sample rate (band-limited interpolation), so a response recorded at
// 48 kHz rings as long and as bright on a 44.1 kHz stream as it was recorded.
ImpulseResponse ResampleImpulseResponse(const ImpulseResponse& response, int sample_rate);

}  // namespace kestrel
