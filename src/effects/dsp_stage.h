#pragma once

#include <atomic>

#include "audio/audio.h"
#include "storage/settings.h"

// What every stage of the effect chain shares: it runs as an effect slot of the audio layer on
// the update thread, reads its parameters from the effect values (relaxed atomics written by the
// user-interface thread) and works in place on interleaved float.
namespace kestrel {

// Buffers are processed in pieces of at most this many frames, so a stage's scratch memory is
// sized once, when it is made, and never grows on the audio thread.
inline constexpr int kDspPieceFrames = 4096;

// Sets the processor to flush denormal numbers to zero for the guard's life and restores the
// previous mode after. A reverb or filter tail decaying towards silence would otherwise spend
// its last seconds in denormals, which cost a hundred times more per operation on x86.
class ScopedDenormalFlush {
 public:
  ScopedDenormalFlush();
  ~ScopedDenormalFlush();
  ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
  ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

 private:
  unsigned previous_ = 0;
};

class DspStage : public audio::Effect {
 public:
  // `values` is the effect-value array the stage reads (the settings' in the player, a test's
  // own elsewhere); it must outlive the stage. The stage is made for one channel's format;
  // anything else passes through it untouched.
  DspStage(const EffectValues& values, int sample_rate, int channels)
      : values_(values), sample_rate_(sample_rate), channels_(channels) {}

  // The user-interface thread changed a parameter of this stage: it is read again before the
  // next piece.
  void ParametersChanged() { changed_.store(true, std::memory_order_release); }

  void Process(float* samples, int frames, int channels, int sample_rate) final;

  int sample_rate() const { return sample_rate_; }
  int channels() const { return channels_; }

 protected:
  // Reads the stage's parameters from the values and works out what follows from them. Called
  // before the first piece and after every ParametersChanged, on the audio thread.
  virtual void ReadParameters(const EffectValues& values) = 0;
  // At most kDspPieceFrames frames of the stage's own format.
  virtual void ProcessPiece(float* samples, int frames) = 0;
  // Stages whose values are read on every call rather than on a change say so.
  void ReadOnEveryCall() { read_every_call_ = true; }

 private:
  const EffectValues& values_;
  const int sample_rate_;
  const int channels_;
  std::atomic<bool> changed_{true};
  bool read_every_call_ = false;
};

// The value of effect parameter `id` as the audio thread reads it.
inline float ValueOf(const EffectValues& values, int id) { return values[id].load(); }

// Decibels to a linear gain.
float DecibelsToGain(float decibels);

}  // namespace kestrel
