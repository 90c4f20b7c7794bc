#include "effects/impulse_response.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "audio/audio.h"

namespace kestrel {
namespace {

constexpr int kReadFrames = 8192;
constexpr double kPi = 3.14159265358979323846;

// The windowed-sinc kernel's half width, in input samples at the lower of the two rates.
constexpr int kSincHalfWidth = 32;

double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

// Blackman window over [-1, 1].
double Window(double x) {
  if (std::fabs(x) >= 1.0) return 0.0;
  return 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2.0 * kPi * x);
}

std::vector<float> Resample(const std::vector<float>& input, int from, int to) {
  // Polyphase: output frame n sits at n·from/to input frames, whose fraction takes one of
  // to/gcd values, so the kernel is worked out once per phase rather than once per tap.
  const int common = std::gcd(from, to);
  const int up = to / common, down = from / common;
  const double ratio = static_cast<double>(to) / from;
  // Going down, the cut-off follows the new rate, so nothing above its Nyquist folds back.
  const double cutoff = std::min(1.0, ratio);
  const int half_width = static_cast<int>(std::ceil(kSincHalfWidth / cutoff));
  const int taps = 2 * half_width;
  std::vector<float> kernel(static_cast<std::size_t>(up) * taps);
  for (int phase = 0; phase < up; ++phase) {
    const double fraction = static_cast<double>(phase) / up;
    for (int t = 0; t < taps; ++t) {
      const double x = (t - half_width + 1) - fraction;  // input offset from the output's place
      kernel[static_cast<std::size_t>(phase) * taps + t] =
          static_cast<float>(cutoff * Sinc(x * cutoff) * Window(x / half_width));
    }
  }
  const auto size = static_cast<std::int64_t>(input.size());
  const std::int64_t out_frames = (size * up + down - 1) / down;
  std::vector<float> output(static_cast<std::size_t>(std::max<std::int64_t>(out_frames, 1)), 0.0f);
  for (std::int64_t n = 0; n < out_frames; ++n) {
    const std::int64_t place = n * down;
    const std::int64_t base = place / up;
    const float* weights = kernel.data() + static_cast<std::size_t>(place % up) * taps;
    double sum = 0.0;
    for (int t = 0; t < taps; ++t) {
      const std::int64_t i = base + t - half_width + 1;
      if (i >= 0 && i < size) sum += input[static_cast<std::size_t>(i)] * weights[t];
    }
    output[static_cast<std::size_t>(n)] = static_cast<float>(sum);
  }
  return output;
}

}  // namespace

std::optional<ImpulseResponse> ReadImpulseResponse(const std::string& path) {
  const audio::Handle stream = audio::CreateFileStream(path, audio::kStreamDecode);
  if (stream == 0) return std::nullopt;
  audio::ChannelInfo info;
  if (!audio::GetInfo(stream, &info) || info.sample_rate <= 0 || info.channels <= 0) {
    audio::FreeStream(stream);
    return std::nullopt;
  }
  ImpulseResponse response;
  response.path = path;
  response.sample_rate = info.sample_rate;
  response.file_channels = info.channels;
  const auto limit = static_cast<std::int64_t>(kMaxImpulseSeconds * info.sample_rate);
  // Read piece by piece up to the limit: the declared length of a file may be missing or wrong,
  // and only what was really decoded is kept.
  std::vector<float> piece(static_cast<std::size_t>(kReadFrames) * info.channels);
  for (;;) {
    const std::int64_t bytes =
        audio::GetData(stream, piece.data(), static_cast<std::int64_t>(piece.size() * sizeof(float)));
    if (bytes <= 0) break;
    std::int64_t frames = bytes / (static_cast<std::int64_t>(sizeof(float)) * info.channels);
    const auto have = static_cast<std::int64_t>(response.left.size());
    if (have + frames > limit) {
      frames = limit - have;
      response.shortened = true;
    }
    for (std::int64_t f = 0; f < frames; ++f) {
      const float* frame = piece.data() + f * info.channels;
      response.left.push_back(frame[0]);
      response.right.push_back(info.channels >= 2 ? frame[1] : frame[0]);
    }
    if (response.shortened) break;
  }
  audio::FreeStream(stream);
  if (response.left.empty()) return std::nullopt;
  return response;
}

ImpulseResponse ResampleImpulseResponse(const ImpulseResponse& response, int sample_rate) {
  if (sample_rate <= 0 || sample_rate == response.sample_rate || response.sample_rate <= 0) {
    return response;
  }
  ImpulseResponse resampled = response;
  resampled.sample_rate = sample_rate;
  resampled.left = Resample(response.left, response.sample_rate, sample_rate);
  resampled.right = Resample(response.right, response.sample_rate, sample_rate);
  return resampled;
}

}  // namespace kestrel
