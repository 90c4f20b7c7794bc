/*
 * Lists the output devices: the no-sound entry always comes first, then either one render-to-file
 * entry when a WAV path is set, two null outputs when KESTREL_AUDIO is "null", or whatever SDL
 * reports. The render path sits in a process-wide object under a mutex, so SetRenderOutput and
 * ListDevices may run on different threads.
 */
#include "audio/device_list.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "audio/audio.h"
#include "audio/sdl_device.h"

namespace kestrel::audio {

namespace {

struct RenderTarget {
  std::mutex mutex;
  std::string wav_path;
};

RenderTarget& TheRenderTarget() {
  // Allocated once and never deleted, so it stays usable even during static destruction.
  static auto* target = new RenderTarget;
  return *target;
}

std::string RenderPath() {
  RenderTarget& target = TheRenderTarget();
  std::lock_guard lock(target.mutex);
  return target.wav_path;
}

}  // namespace

void SetRenderOutput(const std::string& wav_path) {
  RenderTarget& target = TheRenderTarget();
  std::lock_guard lock(target.mutex);
  target.wav_path = wav_path;
}

bool UsingNullDevices() {
  const char* choice = std::getenv("KESTREL_AUDIO");
  return choice && std::strcmp(choice, "null") == 0;
}

bool ListDevices(std::vector<DeviceEntry>* devices) {
  devices->clear();
  DeviceEntry no_sound;
  no_sound.name = "No sound";
  no_sound.kind = DeviceKind::kNoSound;
  devices->push_back(no_sound);
  // A render path takes precedence over both the null devices and SDL; the file path travels in
  // backend_name.
  if (std::string render_path = RenderPath(); !render_path.empty()) {
    DeviceEntry renderer;
    renderer.name = "Render to file";
    renderer.driver = "render";
    renderer.is_default = true;
    renderer.kind = DeviceKind::kRender;
    renderer.backend_name = std::move(render_path);
    devices->push_back(renderer);
    return true;
  }
  if (UsingNullDevices()) {
    // Yields "Null output 1" (the default) and "Null output 2".
    for (int i = 1; i <= 2; ++i) {
      DeviceEntry entry;
      entry.name = "Null output " + std::to_string(i);
      entry.driver = "null";
      entry.is_default = i == 1;
      entry.kind = DeviceKind::kNull;
      devices->push_back(entry);
    }
    return true;
  }
  return AppendSdlDevices(devices);
}

}  // namespace kestrel::audio
