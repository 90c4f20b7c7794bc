#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "tempo/fft.h"
#include "tempo/stretch_engine.h"

namespace kestrel {

// Our spectral time-stretch and pitch-shift engine: a phase vocoder over an STFT (Hann windows,
// kissfft at a size that factors into 2, 3 and 5). Output frames are laid at a fixed hop; each
// is analysed at the input position the requested ratio gives, fractional positions included
// (by a phase shift), and its phases are advanced by the measured frequency of the nearest
// spectral peak, with the bins around a peak keeping their phase relation to it (phase locking),
// so partials stay coherent instead of smearing. Transposition remaps the bins by the pitch
// factor; above the tonality limit the remapped bins are noise and get fresh phases. At ratio 1
// without transposition the output is the input, delayed by the two latencies.
class SpectralStretch final : public StretchEngine {
 public:
  SpectralStretch() = default;
  ~SpectralStretch() override;

  void Configure(int channels, int block_length, int interval, bool split) override;
  void SetTransposeSemitones(float semitones, float tonality_limit) override;
  void Reset() override;
  int InputLatency() const override { return block_ / 2 + interval_; }
  int OutputLatency() const override { return block_ / 2 + (split_ ? interval_ : 0); }
  void Process(const float* const* inputs, int input_count, float* const* outputs,
               int output_count) override;
  double NextOutputInputPosition() const override;

  int fft_size() const { return fft_size_; }

 private:
  struct ChannelState {
    std::vector<float> input;        // input from input_base_ on
    std::vector<float> output;       // overlap-added output from emitted_ on
    std::vector<float> previous_phase, synthesis_phase;
    // This frame's analysis: each bin's magnitude, phase, and how far its measured frequency
    // lies from the bin's centre (radians per input sample). Frequencies are kept as bin and
    // deviation so phase advances can be taken modulo 2π in double precision: a float of a few
    // thousand radians would lose the exactness of the identity.
    std::vector<float> magnitude, phase, deviation;
    // After transposition: the same per output bin, and the input bin each came from.
    std::vector<float> moved_magnitude, moved_phase, moved_deviation;
    std::vector<int> moved_from;
  };
  struct FrameMark {
    std::int64_t centre;  // output sample at the frame's centre
    double analysis;      // input position it was analysed at
    double ratio;         // input samples per output sample from there on
  };

  void MakeFrame(std::int64_t centre, double analysis, double ratio);
  void Analyse(ChannelState& channel, std::int64_t start, double fraction, double delta);
  void Transpose(ChannelState& channel);
  void FindPeaks();
  void Synthesise(ChannelState& channel, std::int64_t centre);
  float InputSample(const ChannelState& channel, std::int64_t index) const;
  float NoisePhase();

  int channels_ = 0;
  int block_ = 0;
  int interval_ = 0;
  bool split_ = false;
  int fft_size_ = 0;
  int bins_ = 0;
  double transpose_ = 1;
  int tonal_bins_ = 0;  // bins from here up are noise while transposing
  std::vector<double> bin_advance_;  // each bin centre's phase advance over one hop, mod 2π
  std::unique_ptr<RealFft> fft_;
  std::vector<float> window_;
  std::vector<float> time_;
  std::vector<RealFft::Complex> spectrum_;
  std::vector<ChannelState> state_;
  std::vector<float> norm_;  // summed squared windows, from emitted_ on
  std::vector<float> total_magnitude_;
  std::vector<int> peak_of_;  // the peak each bin belongs to
  std::vector<int> peaks_;
  std::vector<float> peak_phase_;
  std::int64_t input_base_ = 0;
  std::int64_t written_ = 0;
  std::int64_t emitted_ = 0;
  std::int64_t next_centre_ = 0;
  double next_analysis_ = 0;
  double last_analysis_ = 0;
  double last_ratio_ = 1;
  bool has_previous_ = false;
  std::deque<FrameMark> frames_;
  std::uint32_t noise_state_ = 0x9e3779b9u;
};

}  // namespace kestrel
