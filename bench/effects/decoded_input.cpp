/*
 * Decodes a whole file into interleaved float samples through the audio layer. ToneInput makes the
 * benchmarks' tone FLAC with ffmpeg only when the file is missing, and later runs reuse it.
 */
#include "effects/decoded_input.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "audio/audio.h"
#include "audio/bench_inputs.h"

namespace kestrel::bench {

std::vector<float> DecodeAll(const std::filesystem::path& file) {
  std::vector<float> samples;
  const audio::Handle channel = audio::CreateFileStream(file.string(), audio::kStreamDecode);
  if (channel == 0) return samples;
  std::vector<float> buffer(2 * 8192);
  for (;;) {
    // GetData counts bytes at 4 per float. The 16384-float buffer asks for 65536 bytes, and bytes
    // / 4 floats are kept.
    const std::int64_t bytes = audio::GetData(channel, buffer.data(), static_cast<std::int64_t>(buffer.size() * 4));
    if (bytes <= 0) break;
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + bytes / 4);
  }
  audio::FreeStream(channel);
  return samples;
}

std::vector<float> ToneInput(const std::filesystem::path& flac, int seconds) {
  if (!std::filesystem::exists(flac)) {
    std::vector<std::string> arguments = ToneSignalInput(seconds);
    arguments.insert(arguments.end(), {"-c:a", "flac"});
    if (!RunFfmpegTo(arguments, flac)) return {};
  }
  std::vector<float> samples = DecodeAll(flac);
  constexpr std::size_t kStereoRate = 2 * 44100;
  // With 120 seconds, at least 2 * 44100 * 119 = 10,495,800 samples are required, so up to one
  // second short still passes.
  if (samples.size() < kStereoRate * static_cast<std::size_t>(seconds - 1)) {
    std::cerr << "cannot decode " << flac << "\n";
    return {};
  }
  return samples;
}

}  // namespace kestrel::bench
