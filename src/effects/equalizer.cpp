#include "effects/equalizer.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kHighestCentreFraction = 0.45f;  // of the sample rate
}  // namespace

void EqPreamp::ReadParameters(const EffectValues& values) { gain_ = DecibelsToGain(ValueOf(values, 17)); }

void EqPreamp::ProcessPiece(float* samples, int frames) {
  if (gain_ == 1.0f) return;
  const long long count = static_cast<long long>(frames) * channels();
  for (long long i = 0; i < count; ++i) samples[i] *= gain_;
}

EqBand::EqBand(const EffectValues& values, int sample_rate, int channels, int gain_id,
               float centre_hz)
    : DspStage(values, sample_rate, channels),
      gain_id_(gain_id),
      centre_hz_(UsableCentre(centre_hz, sample_rate)) {}

float EqBand::UsableCentre(float centre_hz, int sample_rate) {
  return std::clamp(centre_hz, 1.0f, kHighestCentreFraction * static_cast<float>(sample_rate));
}

void EqBand::Reset() {
  z1_.fill(0.0);
  z2_.fill(0.0);
}

void EqBand::ReadParameters(const EffectValues& values) {
  const float gain_db = ValueOf(values, gain_id_);
  // A band that comes back from 0 dB starts from silence rather than a stale state.
  if (gain_db_ == 0.0f) Reset();
  gain_db_ = gain_db;
  const double a = std::pow(10.0, gain_db / 40.0);
  const double w0 = 2.0 * kPi * centre_hz_ / sample_rate();
  const double sin_w0 = std::sin(w0), cos_w0 = std::cos(w0);
  const double alpha = sin_w0 * std::sinh(std::log(2.0) / 2.0 * kBandwidthOctaves * w0 / sin_w0);
  const double a0 = 1.0 + alpha / a;
  b0_ = (1.0 + alpha * a) / a0;
  b1_ = -2.0 * cos_w0 / a0;
  b2_ = (1.0 - alpha * a) / a0;
  a1_ = -2.0 * cos_w0 / a0;
  a2_ = (1.0 - alpha / a) / a0;
}

void EqBand::ProcessPiece(float* samples, int frames) {
  if (gain_db_ == 0.0f) return;
  const int channels = std::min(this->channels(), kMaxChannels);
  const int stride = this->channels();
  if (stride == 2) {
    // Stereo, the usual case: the two channels' filters side by side in one pass. Each sample
    // waits for the one before it in its channel, so two independent chains keep the processor
    // twice as busy as one.
    double left1 = z1_[0], left2 = z2_[0], right1 = z1_[1], right2 = z2_[1];
    for (int f = 0; f < frames; ++f) {
      const double left = samples[2 * f], right = samples[2 * f + 1];
      const double left_out = b0_ * left + left1, right_out = b0_ * right + right1;
      left1 = b1_ * left - a1_ * left_out + left2;
      right1 = b1_ * right - a1_ * right_out + right2;
      left2 = b2_ * left - a2_ * left_out;
      right2 = b2_ * right - a2_ * right_out;
      samples[2 * f] = static_cast<float>(left_out);
      samples[2 * f + 1] = static_cast<float>(right_out);
    }
    z1_[0] = left1, z2_[0] = left2, z1_[1] = right1, z2_[1] = right2;
    return;
  }
  for (int c = 0; c < channels; ++c) {
    double z1 = z1_[c], z2 = z2_[c];
    float* at = samples + c;
    for (int f = 0; f < frames; ++f, at += stride) {
      const double in = *at;
      const double out = b0_ * in + z1;
      z1 = b1_ * in - a1_ * out + z2;
      z2 = b2_ * in - a2_ * out;
      *at = static_cast<float>(out);
    }
    z1_[c] = z1;
    z2_[c] = z2;
  }
}

}  // namespace kestrel
