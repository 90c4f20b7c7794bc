/*
 * SpectralStretch as an overlap-add phase vocoder. Configure must run first: it sizes every buffer
 * and calls Reset, which rewinds all positions. Process appends input per channel, then calls
 * MakeFrame for each output hop whose window reaches the samples due. MakeFrame runs Analyse (and
 * Transpose when pitch is shifted) per channel, FindPeaks once, then Synthesise per channel.
 * Synthesise overlap-adds a windowed inverse transform into the output, and MakeFrame records the
 * squared window in norm_. Output handed out is divided by norm_. input_base_ and emitted_ give
 * the sample indices of the trimmed input and output buffers' first elements.
 */
#include "tempo/phase_vocoder_stretch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr double kTwoPiDouble = 2 * std::numbers::pi;

// The angle brought into [-π, π].
float Wrapped(float angle) {
  // Subtracts the multiple of 2π nearest the angle; for example 4 becomes 4 − 2π ≈ −2.28.
  return angle - kTwoPi * std::floor(angle * (1 / kTwoPi) + 0.5f);
}
double WrappedDouble(double angle) {
  return angle - kTwoPiDouble * std::floor(angle * (1 / kTwoPiDouble) + 0.5);
}

}  // namespace

SpectralStretch::~SpectralStretch() = default;

void SpectralStretch::Configure(int channels, int block_length, int interval, bool split) {
  channels_ = std::max(1, channels);
  // The block is made even and at least 16, and the hop is held between 1 and half a block; for
  // example a block length of 661 becomes 662, allowing a hop of up to 331.
  block_ = std::max(16, block_length + (block_length % 2));
  interval_ = std::clamp(interval, 1, block_ / 2);
  split_ = split;
  // Without split computation (the higher quality preset) the spectrum is oversampled twice by
  // zero padding: partials are resolved and measured more finely.
  fft_size_ = GoodFftSize(split ? block_ : 2 * block_);
  bins_ = fft_size_ / 2 + 1;
  fft_ = std::make_unique<RealFft>(fft_size_);
  window_.resize(static_cast<std::size_t>(block_));
  for (int i = 0; i < block_; ++i) {
    // Periodic Hann, its peak at the centre sample block_ / 2.
    window_[static_cast<std::size_t>(i)] =
        0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(i) / static_cast<float>(block_));
  }
  time_.assign(static_cast<std::size_t>(fft_size_), 0.0f);
  spectrum_.assign(static_cast<std::size_t>(bins_), {});
  const auto bins = static_cast<std::size_t>(bins_);
  state_.assign(static_cast<std::size_t>(channels_), {});
  for (ChannelState& channel : state_) {
    for (auto* vector : {&channel.previous_phase, &channel.synthesis_phase, &channel.magnitude,
                         &channel.phase, &channel.deviation, &channel.moved_magnitude,
                         &channel.moved_phase, &channel.moved_deviation}) {
      vector->assign(bins, 0.0f);
    }
    channel.moved_from.assign(bins, 0);
  }
  bin_advance_.resize(bins);
  for (int k = 0; k < bins_; ++k) {
    // Example: bin k at FFT size N turns through 2πk × interval / N radians per hop. It is stored
    // already wrapped in double, so Synthesise adds only a small angle to the deviation term.
    bin_advance_[static_cast<std::size_t>(k)] =
        WrappedDouble(kTwoPiDouble * k / fft_size_ * static_cast<double>(interval_));
  }
  total_magnitude_.assign(bins, 0.0f);
  peak_of_.assign(bins, 0);
  peaks_.reserve(bins);
  peak_phase_.assign(bins, 0.0f);
  // Configure clears transposition and the tonality limit, so pitch has to be set again after it.
  SetTransposeSemitones(0, 0);
  Reset();
}

