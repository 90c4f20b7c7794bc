#pragma once

#include <filesystem>
#include <vector>

// The effect benchmarks' input, decoded whole to interleaved float by the audio layer.
namespace kestrel::bench {

// Empty when the file cannot be decoded.
std::vector<float> DecodeAll(const std::filesystem::path& file);

}  // namespace kestrel::bench
