/*
 * Peak compressor: per frame, the loudest channel drives an envelope that jumps up at once and
 * decays with the release coefficient. Above the threshold, the excess in dB times the slope is
 * the target reduction, approached over the attack time. One gain, the reduction plus makeup,
 * scales every channel of the frame. ReadParameters turns values 21 to 25 into the threshold,
 * slope, coefficients and makeup gain that ProcessPiece uses.
 */
#include "effects/compressor.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {

// The coefficient of a one-pole smoother that covers 1 - 1/e of a step in `ms`.
float Smoothing(float ms, int sample_rate) {
  // The 1e-3 floor keeps 0 ms from dividing by zero (coefficient near 0). 10 ms at 48000 Hz gives
  // 480 samples and exp(-1/480) ≈ 0.9979.
  const double samples = std::max(1e-3, static_cast<double>(ms) * sample_rate / 1000.0);
  return static_cast<float>(std::exp(-1.0 / samples));
}

}  // namespace

Compressor::Settings Compressor::FromValues(const EffectValues& values) {
  return {ValueOf(values, 21), ValueOf(values, 22), ValueOf(values, 23), ValueOf(values, 24),
          ValueOf(values, 25)};
}

void Compressor::Reset() {
  envelope_ = 0.0f;
  reduction_db_ = 0.0f;
}

void Compressor::ReadParameters(const EffectValues& values) {
  settings_ = FromValues(values);
  threshold_ = DecibelsToGain(settings_.threshold_db);
  // Ratio 4 gives 0.75; a ratio below 1 is taken as 1, so slope 0 and no reduction.
  slope_ = 1.0f - 1.0f / std::max(1.0f, settings_.ratio);
  attack_coefficient_ = Smoothing(settings_.attack_ms, sample_rate());
  release_coefficient_ = Smoothing(settings_.release_ms, sample_rate());
  makeup_ = DecibelsToGain(settings_.gain_db);
}

void Compressor::ProcessPiece(float* samples, int frames) {
  const int channels = this->channels();
  // dB = 20 log10(x) = kDbPerLog2 × log2(x); gain = 2^(dB / kDbPerLog2).
  constexpr float kDbPerLog2 = 6.0205999f;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + static_cast<long long>(f) * channels;
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
    envelope_ = std::max(peak, envelope_ * release_coefficient_);
    float target = 0.0f;
    if (envelope_ > threshold_) {
      // An envelope twice the threshold is 6.02 dB over; at slope 0.75 the target is 4.5 dB.
      target = kDbPerLog2 * std::log2(envelope_ / threshold_) * slope_;
    }
    // Towards a larger reduction over the attack time; a smaller one follows the detector.
    reduction_db_ = target > reduction_db_
                        ? target + attack_coefficient_ * (reduction_db_ - target)
                        : target;
    if (reduction_db_ == 0.0f && makeup_ == 1.0f) continue;
    const float gain = makeup_ * std::exp2(-reduction_db_ / kDbPerLog2);
    for (int c = 0; c < channels; ++c) frame[c] *= gain;
  }
}

}  // namespace kestrel