void SpectralStretch::SetTransposeSemitones(float semitones, float tonality_limit) {
  // Semitones to a frequency factor: 12 gives 2, −12 gives 0.5.
  transpose_ = std::pow(2.0, static_cast<double>(semitones) / 12.0);
  tonal_bins_ = bins_;
  // The limit is a fraction of the sample rate, and only values inside (0, 0.5) narrow the tonal
  // range. Fraction × fft_size is that frequency's bin; for example 0.1 at size 4096 gives bin
  // 410.
  if (tonality_limit > 0 && tonality_limit < 0.5f) {
    tonal_bins_ = static_cast<int>(std::ceil(static_cast<double>(tonality_limit) * fft_size_));
  }
}

void SpectralStretch::Reset() {
  for (ChannelState& channel : state_) {
    channel.input.clear();
    channel.output.clear();
    // previous_phase is left as it is, but with has_previous_ false the next frame measures no
    // deviation and synthesises from the analysed phases, so the stale values are never read.
    std::fill(channel.synthesis_phase.begin(), channel.synthesis_phase.end(), 0.0f);
  }
  norm_.clear();
  input_base_ = 0;
  written_ = 0;
  emitted_ = 0;
  next_centre_ = 0;
  // The first frame is centred on output 0 and analysed a whole latency before input 0.
  next_analysis_ = -static_cast<double>(InputLatency() + OutputLatency());
  // Equal positions give the first frame a delta of 0, so it measures no frequency.
  last_analysis_ = next_analysis_;
  last_ratio_ = 1;
  has_previous_ = false;
  frames_.clear();
}

float SpectralStretch::InputSample(const ChannelState& channel, std::int64_t index) const {
  const std::int64_t at = index - input_base_;
  if (at < 0 || at >= static_cast<std::int64_t>(channel.input.size())) return 0.0f;
  return channel.input[static_cast<std::size_t>(at)];
}

