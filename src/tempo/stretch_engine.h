#pragma once

// What the spectral processor asks of a time-stretch and pitch-shift engine. Samples are float,
// one array per channel.
namespace kestrel {

class StretchEngine {
 public:
  virtual ~StretchEngine() = default;

  // An STFT of `block_length` samples with hop `interval`. Split computation spreads the
  // spectral work and adds one interval of output latency.
  virtual void Configure(int channels, int block_length, int interval, bool split) = 0;
  // Pitch shift without tempo change. `tonality_limit` is a fraction of the sample rate above
  // which frequencies are treated as non-tonal; 0 is the engine's default.
  virtual void SetTransposeSemitones(float semitones, float tonality_limit) = 0;
  // Forgets all buffered audio.
  virtual void Reset() = 0;
  // In samples: input held back before it is analysed, and output made before it is handed out.
  virtual int InputLatency() const = 0;
  virtual int OutputLatency() const = 0;
  // Consumes `input_count` frames and produces exactly `output_count`; their ratio is the
  // time-stretch factor.
  virtual void Process(const float* const* inputs, int input_count, float* const* outputs,
                       int output_count) = 0;
  // Where the next output sample comes from, in input samples since the last Reset (negative
  // while the output is still made of what came before the first input).
  virtual double NextOutputInputPosition() const = 0;
};

}  // namespace kestrel
