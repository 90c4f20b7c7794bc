#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/layer.h"
#include "audio/output_device.h"
#include "audio/wav_writer.h"

// The null devices (KESTREL_AUDIO=null), the no-sound device 0 and the renderer: no sound card,
// a virtual clock instead. At speed 1 it mixes in real time; at speed 0 it mixes as fast as the
// playing channels can be filled (it fills them on its own thread); with the stepped clock it mixes only what AdvanceNullDevice hands
// out. At speeds 0 and 1 it sleeps while nothing plays. It can record the mix to a WAV file.
//
// The renderer (SetRenderOutput) is the same device made for headless runs: always as fast as
// the playing channels supply sound, never letting time pass for a channel that is late (so a
// slow decoder leaves no gap), recording everything it mixes into its file from the start.
namespace kestrel::audio {

class NullDevice : public OutputDevice {
 public:
  explicit NullDevice(int mix_rate, std::string render_path = {});
  ~NullDevice() override;

  bool Start() override;
  void Stop() override;
  double LatencyMs() const override { return 0; }
  bool SetRecording(const std::string& wav_path) override;
  bool FillsItsOwnRings() const override;

 private:
  void Run();
  // Speed 0 and the renderer: fills the playing channels' rings on this thread and mixes the
  // next chunk once they have it; sleeps while nothing plays.
  void MixWhenReady(std::chrono::milliseconds patience);
  // Waits until the playing channels have `frames` buffered, or `patience` has passed (then a
  // stalled channel is mixed as it is). kNothingPlaying when nothing plays.
  MixReadiness WaitForData(int frames, std::chrono::milliseconds patience);
  // The stepped clock: mixes the next part of the frames handed out, if any.
  void MixHandedOutFrames();
  void Mix(int frames);
  void Record(const float* samples, int frames);

  const int mix_rate_;
  const std::string render_path_;  // empty: a null device, not the renderer
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::vector<float> buffer_;
  std::mutex recording_mutex_;
  WavWriter recording_;
};

}  // namespace kestrel::audio
