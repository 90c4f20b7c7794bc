/*
 * Renders the stereo stream through measured head responses as virtual speakers, one kSpatialBlock
 * of frames at a time. ProcessPiece gathers interleaved frames into the input block while it plays
 * the previous block's rendering, mixed with the input delayed by one block. Each full block goes
 * to ProcessBlock, which upmixes it into every speaker's delay line and renders both ears through
 * Render with the layout LayoutFor derived from the parameters. A layout change crossfades between
 * the old and the new rendering. StartSpatialAudio loads the measurement set, and keeps the last
 * one that loaded, outside the audio path.
 */
#include "effects/spatial_audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrel {
namespace {

constexpr float kPi = 3.14159265358979f;

enum Speaker { kFrontLeft, kFrontRight, kCentre, kSideLeft, kSideRight, kRearCentre };

// The direction of a speaker at `azimuth` degrees on the unit circle around the listener's
// place, seen from the listener at (x, y, z) (x right, y up, z back), in the SOFA frame the
// measurements use (x front, y left, z up).
std::array<float, 3> SpeakerDirection(float azimuth, float x, float y, float z) {
  const float theta = azimuth * kPi / 180.0f;
  // The speaker sits at (sin θ, 0, −cos θ) in the listener's frame, and subtracting the listener's
  // place gives the vector to it. For azimuth 90 with the listener at the origin: right 1, up 0,
  // back about 0, returned as about (0, −1, 0), to the listener's right in the SOFA frame.
  const float right = std::sin(theta) - x, up = -y, back = -std::cos(theta) - z;
  // A listener standing on the speaker gives no usable direction, so straight ahead is used
  // instead.
  if (std::sqrt(right * right + up * up + back * back) < 1e-4f) return {1.0f, 0.0f, 0.0f};
  return {-back, -right, up};
}

}  // namespace

SpatialAudio::SpatialAudio(const EffectValues& values, int sample_rate, int channels,
                           std::shared_ptr<const HrtfSet> hrtf)
    : DspStage(values, sample_rate, channels),
      hrtf_(std::move(hrtf)),
      transform_(kSpatialBlock),
      speaker_signal_(kSpatialBlock, 0.0f),
      left_spectrum_(kSpatialBlock + 1),
      right_spectrum_(kSpatialBlock + 1),
      scratch_(2 * kSpatialBlock, 0.0f),
      input_left_(kSpatialBlock, 0.0f),
      input_right_(kSpatialBlock, 0.0f),
      dry_left_(kSpatialBlock, 0.0f),
      dry_right_(kSpatialBlock, 0.0f),
      output_left_(kSpatialBlock, 0.0f),
      output_right_(kSpatialBlock, 0.0f),
      fade_left_(kSpatialBlock, 0.0f),
      fade_right_(kSpatialBlock, 0.0f) {
  ReadOnEveryCall();
  // Without a measurement set the lines get one partition, and ProcessPiece then returns early
  // before using them.
  const int partitions = hrtf_ ? hrtf_->partitions : 1;
  // All six delay lines exist whatever the mode, so changing mode or adding the rear speaker
  // allocates nothing on the audio thread.
  speakers_.reserve(kSpeakers);
  for (int s = 0; s < kSpeakers; ++s) speakers_.emplace_back(kSpatialBlock, partitions);
}

void SpatialAudio::Reset() {
  for (auto* buffer : {&input_left_, &input_right_, &dry_left_, &dry_right_, &output_left_,
                       &output_right_}) {
    std::fill(buffer->begin(), buffer->end(), 0.0f);
  }
  for (InputDelayLine& speaker : speakers_) speaker.Clear();
  position_ = 0;
}

SpatialAudio::Layout SpatialAudio::LayoutFor(const EffectValues& values) const {
  const float width = ValueOf(values, 31), rotation = ValueOf(values, 32);
  const bool surround = ValueOf(values, 33) >= 0.5f;
  const bool rear_centre = ValueOf(values, 34) >= 0.5f;
  const float x = ValueOf(values, 35), y = ValueOf(values, 36), z = ValueOf(values, 37);
  Layout layout;
  auto place = [&](int speaker, float azimuth, float gain) {
    // Speakers that are never placed keep the Layout's zero gain, which Render skips.
    layout.measurement[speaker] = hrtf_->Nearest(SpeakerDirection(azimuth, x, y, z));
    layout.gain[speaker] = gain;
  };
  if (!surround) {
    // In binaural mode the rotation turns the pair the other way round.
    place(kFrontLeft, -width - rotation, 1.0f);
    place(kFrontRight, width - rotation, 1.0f);
    layout.output_gain = 0.707f;
    return layout;
  }
  // With width 30, the sides sit 180 − 15 = 165 degrees either side of the rotation with the rear
  // speaker, and 0.33 × 30 + 90 = 99.9 degrees without it.
  const float side = rear_centre ? 180.0f - 0.5f * width : 0.33f * width + 90.0f;
  place(kFrontLeft, rotation - width, 0.9f);
  place(kFrontRight, rotation + width, 0.9f);
  place(kCentre, rotation, 0.7f);
  place(kSideLeft, rotation - side, 1.0f);
  place(kSideRight, rotation + side, 1.0f);
  if (rear_centre) place(kRearCentre, rotation + 180.0f, 1.0f);
  layout.output_gain = rear_centre ? 0.33f : 0.38f;
  return layout;
}