void SpectralStretch::Process(const float* const* inputs, int input_count, float* const* outputs,
                              int output_count) {
  if (state_.empty()) return;
  // Input older than the next frame needs is let go.
  const auto keep_from =
      static_cast<std::int64_t>(std::floor(std::min(next_analysis_, last_analysis_))) - block_ / 2 - 2;
  // The lower of the next and last analysis positions, less half a block and a two-sample margin,
  // is the earliest input any later frame reads. The drop is capped at what is buffered, so
  // input_base_ never passes the data held.
  if (keep_from > input_base_) {
    const auto drop = static_cast<std::size_t>(
        std::min<std::int64_t>(keep_from - input_base_, static_cast<std::int64_t>(state_[0].input.size())));
    for (ChannelState& channel : state_) {
      channel.input.erase(channel.input.begin(), channel.input.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    input_base_ += static_cast<std::int64_t>(drop);
  }
  for (int c = 0; c < channels_; ++c) {
    auto& input = state_[static_cast<std::size_t>(c)].input;
    // Negative input counts are treated as zero.
    input.insert(input.end(), inputs[c], inputs[c] + std::max(0, input_count));
  }
  written_ += std::max(0, input_count);
  // A call without output only feeds input; no frames are made.
  if (output_count <= 0) return;

  // Input per output sample for this call; for example 1024 in for 512 out gives 2.0. A call with
  // no input keeps the previous ratio.
  const double ratio = input_count > 0 ? static_cast<double>(input_count) / output_count : last_ratio_;
  last_ratio_ = ratio;
  // A frame must be in place before any output sample it overlaps is handed out.
  const std::int64_t due = emitted_ + output_count;
  // A frame centred at c writes output from c − block / 2, and split mode reaches one hop further.
  // Example: block 2048, hop 512, nothing emitted, 512 due, no split: frames centred at 0, 512 and
  // 1024 are made, and the loop stops at 1536.
  const int look_ahead = block_ / 2 + (split_ ? interval_ : 0);
  while (next_centre_ - look_ahead < due) {
    MakeFrame(next_centre_, next_analysis_, ratio);
    next_analysis_ += interval_ * ratio;
    next_centre_ += interval_;
  }

  const auto count = static_cast<std::size_t>(output_count);
  if (norm_.size() < count) norm_.resize(count, 0.0f);
  for (int c = 0; c < channels_; ++c) {
    auto& output = state_[static_cast<std::size_t>(c)].output;
    if (output.size() < count) output.resize(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
      // Dividing by the summed squared windows undoes analysis times synthesis windowing. Where
      // almost no window covers a sample (norm ≤ 1e-6), silence is written.
      outputs[c][i] = norm_[i] > 1e-6f ? output[i] / norm_[i] : 0.0f;
    }
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(count));
  }
  // Output and norm shift together, so index 0 of each stays at emitted_.
  norm_.erase(norm_.begin(), norm_.begin() + static_cast<std::ptrdiff_t>(count));
  emitted_ += output_count;
  while (frames_.size() > 1 && frames_[1].centre <= emitted_) frames_.pop_front();
}

double SpectralStretch::NextOutputInputPosition() const {
  // Before any frame is made, it extrapolates from the next planned analysis at the last ratio.
  if (frames_.empty()) return next_analysis_ + (emitted_ - next_centre_) * last_ratio_;
  const FrameMark& mark = frames_.front();
  // Example: a frame centred at output 1024, analysed at 2000 with ratio 1.5, and 1100 emitted
  // gives 2000 + 76 × 1.5 = 2114.
  return mark.analysis + static_cast<double>(emitted_ - mark.centre) * mark.ratio;
}

void SpectralStretch::MakeFrame(std::int64_t centre, double analysis, double ratio) {
  frames_.push_back({centre, analysis, ratio});
  // Never past the input there is (only a sudden change of ratio could ask for it).
  const double position = std::min(analysis, static_cast<double>(written_ - block_ / 2));
  const double whole = std::floor(position);
  // Input distance since the previous frame, which Analyse uses to turn phase change into
  // frequency.
  const double delta = position - last_analysis_;
  for (ChannelState& channel : state_) {
    // The integer part picks the block's first input sample; the remainder becomes a phase ramp.
    Analyse(channel, static_cast<std::int64_t>(whole) - block_ / 2, position - whole, delta);
    if (transpose_ != 1) Transpose(channel);
  }
  // Peaks come from magnitudes summed over all channels, so every channel locks to the same peaks.
  FindPeaks();
  for (ChannelState& channel : state_) Synthesise(channel, centre);

  // The frame's first output sample relative to emitted_; samples before 0 were already handed out
  // and are skipped.
  const std::int64_t first = centre - block_ / 2 - emitted_;
  const auto needed = static_cast<std::size_t>(std::max<std::int64_t>(0, first + block_));
  if (norm_.size() < needed) norm_.resize(needed, 0.0f);
  for (int i = 0; i < block_; ++i) {
    const std::int64_t at = first + i;
    if (at >= 0) norm_[static_cast<std::size_t>(at)] += window_[static_cast<std::size_t>(i)] * window_[static_cast<std::size_t>(i)];
  }
  // The clamped position is recorded, so the next delta measures from where this frame actually
  // read.
  last_analysis_ = position;
  has_previous_ = true;
}

void SpectralStretch::Analyse(ChannelState& channel, std::int64_t start, double fraction,
                              double delta) {
  // The windowed block, rotated so its centre sits at time 0 (phases measured at the centre).
  std::fill(time_.begin(), time_.end(), 0.0f);
  const int half = block_ / 2;
  for (int i = 0; i < block_; ++i) {
    // Example: block 8, FFT size 16: samples 0–3 go to 12–15 and samples 4–7 go to 0–3, with zero
    // padding between.
    const int at = i < half ? fft_size_ - half + i : i - half;
    time_[static_cast<std::size_t>(at)] = window_[static_cast<std::size_t>(i)] * InputSample(channel, start + i);
  }
  fft_->Forward(time_.data(), spectrum_.data());
  const double bin_step = kTwoPiDouble / fft_size_;
  // Frequency is measured only between two frames that moved forward through the input. Otherwise
  // the deviation is 0 and the bin is taken at its centre frequency.
  const bool measure = has_previous_ && delta > 1e-6;
  for (int k = 0; k < bins_; ++k) {
    const auto b = static_cast<std::size_t>(k);
    const double omega = bin_step * k;
    // A fractional position is a shift of the block: a phase ramp across the bins.
    const float phase = Wrapped(std::arg(spectrum_[b]) + static_cast<float>(omega * fraction));
    channel.magnitude[b] = std::abs(spectrum_[b]);
    channel.phase[b] = phase;
    if (measure) {
      // expected is the phase the bin centre turns through over delta input samples. The wrapped
      // remainder divided by delta is the deviation, bounded by ±π/delta radians per sample.
      const auto expected = static_cast<float>(WrappedDouble(omega * delta));
      channel.deviation[b] =
          Wrapped(phase - channel.previous_phase[b] - expected) / static_cast<float>(delta);
    } else {
      channel.deviation[b] = 0;
    }
    // Kept for the next frame's measurement.
    channel.previous_phase[b] = phase;
  }
}

void SpectralStretch::Transpose(ChannelState& channel) {
  const double factor = transpose_;
  for (int j = 0; j < bins_; ++j) {
    const auto b = static_cast<std::size_t>(j);
    // Output bin j reads source bin j / factor. For example, an octave up (factor 2) gives bin 100
    // from bin 50, and bin 101 from halfway between bins 50 and 51.
    const double source = j / factor;
    const auto below = static_cast<int>(std::floor(source));
    const double t = source - below;
    // When transposing down, bins that map past the top get nothing.
    if (below >= bins_) {
      channel.moved_magnitude[b] = 0;
      channel.moved_phase[b] = 0;
      channel.moved_deviation[b] = 0;
      channel.moved_from[b] = bins_ - 1;
      continue;
    }
    const float low = channel.magnitude[static_cast<std::size_t>(below)];
    const float high = below + 1 < bins_ ? channel.magnitude[static_cast<std::size_t>(below + 1)] : 0.0f;
    // Spread by the factor: magnitudes are interpolated, and kept in step with the energy.
    channel.moved_magnitude[b] = static_cast<float>(low * (1 - t) + high * t);
    // Phase and deviation are not interpolated; they come from the nearest source bin, clamped to
    // the top bin. Synthesise uses moved_from for that bin's centre frequency.
    const int nearest = std::min(bins_ - 1, static_cast<int>(std::lround(source)));
    channel.moved_phase[b] = channel.phase[static_cast<std::size_t>(nearest)];
    channel.moved_deviation[b] = channel.deviation[static_cast<std::size_t>(nearest)];
    channel.moved_from[b] = nearest;
  }
}

void SpectralStretch::FindPeaks() {
  const bool moved = transpose_ != 1;
  std::fill(total_magnitude_.begin(), total_magnitude_.end(), 0.0f);
  for (const ChannelState& channel : state_) {
    const auto& magnitude = moved ? channel.moved_magnitude : channel.magnitude;
    for (int k = 0; k < bins_; ++k) total_magnitude_[static_cast<std::size_t>(k)] += magnitude[static_cast<std::size_t>(k)];
  }
  peaks_.clear();
  auto at = [&](int k) { return total_magnitude_[static_cast<std::size_t>(k)]; };
  for (int k = 0; k < bins_; ++k) {
    const float here = at(k);
    if (here <= 0) continue;
    bool peak = true;
    for (int d = -2; d <= 2 && peak; ++d) {
      const int other = k + d;
      if (d == 0 || other < 0 || other >= bins_) continue;
      // A peak is strictly above the two bins below it and at least equal to the two above, so a
      // flat run yields one peak, its first bin. Zero bins are never peaks.
      peak = d < 0 ? here > at(other) : here >= at(other);
    }
    if (peak) peaks_.push_back(k);
  }
  // With no peaks (silence), each bin stands for itself.
  if (peaks_.empty()) {
    for (int k = 0; k < bins_; ++k) peak_of_[static_cast<std::size_t>(k)] = k;
    return;
  }
  // Each bin belongs to the nearest peak.
  std::size_t next = 0;
  for (int k = 0; k < bins_; ++k) {
    while (next + 1 < peaks_.size() && peaks_[next + 1] - k < k - peaks_[next]) ++next;
    peak_of_[static_cast<std::size_t>(k)] = peaks_[next];
  }
}

void SpectralStretch::Synthesise(ChannelState& channel, std::int64_t centre) {
  const bool moved = transpose_ != 1;
  const auto& magnitude = moved ? channel.moved_magnitude : channel.magnitude;
  const auto& phase = moved ? channel.moved_phase : channel.phase;
  const auto& deviation = moved ? channel.moved_deviation : channel.deviation;
  // Without transposition no bin is noise; with it, bins from tonal_bins_ up get random phases.
  const int noise_from = moved ? tonal_bins_ : bins_;
  const double hop = interval_;
  // The phase a bin's partial turns through over one output hop (its frequency × the factor).
  auto advance = [&](std::size_t b) {
    if (!moved) return static_cast<float>(bin_advance_[b] + deviation[b] * hop);
    // When transposing, the source bin's centre frequency and its deviation are both scaled by the
    // factor, so the partial turns at its new pitch. The centre term is wrapped in double before
    // the small deviation term is added.
    const double centre = kTwoPiDouble * channel.moved_from[b] / fft_size_;
    return static_cast<float>(WrappedDouble(centre * transpose_ * hop) + deviation[b] * transpose_ * hop);
  };

  for (int peak : peaks_) {
    const auto p = static_cast<std::size_t>(peak);
    // Each peak advances from its own last synthesis phase; on the first frame after Reset it
    // takes the analysed phase.
    peak_phase_[p] = has_previous_ ? Wrapped(channel.synthesis_phase[p] + advance(p)) : phase[p];
  }
  for (int k = 0; k < bins_; ++k) {
    const auto b = static_cast<std::size_t>(k);
    float out_phase;
    if (k >= noise_from) {
      out_phase = NoisePhase();
    } else if (!has_previous_) {
      out_phase = phase[b];
    } else {
      // A non-peak bin keeps its analysed phase offset from its peak, so the peak's neighbourhood
      // moves as one partial.
      const int peak = peak_of_[b];
      const auto p = static_cast<std::size_t>(peak);
      if (peaks_.empty()) {
        out_phase = Wrapped(channel.synthesis_phase[b] + advance(b));  // silence: each bin alone
      } else if (peak == k) {
        out_phase = peak_phase_[p];
      } else {
        out_phase = Wrapped(peak_phase_[p] + phase[b] - phase[p]);  // locked to its peak
      }
    }
    channel.synthesis_phase[b] = out_phase;
    spectrum_[b] = std::polar(magnitude[b], out_phase);
  }
  fft_->Inverse(spectrum_.data(), time_.data());

  const std::int64_t first = centre - block_ / 2 - emitted_;
  const auto needed = static_cast<std::size_t>(std::max<std::int64_t>(0, first + block_));
  if (channel.output.size() < needed) channel.output.resize(needed, 0.0f);
  const int half = block_ / 2;
  // The inverse transform is unscaled, so each sample is divided by the FFT size.
  const float scale = 1.0f / static_cast<float>(fft_size_);
  for (int i = 0; i < block_; ++i) {
    const std::int64_t at = first + i;
    if (at < 0) continue;
    // Undoes Analyse's rotation, then windows again for overlap-add.
    const int from = i < half ? fft_size_ - half + i : i - half;
    channel.output[static_cast<std::size_t>(at)] +=
        time_[static_cast<std::size_t>(from)] * scale * window_[static_cast<std::size_t>(i)];
  }
}

float SpectralStretch::NoisePhase() {
  // A xorshift32 step: from a non-zero state it never reaches zero. Dividing by 2^32 maps the
  // state to [0, 1), and the shift and scale then put it in [−π, π).
  noise_state_ ^= noise_state_ << 13;
  noise_state_ ^= noise_state_ >> 17;
  noise_state_ ^= noise_state_ << 5;
  return (static_cast<float>(noise_state_) / 4294967296.0f - 0.5f) * kTwoPi;
}

}  // namespace kestrel
