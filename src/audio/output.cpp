// Starting and stopping output on a device, and what the layer tells about devices.
#include <chrono>
#include <cmath>
#include <mutex>

#include "audio/audio.h"
#include "audio/device_list.h"
#include "audio/layer.h"
#include "audio/null_device.h"
#include "audio/sdl_device.h"

namespace kestrel::audio {

namespace {

// InitOutput refuses rates outside 8000..384000 Hz with kErrorFreq before any device is listed or
// built.
constexpr int kMinMixRate = 8000;
constexpr int kMaxMixRate = 384000;

// InitOutput and FreeOutput run one at a time.
std::mutex output_mutex;

// A render entry carries its output file path in backend_name, which becomes the renderer's render
// path; any kind other than SDL or render gets a plain null device.
std::unique_ptr<OutputDevice> MakeDevice(const DeviceEntry& entry, int mix_rate) {
  if (entry.kind == DeviceKind::kSdl) return CreateSdlDevice(entry, mix_rate);
  if (entry.kind == DeviceKind::kRender) {
    return std::make_unique<NullDevice>(mix_rate, entry.backend_name);
  }
  return std::make_unique<NullDevice>(mix_rate);
}

// The search starts at 1, so entry 0 is never picked as the default. The first entry that is both
// default and enabled wins; otherwise entry 1 if it exists (InitOutput then checks whether it is
// enabled), else -1. Example: [0, 1 default but disabled, 2 default] gives 2.
int DefaultDeviceIndex(const std::vector<DeviceEntry>& devices) {
  for (std::size_t i = 1; i < devices.size(); ++i) {
    if (devices[i].is_default && devices[i].enabled) return static_cast<int>(i);
  }
  return devices.size() > 1 ? 1 : -1;
}

}  // namespace

bool GetDeviceInfo(int device, DeviceInfo* info) {
  std::vector<DeviceEntry> devices;
  const bool listed = ListDevices(&devices);
  const int error = LastError();
  // Listing may have brought SDL audio up; it is let go again here, which does nothing while a
  // device is started. The listing error is read before this so it can be reported.
  ReleaseSdlAudio();
  if (device < 0 || device >= static_cast<int>(devices.size())) {
    // An out-of-range index reports kErrorDevice when the list was read or device 0 was asked for;
    // otherwise it reports the error from listing.
    return Fail(listed || device == 0 ? kErrorDevice : error);
  }
  const DeviceEntry& entry = devices[static_cast<std::size_t>(device)];
  if (info) {
    info->name = entry.name;
    info->driver = entry.driver;
    info->enabled = entry.enabled;
    info->is_default = entry.is_default;
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    // True only while a device is open and it is this index; read under layer.mutex because
    // InitOutput and FreeOutput change both under it.
    info->initialized = layer.device && layer.device_index == device;
  }
  ClearError();
  return true;
}

bool InitOutput(int device, int mix_rate) {
  // output_mutex serialises the whole start or stop, while layer.mutex is held only for short
  // steps so other calls are not held up by a device opening.
  std::lock_guard serial(output_mutex);
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.mutex);
    if (layer.device) return Fail(kErrorAlready);
  }
  if (mix_rate < kMinMixRate || mix_rate > kMaxMixRate) return Fail(kErrorFreq);
  if (device < -1) return Fail(kErrorDevice);

  std::vector<DeviceEntry> devices;
  const bool listed = ListDevices(&devices);
  const int list_error = LastError();
  // -1 means the default device; other negative values were refused above.
  const int index = device == -1 ? DefaultDeviceIndex(devices) : device;
  if (index < 0 || index >= static_cast<int>(devices.size())) {
    // Each failure after listing releases SDL audio, so a refused InitOutput leaves the subsystem
    // as it found it.
    ReleaseSdlAudio();
    return Fail(listed ? kErrorDevice : list_error);
  }
  const DeviceEntry& entry = devices[static_cast<std::size_t>(index)];
  if (!entry.enabled) {
    ReleaseSdlAudio();
    return Fail(kErrorDevice);
  }

  std::unique_ptr<OutputDevice> output = MakeDevice(entry, mix_rate);
  OutputDevice* started = output.get();
  {
    // The rate, device and index are in the layer before Start, so they are in place when the
    // device first calls the mixer.
    std::lock_guard lock(layer.mutex);
    layer.mix_rate = mix_rate;
    layer.device = std::move(output);
    layer.device_index = index;
  }
  StartUpdateThread();
  if (!started->Start()) {
    // The start error is kept before the teardown and then reported; the layer goes back to no
    // device, index -1 and rate 0, the state FreeOutput leaves.
    const int error = LastError();
    StopUpdateThread();
    {
      std::lock_guard lock(layer.mutex);
      layer.device.reset();
      layer.device_index = -1;
      layer.mix_rate = 0;
    }
    ReleaseSdlAudio();
    return Fail(error);
  }
  // Read after Start because an SDL device learns its latency from the buffer it obtains on
  // opening.
  layer.latency_ms = started->LatencyMs();
  ClearError();
  return true;
}

