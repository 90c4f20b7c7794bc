/*
 * Mixes a comb-and-allpass reverb into the first two channels. The two channels of each frame are
 * summed and scaled, then run through two banks of eight damped feedback combs and four allpasses.
 * The two wet outputs are cross-mixed by width and added to the dry signal. The right bank's
 * delays are 23 samples longer, which sets the stereo spread. ReadParameters derives the feedback,
 * damping and wet gains that ProcessPiece only reads; the scratch buffers hold kDspPieceFrames
 * frames, the longest piece they can take.
 */
#include "effects/freeverb.h"

#include <algorithm>
#include <iterator>

namespace kestrel {
namespace {

// Delay lengths in samples at 44.1 kHz, scaled to the channel's rate.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kFixedGain = 0.015f;   // input level into the combs
constexpr float kScaleRoom = 0.28f, kOffsetRoom = 0.7f;
constexpr float kScaleDamp = 0.4f;
constexpr float kAllpassFeedback = 0.5f;

int Scaled(int samples_at_44k, int sample_rate) {
  // Truncated and never below 1: comb 0 at 48 kHz is 1116 × 48000 / 44100, which gives 1214.
  return std::max(1, static_cast<int>(static_cast<long long>(samples_at_44k) * sample_rate / 44100));
}

}  // namespace

Freeverb::Settings Freeverb::FromValues(const EffectValues& values) {
  const float mix = ValueOf(values, 4) / 100.0f;
  // Mix is a percentage: 40 gives 0.6 and 1.2 for the first two values. Ids 5 and 6 are scaled to
  // 0-1, and the last value is 1.
  return {1.0f - mix, 3.0f * mix, ValueOf(values, 5) / 100.0f, ValueOf(values, 6) / 100.0f, 1.0f};
}

Freeverb::Freeverb(const EffectValues& values, int sample_rate, int channels)
    : DspStage(values, sample_rate, channels),
      input_(kDspPieceFrames),
      wet_left_(kDspPieceFrames),
      wet_right_(kDspPieceFrames) {
  for (int side = 0; side < 2; ++side) {
    const int spread = side == 0 ? 0 : kStereoSpread;
    for (int i = 0; i < 8; ++i) {
      sides_[side].combs[i].buffer.assign(Scaled(kCombTuning[i] + spread, sample_rate), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
      sides_[side].allpasses[i].buffer.assign(Scaled(kAllpassTuning[i] + spread, sample_rate), 0.0f);
    }
  }
}

void Freeverb::Reset() {
  for (Side& side : sides_) {
    for (Comb& comb : side.combs) {
      std::fill(comb.buffer.begin(), comb.buffer.end(), 0.0f);
      comb.store = 0.0f;
    }
    for (Allpass& allpass : side.allpasses) {
      std::fill(allpass.buffer.begin(), allpass.buffer.end(), 0.0f);
    }
  }
}

void Freeverb::ReadParameters(const EffectValues& values) {
  settings_ = FromValues(values);
  // Room 0 gives a feedback of 0.7, and room 1 gives 0.98.
  feedback_ = settings_.room * kScaleRoom + kOffsetRoom;
  // Damping 0.5 gives each comb's lowpass 0.2 of the previous sample and 0.8 of the new one.
  damp1_ = settings_.damp * kScaleDamp;
  damp2_ = 1.0f - damp1_;
  // Width 1 gives each output only its own side, with wet2 at 0; width 0 gives both sides half the
  // wet level each, which makes a mono tail.
  wet1_ = settings_.wet * (settings_.width / 2.0f + 0.5f);
  wet2_ = settings_.wet * ((1.0f - settings_.width) / 2.0f);
}

void Freeverb::Side::Run(const float* input, float* out, int frames, float feedback, float damp1,
                         float damp2) {
  // Cleared because the combs add into it.
  std::fill(out, out + frames, 0.0f);
  // Two combs side by side: each sample of a comb waits for its damping filter's last one, so
  // two independent chains keep the processor twice as busy. The sum is taken in the same order
  // as one comb after the other.
  static_assert(std::size(decltype(combs){}) % 2 == 0);
  for (int c = 0; c < static_cast<int>(std::size(combs)); c += 2) {
    Comb& first = combs[c];
    Comb& second = combs[c + 1];
    float* const buffer1 = first.buffer.data();
    float* const buffer2 = second.buffer.data();
    const int size1 = static_cast<int>(first.buffer.size());
    const int size2 = static_cast<int>(second.buffer.size());
    int index1 = first.index, index2 = second.index;
    float store1 = first.store, store2 = second.store;
    for (int f = 0; f < frames; ++f) {
      const float delayed1 = buffer1[index1];
      const float delayed2 = buffer2[index2];
      store1 = delayed1 * damp2 + store1 * damp1;
      store2 = delayed2 * damp2 + store2 * damp1;
      // Each comb feeds its damped output back on top of the shared input.
      buffer1[index1] = input[f] + store1 * feedback;
      buffer2[index2] = input[f] + store2 * feedback;
      if (++index1 == size1) index1 = 0;
      if (++index2 == size2) index2 = 0;
      out[f] = (out[f] + delayed1) + delayed2;
    }
    first.index = index1;
    first.store = store1;
    second.index = index2;
    second.store = store2;
  }
  for (Allpass& allpass : allpasses) {
    float* buffer = allpass.buffer.data();
    const int size = static_cast<int>(allpass.buffer.size());
    int index = allpass.index;
    for (int f = 0; f < frames; ++f) {
      const float delayed = buffer[index];
      buffer[index] = out[f] + delayed * kAllpassFeedback;
      if (++index == size) index = 0;
      // Works in place: each allpass turns the running sum into its delayed sample minus the
      // current one.
      out[f] = delayed - out[f];
    }
    allpass.index = index;
  }
}

void Freeverb::ProcessPiece(float* samples, int frames) {
  const int channels = this->channels();
  const bool stereo = channels >= 2;
  for (int f = 0; f < frames; ++f) {
    const float* frame = samples + static_cast<long long>(f) * channels;
    // A mono input counts twice, so the combs see the same level as they would from two equal
    // channels.
    input_[f] = (frame[0] + (stereo ? frame[1] : frame[0])) * kFixedGain;
  }
  // Both banks take the same input; only their delay lengths differ.
  sides_[0].Run(input_.data(), wet_left_.data(), frames, feedback_, damp1_, damp2_);
  sides_[1].Run(input_.data(), wet_right_.data(), frames, feedback_, damp1_, damp2_);
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + static_cast<long long>(f) * channels;
    const float left = frame[0];
    const float right = stereo ? frame[1] : left;
    const float out_left = wet_left_[f];
    const float out_right = wet_right_[f];
    // With no wet signal the dry samples stay exactly as they were.
    if (settings_.wet == 0.0f) {
      frame[0] = left * settings_.dry;
      if (stereo) frame[1] = right * settings_.dry;
      continue;
    }
    // Each output takes its own bank at wet1, the other bank at wet2, and its own dry input.
    frame[0] = out_left * wet1_ + out_right * wet2_ + left * settings_.dry;
    if (stereo) frame[1] = out_right * wet1_ + out_left * wet2_ + right * settings_.dry;
  }
}

}  // namespace kestrel
