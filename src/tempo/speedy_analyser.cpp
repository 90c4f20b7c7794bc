/*
 * Rates each 10 ms frame of mono 16-bit speech with a tension value. AddFrame pre-emphasises,
 * windows and zero-pads a frame, then keeps its magnitude spectrum and a capped energy ratio in
 * rings indexed by frame number. Tension compares the normalised spectra of frames t and t - 1 and
 * weights that change by the energy around t. SpeedFromTension turns tensions into speeds and
 * tracks the played duration against the requested one.
 */
#include "tempo/speedy_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel {
namespace {

constexpr double kSmoothing = 0.99004983374916805;  // e^(-0.01), for both running averages
constexpr double kChangeNormaliser = 123.979;
constexpr double kChangeCeiling = 0.971975;
constexpr double kSilenceReference = 1.41421;
constexpr double kTiny = 2.2204e-16;

}  // namespace

// At 44100 Hz this gives a step of 441, a frame of 661 and an FFT of 1322, whose second half is
// zero padding.
SpeedyAnalyser::SpeedyAnalyser(int sample_rate)
    : step_(sample_rate / 100),
      frame_size_(sample_rate * 3 / 200),
      fft_size_(2 * frame_size_),
      fft_(fft_size_),
      window_(static_cast<std::size_t>(frame_size_)),
      spectrogram_(static_cast<std::size_t>(kSpectrogramHistory * fft_size_), 0.0f),
      fft_in_(static_cast<std::size_t>(fft_size_)),
      fft_out_(static_cast<std::size_t>(fft_size_)),
      normalised_p_(static_cast<std::size_t>(frame_size_)),
      normalised_q_(static_cast<std::size_t>(frame_size_)) {
  const double span = std::max(1, frame_size_ - 1);
  for (int j = 0; j < frame_size_; ++j) {
    window_[static_cast<std::size_t>(j)] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * j / span);
  }
}

const float* SpeedyAnalyser::Spectrum(std::int64_t frame) const {
  return spectrogram_.data() + FloorMod(frame, kSpectrogramHistory) * fft_size_;
}

double SpeedyAnalyser::Energy(std::int64_t t) const {
  return energy_[static_cast<std::size_t>(FloorMod(t, kEnergyHistory))];
}

void SpeedyAnalyser::AddFrame(const std::int16_t* samples, std::int64_t frame) {
  for (int n = 0; n < frame_size_; ++n) {
    const double x = samples[n] / 32768.0;
    const double emphasised = x - kPreEmphasis * last_sample_;
    last_sample_ = x;
    fft_in_[static_cast<std::size_t>(n)] =
        ComplexFft::Complex(static_cast<float>(emphasised * window_[static_cast<std::size_t>(n)]), 0.0f);
  }
  std::fill(fft_in_.begin() + frame_size_, fft_in_.end(), ComplexFft::Complex());
  fft_.Forward(fft_in_.data(), fft_out_.data());

  float* spectrum = spectrogram_.data() + FloorMod(frame, kSpectrogramHistory) * fft_size_;
  double energy = 0;
  for (int i = 0; i < fft_size_; ++i) {
    const float magnitude = std::abs(fft_out_[static_cast<std::size_t>(i)]);
    spectrum[i] = magnitude;
    // Only bins 1 to N - 1 count: the DC bin and the mirrored upper half are left out.
    if (i >= 1 && i < frame_size_) energy += static_cast<double>(magnitude) * magnitude;
  }
  energy_average_ = kSmoothing * energy_average_ + (1 - kSmoothing) * energy;
  // After long digital silence the average decays to 0 (or flushes to 0): 0 / 0 is no ratio.
  double ratio = 2;
  if (energy_average_ > 0 && std::isnormal(energy_average_)) {
    // For example, a frame four times the average is capped at 2 and stores √2.
    ratio = std::min(energy / energy_average_, 2.0);
  } else if (energy == 0) {
    ratio = 0;
  }
  energy_[static_cast<std::size_t>(FloorMod(frame, kEnergyHistory))] = std::sqrt(ratio);
  last_frame_ = frame;
  any_frame_ = true;
}

