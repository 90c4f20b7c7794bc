#pragma once

#include <filesystem>
#include <vector>

// The effect benchmarks' input, decoded whole to interleaved float by the audio layer.
namespace kestrel::bench {

// Empty when the file cannot be decoded.
std::vector<float> DecodeAll(const std::filesystem::path& file);

// The benchmarks' signal (ToneSignalInput) of `seconds`, made once into `flac` and decoded whole.
// Empty, having said why on stderr, when it cannot be made or comes back more than a second
// short.
std::vector<float> ToneInput(const std::filesystem::path& flac, int seconds);

}  // namespace kestrel::bench
