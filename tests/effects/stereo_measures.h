#pragma once

// Measures of interleaved stereo blocks, for the effect tests that run a stage on a buffer.
#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel::test {

// RMS of one channel (0 left, 1 right) over frames [from, to).
inline double Rms(const std::vector<float>& s, int channel, int from, int to) {
  double sum = 0;
  for (int f = from; f < to; ++f) sum += double(s[2 * f + channel]) * s[2 * f + channel];
  return std::sqrt(sum / std::max(1, to - from));
}

inline double Db(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace kestrel::test