bool FreeOutput() {
  std::lock_guard serial(output_mutex);
  Layer& layer = TheLayer();
  std::vector<Handle> handles;
  {
    std::lock_guard lock(layer.mutex);
    if (!layer.device) return Fail(kErrorInit);
    for (const auto& [handle, channel] : layer.channels) handles.push_back(handle);
  }
  // Handles are collected under the lock and freed outside it; one may already be gone by its
  // turn.
  for (Handle handle : handles) FreeStream(handle);  // a tempo stream may have freed its source

  std::unique_ptr<OutputDevice> device;
  {
    std::lock_guard lock(layer.mutex);
    // Taking the device out of the layer first means CurrentDevice and OutputLatencyMs already see
    // no device while it stops.
    device = std::move(layer.device);
    layer.device_index = -1;
  }
  device->Stop();
  StopUpdateThread();
  device.reset();  // closes a recording
  layer.mix_rate = 0;
  layer.latency_ms = 0;
  ReleaseSdlAudio();
  ClearError();
  return true;
}

int CurrentDevice() {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  return layer.device ? layer.device_index : -1;
}

double OutputLatencyMs() {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  // Without a device: kErrorInit and 0 ms.
  if (!layer.device) return Fail(kErrorInit), 0.0;
  return layer.device->LatencyMs();
}

void SetNullDeviceSpeed(double speed) {
  // NaN fails the comparison, so it becomes 0 as well.
  if (!(speed >= 0)) speed = 0;  // negative or NaN: as fast as possible
  Layer& layer = TheLayer();
  {
    // Leaving the stepped clock clears the frames due and notifies, so a waiting AdvanceNullDevice
    // wakes and fails with kErrorNotAvailable.
    std::lock_guard lock(layer.null_step_mutex);
    layer.null_stepped = false;
    layer.null_frames_due = 0;
    layer.null_speed = speed;
  }
  layer.null_step_changed.notify_all();
  WakeUpdateThread();
}

void SetNullDeviceStepped() {
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.null_step_mutex);
    layer.null_stepped = true;
    layer.null_frames_due = 0;
  }
  layer.null_step_changed.notify_all();
  WakeSleepingDevices();  // a device asleep while nothing played now keeps the stepped time
}

bool AdvanceNullDevice(double seconds) {
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.mutex);
    if (!layer.device) return Fail(kErrorInit);
  }
  const int mix_rate = layer.mix_rate.load();
  if (!(seconds >= 0) || mix_rate <= 0) return Fail(kErrorIllegalParam);
  std::unique_lock lock(layer.null_step_mutex);
  if (!layer.null_stepped) return Fail(kErrorNotAvailable);
  // Seconds become frames, rounded, and add to any frames still due. Example: 0.5 s at 48000 Hz is
  // 24000 frames, mixed in 23 chunks of 1024 and one of 448.
  layer.null_frames_due += static_cast<std::int64_t>(std::llround(seconds * mix_rate));
  layer.null_step_changed.notify_all();
  // Waits, with the lock released, up to one minute for every due frame to be mixed; a timeout or
  // a switch away from the stepped clock gives kErrorNotAvailable.
  const bool mixed = layer.null_step_changed.wait_for(lock, std::chrono::minutes(1), [&] {
    return layer.null_frames_due == 0 || !layer.null_stepped;
  });
  if (!mixed || !layer.null_stepped) return Fail(kErrorNotAvailable);
  ClearError();
  return true;
}

bool SetNullDeviceRecording(const std::string& wav_path) {
  Layer& layer = TheLayer();
  // layer.mutex is held through the call, so FreeOutput cannot destroy the device meanwhile.
  std::lock_guard lock(layer.mutex);
  if (!layer.device) return Fail(kErrorInit);
  if (!layer.device->SetRecording(wav_path)) {
    // A device that refuses without setting an error (the base class default) reports
    // kErrorNotAvailable; an error the device set, such as kErrorFileOpen, is kept.
    return LastError() == kOk ? Fail(kErrorNotAvailable) : false;
  }
  ClearError();
  return true;
}

}  // namespace kestrel::audio