void SpatialAudio::ReadParameters(const EffectValues& values) {
  blend_ = std::clamp(ValueOf(values, 30), 0.0f, 100.0f) / 100.0f;
  // LayoutFor looks up measurements in hrtf_, so it runs only when a set exists.
  if (hrtf_) wanted_ = LayoutFor(values);
}

void SpatialAudio::ProcessPiece(float* samples, int frames) {
  // Anything other than stereo, no set, a failed transform or 0 % blend leaves the samples
  // untouched and marks the stage stopped.
  if (channels() != 2 || !hrtf_ || !transform_.ok() || blend_ <= 0.0f) {
    running_ = false;
    return;
  }
  // Coming back from 0 % blend: what the buffers hold is from another time.
  if (!running_) Reset();
  running_ = true;
  const float wet = blend_, dry = 1.0f - blend_;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + 2 * f;
    // The output at this position comes from the block rendered from input one block earlier; dry_
    // holds that same earlier input, so the wet and dry parts line up.
    input_left_[position_] = frame[0];
    input_right_[position_] = frame[1];
    frame[0] = wet * output_left_[position_] + dry * dry_left_[position_];
    frame[1] = wet * output_right_[position_] + dry * dry_right_[position_];
    // output_ and dry_ are overwritten only after every one of their samples has been played.
    if (++position_ == kSpatialBlock) {
      ProcessBlock();
      position_ = 0;
    }
  }
}

void SpatialAudio::Render(const Layout& layout, float* left, float* right) {
  left_spectrum_.Clear();
  right_spectrum_.Clear();
  for (int s = 0; s < kSpeakers; ++s) {
    // A zero gain marks an unused speaker, and skipping it saves both of its multiply-adds.
    if (layout.gain[s] == 0.0f) continue;
    const int m = layout.measurement[s];
    speakers_[s].MultiplyAccumulate(hrtf_->left[m], left_spectrum_, layout.gain[s]);
    speakers_[s].MultiplyAccumulate(hrtf_->right[m], right_spectrum_, layout.gain[s]);
  }
  FinishBlock(transform_, left_spectrum_, scratch_.data(), left);
  FinishBlock(transform_, right_spectrum_, scratch_.data(), right);
  for (int i = 0; i < kSpatialBlock; ++i) {
    left[i] *= layout.output_gain;
    right[i] *= layout.output_gain;
  }
}

void SpatialAudio::ProcessBlock() {
  // Every speaker's signal goes into its delay line whatever the mode, so switching modes or
  // the rear speaker finds each line already holding its recent past.
  for (int s = 0; s < kSpeakers; ++s) {
    for (int i = 0; i < kSpatialBlock; ++i) {
      const float l = input_left_[i], r = input_right_[i];
      const float mid = 0.5f * (l + r), side = 0.5f * (l - r);
      float value = 0.0f;
      switch (s) {
        case kFrontLeft: value = l; break;
        case kFrontRight: value = r; break;
        case kCentre: value = 0.6f * mid; break;
        case kSideLeft: value = 0.5f * l + side; break;
        case kSideRight: value = 0.5f * r - side; break;
        default: value = 0.9f * mid; break;
      }
      speaker_signal_[i] = value;
    }
    speakers_[s].PushBlock(speaker_signal_.data(), transform_);
  }
  // This is taken before layout_ is updated; the first block after construction has no earlier
  // layout and so no fade.
  const bool changed = have_layout_ && !(wanted_ == layout_);
  Render(wanted_, output_left_.data(), output_right_.data());
  if (changed) {
    // The old speakers fade out as the new ones fade in, over this one block.
    Render(layout_, fade_left_.data(), fade_right_.data());
    const float step = 1.0f / kSpatialBlock;
    for (int i = 0; i < kSpatialBlock; ++i) {
      // With a 128-frame block, in runs 0, 1/128 … 127/128; at i = 64 each rendering contributes
      // half.
      const float in = step * static_cast<float>(i), out = 1.0f - in;
      output_left_[i] = in * output_left_[i] + out * fade_left_[i];
      output_right_[i] = in * output_right_[i] + out * fade_right_[i];
    }
  }
  layout_ = wanted_;
  have_layout_ = true;
  // The block just gathered becomes the dry path for the next kSpatialBlock output frames.
  std::copy(input_left_.begin(), input_left_.end(), dry_left_.begin());
  std::copy(input_right_.begin(), input_right_.end(), dry_right_.begin());
}

HrtfLoad StartSpatialAudio(const std::string& configured_path, int sample_rate) {
  // Persists across calls and holds only a set that loaded; a failed load leaves it as it was.
  static HrtfLoad kept;
  const std::string path = FindSofaFile(configured_path);
  // The same resolved path at the same rate returns the kept set with no reload.
  if (kept.set && kept.set->path == path && kept.set->sample_rate == sample_rate) return kept;
  HrtfLoad load = LoadHrtfSet(path, sample_rate);
  if (load.set) kept = load;
  return load;
}

}  // namespace kestrel
