/*
 * Opens SDL playback devices and lists them, with one SDL audio subsystem shared by listing,
 * devices and device queries. sdl_mutex guards the subsystem flag, the count of started devices
 * and every open and close of a device's stream. The subsystem comes up on first need and
 * ReleaseSdlAudio takes it down only while no started device is counted. A device opens its stream
 * in Start, closes and reopens it through Suspend and Resume without changing that count, and
 * closes it for good in Stop. SDL's callback fills each buffer straight from MixOutput as
 * interleaved float stereo.
 */
#include "audio/sdl_device.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

#include "audio/audio_error.h"
#include "audio/channel.h"
#include "audio/layer.h"
#include "audio/library_logs.h"
#include "diag/logger.h"

namespace kestrel::audio {

namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;

std::mutex sdl_mutex;
bool sdl_audio_up = false;
int open_devices = 0;

// Caller holds sdl_mutex. Log routing and the application name are set before every attempt to
// start the subsystem, until one succeeds.
bool EnsureSdlAudioLocked() {
  if (sdl_audio_up) return true;
  RouteLibraryLogs();
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kestrel");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(kErrorDriver);
  sdl_audio_up = true;
  return true;
}

class SdlDevice : public OutputDevice {
 public:
  SdlDevice(std::string backend_name, int mix_rate)
      : backend_name_(std::move(backend_name)), mix_rate_(mix_rate) {}
  ~SdlDevice() override { Stop(); }

  bool Start() override {
    std::lock_guard lock(sdl_mutex);
    if (!EnsureSdlAudioLocked()) return false;
    if (!OpenLocked()) return false;
    // Counted only after a successful open; a failed Start leaves started_ false, so Stop and
    // Suspend do nothing for it.
    ++open_devices;
    started_ = true;
    return true;
  }

  void Stop() override {
    std::lock_guard lock(sdl_mutex);
    // Runs once: after Stop, Suspend and Resume do nothing and the count is not lowered again.
    if (!started_ || stopped_) return;
    stopped_ = true;
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // returns once the callback has finished
    device_ = 0;
    --open_devices;
  }

  // An idle player closes its stream; SDL's audio stays up (open_devices still counts this
  // device), so opening again is quick.
  void Suspend() override {
    std::lock_guard lock(sdl_mutex);
    // The device stays counted, so ReleaseSdlAudio keeps the subsystem up while it is suspended.
    if (!started_ || stopped_ || device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  bool Resume() override {
    std::lock_guard lock(sdl_mutex);
    // Nothing to do counts as success: not started, already stopped, or already open.
    if (!started_ || stopped_ || device_ != 0) return true;
    if (OpenLocked()) {
      if (reopen_failed_) LogText("AUDIO", "the output device opened again");
      reopen_failed_ = false;
      return true;
    }
    // Tried again on every update pass while something plays: said once, not each time.
    if (!reopen_failed_) {
      LogFormat("AUDIO", "the output device could not be opened again (%s); trying while something plays",
                SDL_GetError());
    }
    reopen_failed_ = true;
    return false;
  }

  double LatencyMs() const override { return latency_ms_; }
  std::chrono::milliseconds IdleGrace() const override { return std::chrono::seconds(2); }

 private:
  bool OpenLocked() {
    SDL_AudioSpec wanted{};
    wanted.freq = mix_rate_;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = &SdlDevice::Callback;
    // No user data: the static callback reaches the layer through MixOutput, not through this
    // object.
    wanted.userdata = nullptr;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts our float stereo to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(backend_name_.empty() ? nullptr : backend_name_.c_str(), 0,
                                  &wanted, &obtained, 0);
    // SDL's reason is not kept here; Resume reads it from SDL_GetError when it logs.
    if (device_ == 0) return Fail(kErrorInit);
    // Buffer length in milliseconds: 1024 samples at 44100 Hz gives about 23.2 ms.
    latency_ms_ = obtained.freq > 0 ? 1000.0 * obtained.samples / obtained.freq : 0.0;
    // SDL opens devices paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  static void Callback(void*, Uint8* stream, int length) {
    // Bytes to frames: 8192 bytes of float stereo is 8192 / (4 * 2) = 1024 frames.
    MixOutput(reinterpret_cast<float*>(stream),
              length / static_cast<int>(sizeof(float) * kOutputChannels));
  }

  std::string backend_name_;
  int mix_rate_;
  SDL_AudioDeviceID device_ = 0;  // 0 while suspended
  bool started_ = false;
  bool stopped_ = false;
  bool reopen_failed_ = false;  // the last reopening failed and was logged
  // Atomic because LatencyMs reads it without sdl_mutex while Resume may rewrite it.
  std::atomic<double> latency_ms_{0};
};

}  // namespace

bool AppendSdlDevices(std::vector<DeviceEntry>* devices) {
  std::lock_guard lock(sdl_mutex);
  if (!EnsureSdlAudioLocked()) return false;
  DeviceEntry system_default;
  // The Default entry has an empty backend_name, so OpenLocked passes null and SDL opens the
  // system default.
  system_default.name = "Default";
  system_default.driver = "sdl";
  system_default.is_default = true;
  system_default.kind = DeviceKind::kSdl;
  devices->push_back(system_default);
  // Playback devices only; a device SDL returns no name for is skipped.
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    if (!name) continue;
    DeviceEntry entry;
    entry.name = name;
    entry.driver = "sdl";
    entry.kind = DeviceKind::kSdl;
    entry.backend_name = name;
    devices->push_back(entry);
  }
  return true;
}

std::unique_ptr<OutputDevice> CreateSdlDevice(const DeviceEntry& entry, int mix_rate) {
  return std::make_unique<SdlDevice>(entry.backend_name, mix_rate);
}

void ReleaseSdlAudio() {
  std::lock_guard lock(sdl_mutex);
  // Does nothing while any started device is counted, suspended ones included.
  if (!sdl_audio_up || open_devices > 0) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdl_audio_up = false;
}

}  // namespace kestrel::audio
