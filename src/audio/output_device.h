#pragma once

#include <chrono>
#include <memory>
#include <string>

// An audio output backend. It calls MixOutput (layer.h) from its own thread whenever it needs
// more sound: stereo interleaved float at the mix rate.
namespace kestrel::audio {

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // Starts calling the mixer. False with the last error set.
  virtual bool Start() = 0;
  // Stops; when it returns, no mix call is running or will run.
  virtual void Stop() = 0;
  virtual double LatencyMs() const = 0;
  // Called on the update thread when nothing has played for a moment, and again before
  // something plays: a sound card is let go meanwhile, so the sound server sees no stream. False
  // from Resume when output could not start again (it is asked again).
  virtual void Suspend() {}
  virtual bool Resume() { return true; }
  // How long output stays open after the last channel stopped before Suspend: long enough for
  // the step from one item to the next. Devices without a sound server need none.
  virtual std::chrono::milliseconds IdleGrace() const { return std::chrono::milliseconds(0); }
  // True while the device runs untimed and tops the playing channels' rings up itself on its
  // own thread (the renderer, a null device at full speed): then the update thread neither fills
  // them nor wakes by period, only when the device asks it to report an end.
  virtual bool FillsItsOwnRings() const { return false; }
  // Only the null devices record; the others refuse.
  virtual bool SetRecording(const std::string& /*wav_path*/) { return false; }
};

}  // namespace kestrel::audio
