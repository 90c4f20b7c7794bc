/*
 * Mixes a reverb into the first two channels: a mono sum of each frame passes through a pre-delay
 * line with early-reflection taps, four allpass diffusers and an eight-line feedback delay
 * network. ReadParameters maps the stored values to Settings by kind, then derives the tap
 * offsets, line lengths, loop gains and lowpass poles; ProcessPiece only reads these. Buffers are
 * sized once for the longest delays at full density, so later parameter changes shorten lines but
 * never reallocate them.
 */
#include "effects/fdn_reverb.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Line lengths at 44.1 kHz and full density, mutually prime so their echoes do not line up.
constexpr int kLineLengths[8] = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2797};
constexpr int kDiffuserLengths[4] = {142, 107, 379, 277};
// Early reflections: where the taps sit within the reflections' spread, and their signs.
constexpr float kTapPlaces[6] = {0.0f, 0.13f, 0.29f, 0.47f, 0.71f, 1.0f};
constexpr float kTapSigns[6] = {1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
constexpr float kReflectionSpreadSeconds = 0.02f;
constexpr float kLongestInputDelaySeconds = 0.5f;  // pre-delay + reflections + reverb delay
constexpr float kLowestDensityScale = 0.4f;

// 100 mB is 1 dB, so -2602 mB gives 10^(-1.301), about 0.05.
float MillibelsToGain(float millibels) { return std::pow(10.0f, millibels / 2000.0f); }

int Samples(double seconds, int sample_rate) {
  // Rounded to the nearest sample and never below 1, so callers subtract 1 to allow a zero offset;
  // 7 ms at 44.1 kHz is 308.7 samples, so 309.
  return std::max(1, static_cast<int>(std::lround(seconds * sample_rate)));
}

// The pole of a one-pole lowpass g(1-b)/(1-b z^-1) whose gain at `omega` is `ratio` times its
// gain at DC (ratio 0-1).
float LowpassPole(double ratio, double omega) {
  ratio = std::clamp(ratio, 1e-6, 1.0);
  const double r2 = ratio * ratio;
  // A ratio of 1 asks for no extra high-frequency loss, so the pole is 0 and only the gain is
  // left.
  if (r2 >= 1.0) return 0.0f;
  // Setting the magnitude ratio to r gives (1-r²)b² - 2cb + (1-r²) = 0; its two roots multiply to
  // 1, so the minus sign picks the stable one.
  const double c = 1.0 - r2 * std::cos(omega);
  const double root = std::sqrt(std::max(0.0, c * c - (1.0 - r2) * (1.0 - r2)));
  return static_cast<float>((c - root) / (1.0 - r2));
}

}  // namespace

FdnReverb::Settings FdnReverb::Dx8FromValues(const EffectValues& values) {
  Settings settings;
  settings.dry_gain = 1.0f;
  settings.reflections_gain = 0.0f;
  settings.reverb_gain = DecibelsToGain(ValueOf(values, 9));
  settings.reverb_delay = 0.0f;
  settings.decay_seconds = ValueOf(values, 7) / 1000.0f;
  settings.hf_ratio = ValueOf(values, 8);
  return settings;
}

FdnReverb::Settings FdnReverb::I3dl2FromValues(const EffectValues& values) {
  constexpr float kReflections = -2602.0f, kReverb = 200.0f;  // mB
  Settings settings;
  // Room is truncated to whole millibels. With Room -1000, the reflections get 10^(-3602/2000),
  // about 0.016, and the tail gets 10^(-800/2000), about 0.40.
  const float room = std::trunc(ValueOf(values, 10));
  settings.dry_gain = 1.0f;
  settings.reflections_gain = MillibelsToGain(room + kReflections);
  settings.reflections_delay = 0.007f;
  settings.reverb_gain = MillibelsToGain(room + kReverb);
  settings.reverb_delay = 0.011f;
  settings.decay_seconds = ValueOf(values, 11);
  settings.hf_ratio = 0.83f;
  settings.hf_reference_hz = 5000.0f;
  settings.diffusion = ValueOf(values, 12) / 100.0f;
  settings.density = ValueOf(values, 13) / 100.0f;
  return settings;
}

FdnReverb::FdnReverb(Kind kind, const EffectValues& values, int sample_rate, int channels)
    : DspStage(values, sample_rate, channels), kind_(kind) {
  // Sized one past the longest delay, so a tap that far back reads the oldest sample rather than
  // the one just written.
  input_delay_.assign(Samples(kLongestInputDelaySeconds, sample_rate) + 1, 0.0f);
  for (int i = 0; i < kLines; ++i) {
    lines_[i].buffer.assign(Samples(kLineLengths[i] / 44100.0, sample_rate) + 1, 0.0f);
  }
  for (int i = 0; i < kDiffusers; ++i) {
    diffusers_[i].buffer.assign(Samples(kDiffuserLengths[i] / 44100.0, sample_rate), 0.0f);
  }
}

void FdnReverb::Reset() {
  std::fill(input_delay_.begin(), input_delay_.end(), 0.0f);
  for (DelayLine& line : lines_) {
    std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    line.state = 0.0f;
  }
  for (Diffuser& diffuser : diffusers_) std::fill(diffuser.buffer.begin(), diffuser.buffer.end(), 0.0f);
}