double SpeedyAnalyser::EnergyWithHysteresis(std::int64_t t) const {
  const double here = std::max(Energy(t), 0.0);
  double ahead = here;
  for (int k = 1; k <= kLookAhead; ++k) {
    // The weight falls linearly to 0 at k = 12: a frame 3 ahead with energy 1 next to silence
    // gives ahead 0.75, and with behind at 0 the result is 0.375.
    ahead = std::max(ahead, Energy(t + k) * (kLookAhead - k) / kLookAhead);
  }
  double behind = here;
  for (int k = 1; k <= kLookBehind; ++k) {
    behind = std::max(behind, Energy(t - k) * (kLookBehind - k) / kLookBehind);
  }
  return (ahead + behind) / 2;
}

bool SpeedyAnalyser::Tension(std::int64_t t, double* tension) {
  // Frame t - 1 must still be in the 21-frame spectrum ring.
  if (!any_frame_ || last_frame_ < t + kLookAhead) return false;
  const float* p = Spectrum(t);
  const float* q = Spectrum(t - 1);
  const double hysteresis = EnergyWithHysteresis(t);

  const int half = frame_size_;  // half the FFT size
  double norm_p = 0, norm_q = 0, peak = 0;
  for (int i = 1; i < half; ++i) {
    norm_p += static_cast<double>(p[i]) * p[i];
    norm_q += static_cast<double>(q[i]) * q[i];
    peak = std::max(peak, static_cast<double>(p[i]));
  }
  const double scale_p = 1 / (std::sqrt(norm_p) + kTiny);
  const double scale_q = 1 / (std::sqrt(norm_q) + kTiny);
  for (int i = 0; i < half; ++i) {
    normalised_p_[static_cast<std::size_t>(i)] = p[i] * scale_p;
    normalised_q_[static_cast<std::size_t>(i)] = q[i] * scale_q;
  }

  // Near-silent frames skip the change measure, and skip_ starting at 1 also skips the first call,
  // whose previous spectrum is still zero.
  if (norm_p <= kSilenceReference * 0.04) skip_ = 1;
  double normalised_change = 0;
  if (skip_ > 0) {
    --skip_;
    change_average_ = kSmoothing * change_average_;
  } else {
    // Only bins above 1% of the peak in both frames count, which keeps noise-floor bins with wild
    // log ratios out.
    const double floor = peak / 100;
    double difference = 0;
    for (int i = 1; i < half; ++i) {
      if (p[i] > floor && q[i] > floor) {
        difference += std::abs(std::log((normalised_p_[static_cast<std::size_t>(i)] + kTiny) /
                                        (normalised_q_[static_cast<std::size_t>(i)] + kTiny)));
      }
    }
    const double change = difference * hysteresis;
    change_average_ = kSmoothing * change_average_ + (1 - kSmoothing) * change;
    // A change equal to 1.24 plus the average gives 1, and the result is capped near 3.89; a
    // normalised change of 1 with hysteresis 0.7 gives tension 0, and a skipped frame with zero
    // hysteresis gives -0.6.
    normalised_change =
        std::min(change / (kChangeNormaliser * 0.01 + change_average_), kChangeCeiling * 4);
  }
  *tension = (normalised_change - 1) * 0.25 + (hysteresis - 0.7) * 0.5;
  return true;
}

double SpeedFromTension::Next(double tension, double target, double strength) {
  // With target 2, tension 0.5 gives speed 1.5 and tension -0.6 gives 2.6; with target 0.5,
  // tension 0.5 gives 0.25.
  const double a = (1 - target) * tension;
  double speed = target > 1 ? std::max(1.0, target + a) : std::max(0.01, std::min(1.0, target - a));
  // The duration feedback: always at least 0.01 faster, which users of this algorithm know as
  // its slight lean towards speed.
  if (strength > 0) speed += std::max(0.01, (total - total_target) * strength);
  // Each call stands for 10 ms of source, which plays for 0.01 / speed; for example, being 0.5 s
  // over the requested total with strength 0.1 adds 0.05 on the next call.
  total += 0.01 / speed;
  total_target += 0.01 / target;
  return speed;
}

}  // namespace kestrel
