/*
 * Echo on a ring buffer of interleaved frames, one slot per frame and sized once for the longest
 * delay. ReadParameters turns the settings into a delay in frames. ProcessPiece writes each
 * frame's input plus cross-fed feedback at write_ and plays the frame from delay_ slots back.
 */
#include "effects/echo.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {
constexpr double kLongestDelaySeconds = 2.0;  // the Echo Delay row's maximum
}

Echo::Settings Echo::FromValues(const EffectValues& values) {
  const float mix = ValueOf(values, 16) / 100.0f;
  // Mix 25 gives dry 0.75 and wet 0.25; a delay of 300 ms becomes 0.3 s.
  return {1.0f - mix, mix, ValueOf(values, 15) / 100.0f, ValueOf(values, 14) / 1000.0f};
}

Echo::Echo(const EffectValues& values, int sample_rate, int channels)
    : DspStage(values, sample_rate, channels) {
  // One slot more than the longest delay: at 48000 Hz this is 96001 slots.
  slots_ = static_cast<int>(std::ceil(kLongestDelaySeconds * sample_rate)) + 1;
  buffer_.assign(static_cast<std::size_t>(slots_) * channels, 0.0f);
}

void Echo::Reset() { std::fill(buffer_.begin(), buffer_.end(), 0.0f); }

void Echo::ReadParameters(const EffectValues& values) {
  settings_ = FromValues(values);
  // The range 1 to slots_ - 1 keeps the read slot from ever being the slot written in the same
  // frame.
  delay_ = std::clamp(static_cast<int>(std::lround(settings_.delay_seconds * sample_rate())), 1,
                      slots_ - 1);
}

void Echo::ProcessPiece(float* samples, int frames) {
  const int channels = this->channels();
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + static_cast<long long>(f) * channels;
    // With write_ 10, delay_ 100 and slots_ 96001, read is -90 and wraps to 95911.
    int read = write_ - delay_;
    if (read < 0) read += slots_;
    const float* delayed = &buffer_[static_cast<std::size_t>(read) * channels];
    float* into = &buffer_[static_cast<std::size_t>(write_) * channels];
    for (int c = 0; c < channels; ++c) {
      // The partner of each channel of a stereo pair; a last odd channel feeds itself.
      const int partner = (c ^ 1) < channels ? (c ^ 1) : c;
      into[c] = frame[c] + settings_.feedback * delayed[partner];
    }
    for (int c = 0; c < channels; ++c) {
      frame[c] = frame[c] * settings_.dry + delayed[c] * settings_.wet;
    }
    if (++write_ == slots_) write_ = 0;
  }
}

}  // namespace kestrel