void FdnReverb::ReadParameters(const EffectValues& values) {
  settings_ = kind_ == Kind::kDx8 ? Dx8FromValues(values) : I3dl2FromValues(values);
  const int rate = sample_rate();
  const int longest = static_cast<int>(input_delay_.size()) - 1;
  const float spread = settings_.reflections_gain > 0.0f ? kReflectionSpreadSeconds : 0.0f;
  for (int t = 0; t < kReflectionTaps; ++t) {
    // Offset 0 is the sample just written; for I3DL2 at 44.1 kHz the taps run from 308 (7 ms) to
    // 1190 (27 ms).
    reflection_taps_[t] = std::min(
        longest, Samples(settings_.reflections_delay + spread * kTapPlaces[t], rate) - 1);
  }
  reverb_tap_ = std::min(longest, Samples(settings_.reflections_delay + settings_.reverb_delay, rate) - 1);

  // The floor keeps the gain exponents finite for a zero decay, and the ratio's clamp keeps the
  // high-frequency decay no longer than the low one.
  const double decay = std::max(0.001f, settings_.decay_seconds);
  const double hf_decay = decay * std::clamp(settings_.hf_ratio, 0.001f, 1.0f);
  const double omega = 2.0 * kPi * std::min<double>(settings_.hf_reference_hz, 0.45 * rate) / rate;
  // Density 0 runs the lines at 0.4 of their lengths and density 1 at full length; density 0.5
  // gives 0.7.
  const float scale =
      kLowestDensityScale + (1.0f - kLowestDensityScale) * std::clamp(settings_.density, 0.0f, 1.0f);
  for (int i = 0; i < kLines; ++i) {
    DelayLine& line = lines_[i];
    line.length = std::clamp(Samples(kLineLengths[i] * scale / 44100.0, rate), 1,
                             static_cast<int>(line.buffer.size()));
    // A shortened line's index is wrapped so that reads stay within the part in use.
    line.index %= line.length;
    // 60 dB over the decay time: each pass through a line of m samples loses 60 m / (T fs) dB.
    const double low_gain = std::pow(10.0, -3.0 * line.length / (decay * rate));
    const double high_gain = std::pow(10.0, -3.0 * line.length / (hf_decay * rate));
    line.gain = static_cast<float>(low_gain);
    // The lowpass supplies only the extra loss at the reference frequency; with HF ratio 1 the two
    // gains match and the pole is 0.
    line.lowpass = LowpassPole(high_gain / low_gain, omega);
  }
  diffusion_coefficient_ = 0.7f * std::clamp(settings_.diffusion, 0.0f, 1.0f);
}

void FdnReverb::ProcessPiece(float* samples, int frames) {
  const int channels = this->channels();
  const bool stereo = channels >= 2;
  const int input_size = static_cast<int>(input_delay_.size());
  // The eight lines' outputs are summed two ways; scaling keeps the tail near the input's level.
  constexpr float kOutputScale = 0.5f;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + static_cast<long long>(f) * channels;
    const float left = frame[0];
    const float right = stereo ? frame[1] : left;
    input_delay_[input_index_] = 0.5f * (left + right);

    // Offset 0 is the sample just stored; one wrap is enough, since no tap exceeds size - 1.
    const auto delayed = [&](int back) {
      int at = input_index_ - back;
      if (at < 0) at += input_size;
      return input_delay_[at];
    };
    float reflections = 0.0f;
    if (settings_.reflections_gain > 0.0f) {
      for (int t = 0; t < kReflectionTaps; ++t) reflections += kTapSigns[t] * delayed(reflection_taps_[t]);
      reflections *= settings_.reflections_gain / kReflectionTaps;
    }
    float diffused = delayed(reverb_tap_);
    if (++input_index_ == input_size) input_index_ = 0;
    // The diffusers run in series; with a coefficient of 0 each one is a plain delay, 905 samples
    // in all at 44.1 kHz.
    for (Diffuser& diffuser : diffusers_) {
      const float stored = diffuser.buffer[diffuser.index];
      const float into = diffused + diffusion_coefficient_ * stored;
      diffuser.buffer[diffuser.index] = into;
      if (++diffuser.index == static_cast<int>(diffuser.buffer.size())) diffuser.index = 0;
      diffused = stored - diffusion_coefficient_ * into;
    }

    float outputs[kLines];
    float sum = 0.0f;
    for (int i = 0; i < kLines; ++i) {
      DelayLine& line = lines_[i];
      const float out = line.buffer[line.index];
      line.state = line.gain * (1.0f - line.lowpass) * out + line.lowpass * line.state;
      outputs[i] = line.state;
      sum += line.state;
    }
    // Householder feedback: each line gets its own output less 2/N of all of them.
    const float householder = sum * (2.0f / kLines);
    float tail_left = 0.0f, tail_right = 0.0f;
    for (int i = 0; i < kLines; ++i) {
      DelayLine& line = lines_[i];
      line.buffer[line.index] = outputs[i] - householder + diffused;
      if (++line.index >= line.length) line.index = 0;
      (i % 2 == 0 ? tail_left : tail_right) += outputs[i];
    }
    const float wet_left = reflections + settings_.reverb_gain * kOutputScale * tail_left;
    const float wet_right = reflections + settings_.reverb_gain * kOutputScale * tail_right;
    if (stereo) {
      frame[0] = left * settings_.dry_gain + wet_left;
      frame[1] = right * settings_.dry_gain + wet_right;
    } else {
      frame[0] = left * settings_.dry_gain + 0.5f * (wet_left + wet_right);
    }
  }
}

}  // namespace kestrel
