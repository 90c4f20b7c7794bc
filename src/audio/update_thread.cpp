// The update thread: keeps every playing channel's ring filled `BufferMs` ahead, and notices
// when a channel's last block has been heard. While nothing plays it sleeps until asked, and
// lets a sound card go after a moment, so an idle player costs nothing.
#include <algorithm>
#include <chrono>

#include "audio/layer.h"
#include "audio/sync_dispatcher.h"
#include "base/thread_name.h"

namespace kestrel::audio {

namespace {

OutputDevice* DeviceInUse() {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  return layer.device.get();  // lives until after this thread has been joined
}

// The channel's output has been heard to the end: it stops, and its end syncs run.
void ReportEnd(const std::shared_ptr<Channel>& channel) {
  int playing = static_cast<int>(PlayState::kPlaying);
  channel->state.compare_exchange_strong(playing, static_cast<int>(PlayState::kStopped));
  FireSyncs(channel, SyncType::kEnd);
  if (channel->flags & kStreamAutoFree) {
    const Handle handle = channel->handle;
    PostToSyncThread([handle] { FreeStream(handle); });
  }
}

std::int64_t TargetFrames(const Layer& layer) {
  const int mix_rate = std::max(layer.mix_rate.load(), 1);
  return static_cast<std::int64_t>(layer.buffer_ms.load()) * mix_rate / 1000;
}

void UpdateLoop() {
  NameThisThread("kestrel-update");
  Layer& layer = TheLayer();
  std::vector<std::shared_ptr<Channel>> channels;
  channels.reserve(16);
  bool device_suspended = false;
  for (;;) {
    bool device_fills = false;
    {
      std::lock_guard lock(layer.mutex);
      channels = layer.played;
      device_fills = layer.device && layer.device->FillsItsOwnRings();
    }
    const int mix_rate = std::max(layer.mix_rate.load(), 1);
    const std::int64_t target = TargetFrames(layer);
    double wait_ms = layer.update_period_ms.load();
    bool any_playing = false;
    for (const auto& channel : channels) {
      if (channel->state.load() != static_cast<int>(PlayState::kPlaying)) continue;
      any_playing = true;
      if (channel->drained.load()) {
        if (!channel->end_reported.exchange(true)) ReportEnd(channel);
        continue;
      }
      if (device_fills) continue;  // the device reports the end when it has mixed it
      if (!channel->source_ended.load()) {
        std::lock_guard lock(channel->mutex);
        if (channel->source) FillRing(*channel, target);
      }
      if (channel->source_ended.load()) {
        // Come back when the last block should have been heard, not a whole period later.
        const double left_ms = 1000.0 * channel->ring.buffered_frames() / mix_rate;
        wait_ms = std::min(wait_ms, left_ms + 2.0);
      }
    }
    channels.clear();
    if (any_playing && device_suspended) {
      OutputDevice* device = DeviceInUse();
      device_suspended = device && !device->Resume();  // tried again next pass when it fails
    }

    std::unique_lock lock(layer.update_mutex);
    ++layer.update_passes;
    layer.data_ready.notify_all();
    const auto asked = [&] { return layer.update_stop || layer.update_requested; };
    if (any_playing && device_fills) {
      // Untimed: the device fills for itself and wakes this thread only to report an end.
      layer.update_wake.wait(lock, asked);
    } else if (any_playing) {
      layer.update_wake.wait_for(lock, std::chrono::duration<double, std::milli>(wait_ms), asked);
    } else {
      // Nothing plays: Play, a seek or a setting wakes this thread; no period does.
      if (!device_suspended) {
        lock.unlock();
        OutputDevice* device = DeviceInUse();
        const auto grace = device ? device->IdleGrace() : std::chrono::milliseconds(0);
        lock.lock();
        if (!layer.update_wake.wait_for(lock, grace, asked)) {
          lock.unlock();
          if (device) device->Suspend();
          device_suspended = true;
          lock.lock();
        }
      }
      layer.update_parked = true;
      layer.update_wake.wait(lock, asked);
      layer.update_parked = false;
    }
    if (layer.update_stop) return;
    layer.update_requested = false;
  }
}

}  // namespace

void StartUpdateThread() {
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.update_mutex);
    layer.update_stop = false;
    layer.update_requested = false;
  }
  layer.update_thread = std::thread(UpdateLoop);
}

void StopUpdateThread() {
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.update_mutex);
    layer.update_stop = true;
  }
  layer.update_wake.notify_all();
  layer.data_ready.notify_all();
  if (layer.update_thread.joinable()) layer.update_thread.join();
}

void FillPlayingChannels() {
  Layer& layer = TheLayer();
  std::vector<std::shared_ptr<Channel>> channels;
  {
    std::lock_guard lock(layer.mutex);
    channels = layer.played;
  }
  const std::int64_t target = TargetFrames(layer);
  for (const auto& channel : channels) {
    if (channel->state.load() != static_cast<int>(PlayState::kPlaying)) continue;
    if (channel->drained.load() || channel->source_ended.load()) continue;
    std::lock_guard lock(channel->mutex);
    if (channel->source) FillRing(*channel, target);
  }
}

void WakeUpdateThread() {
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.update_mutex);
    layer.update_requested = true;
    ++layer.play_requests;
  }
  layer.update_wake.notify_all();
  layer.play_wake.notify_all();
}

}  // namespace kestrel::audio
