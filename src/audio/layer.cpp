/*
 * Keeps the player's process-wide registry of channels and the lock-free mix slots that the device
 * callback reads. RegisterChannel checks a source's format, then under the layer mutex gives a
 * played channel the lowest free slot and a new handle, and publishes it to the callback. The mix
 * calls make callback_sequence odd while they run and even when they finish, so
 * WaitForMixCallsToLeave can outwait a call that may still hold a removed slot's pointer. The
 * readiness helpers scan only the slots below mix_slots_used, without a lock. The sleep and wake
 * calls pair counters with update_mutex, so a wake-up between reading a count and waiting is not
 * lost.
 */
#include "audio/layer.h"

#include <algorithm>
#include <thread>

#include "audio/audio_error.h"
#include "audio/mix_probe.h"

namespace kestrel::audio {

Layer& TheLayer() {
  // Never destroyed: threads and callbacks may still look at it while the process exits.
  static auto* layer = new Layer;
  return *layer;
}

// Handles count up from 1. Once last_handle reaches UINT32_MAX, every later call returns 0, which
// RegisterChannel reports as kErrorCreate.
Handle NewHandleLocked() {
  Layer& layer = TheLayer();
  if (layer.last_handle == UINT32_MAX) return 0;
  return ++layer.last_handle;
}

// The shared_ptr returned keeps the channel alive after the lock is released, even if it is
// removed from the registry meanwhile.
std::shared_ptr<Channel> FindChannel(Handle handle) {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  auto found = layer.channels.find(handle);
  if (found == layer.channels.end()) {
    Fail(kErrorHandle);
    return nullptr;
  }
  return found->second;
}

std::shared_ptr<Channel> FindPartOwner(Handle part) {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  auto found = layer.parts.find(part);
  // A part whose owning channel is gone has an expired weak_ptr, so it fails the same way as an
  // unknown handle.
  std::shared_ptr<Channel> owner = found == layer.parts.end() ? nullptr : found->second.lock();
  if (!owner) Fail(kErrorHandle);
  return owner;
}

Handle RegisterChannel(std::unique_ptr<Source> source, std::uint32_t flags,
                       const ChannelSetup& setup) {
  Layer& layer = TheLayer();
  const SourceFormat format = source->Format();
  // These checks run before the lock is taken: a rate of 0 or above 1,000,000 is refused, and so
  // is a channel count outside 1 to 32.
  if (format.sample_rate <= 0 || format.sample_rate > 1'000'000) return Fail(kErrorFreq), 0;
  if (format.channels <= 0 || format.channels > 32) return Fail(kErrorFormat), 0;
  const bool decoding = (flags & kStreamDecode) != 0;

  std::lock_guard lock(layer.mutex);
  // Decoding channels need no device and no mix slot, so they skip this check and the slot search.
  if (!decoding && !layer.device) return Fail(kErrorInit), 0;
  int slot = -1;
  if (!decoding) {
    // The loop stops at the first free slot, so slots are reused lowest first, which keeps
    // mix_slots_used small.
    for (int i = 0; i < kMaxMixSlots && slot < 0; ++i) {
      if (!layer.slot_taken[static_cast<std::size_t>(i)]) slot = i;
    }
    if (slot < 0) return Fail(kErrorMemory), 0;
  }
  const Handle handle = NewHandleLocked();
  if (handle == 0) return Fail(kErrorCreate), 0;
  auto channel = std::make_shared<Channel>(handle, std::move(source), flags);
  channel->file_name = setup.file_name;
  if (channel->codec.empty()) channel->codec = setup.codec;
  channel->source_channel_to_free = setup.source_channel_to_free;
  // The channel is prepared and its slot marked before its pointer is stored into mix_slots,
  // because the callback reads that pointer with no lock. Reusing slot 1 while slots 0 to 2 are in
  // use leaves mix_slots_used at 3; taking slot 3 raises it to 4.
  if (!decoding) {
    channel->PrepareForPlayback(layer.mix_rate.load(), layer.buffer_ms.load());
    channel->mix_slot = slot;
    layer.slot_taken[static_cast<std::size_t>(slot)] = true;
    layer.played.push_back(channel);
    layer.mix_slots[static_cast<std::size_t>(slot)].store(channel.get());
    if (slot >= layer.mix_slots_used.load()) layer.mix_slots_used.store(slot + 1);
  }
  layer.channels.emplace(handle, channel);
  ClearError();
  return handle;
}

namespace {
thread_local bool inside_mix_output = false;
std::atomic<std::uint64_t> mix_output_calls{0};
}  // namespace

bool InsideMixOutput() { return inside_mix_output; }
std::uint64_t MixOutputCalls() { return mix_output_calls.load(); }

std::uint64_t UpdatePasses() {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.update_mutex);
  return layer.update_passes;
}

std::uint64_t DeviceWakeups() { return TheLayer().device_wakeups.load(); }

bool UpdateThreadParked() {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.update_mutex);
  return layer.update_parked;
}

void MixOutput(float* out, int frames) {
  Layer& layer = TheLayer();
  inside_mix_output = true;
  // With two increments per call, a count of 4 becomes 5 during the mix and 6 afterwards.
  layer.callback_sequence.fetch_add(1);
  // The first channel that plays is copied in and only the rest of the buffer cleared; the others
  // are added. One channel, the usual case, costs one pass over the buffer instead of two.
  bool cleared = false;
  for (auto& slot : MixSlotsInUse(layer)) {
    Channel* channel = slot.load();
    if (!channel) continue;
    if (cleared) {
      ReadIntoMix(*channel, out, frames);
      continue;
    }
    // If the first channel gives 300 of 512 frames, frames 300 to 511 are zeroed, and later
    // channels add over the whole block.
    const int got = ReadIntoMix(*channel, out, frames, /*copy=*/true);
    std::fill(out + static_cast<std::size_t>(got) * kOutputChannels,
              out + static_cast<std::size_t>(frames) * kOutputChannels, 0.0f);
    cleared = true;
  }
  // When no slot holds a channel, the whole block is silence.
  if (!cleared) std::fill(out, out + static_cast<std::size_t>(frames) * kOutputChannels, 0.0f);
  layer.callback_sequence.fetch_add(1);
  mix_output_calls.fetch_add(1, std::memory_order_relaxed);
  inside_mix_output = false;
}

int MixOutputInPlace(int frames, const RingPieceSink& take) {
  Layer& layer = TheLayer();
  // Odd before the slots are looked at, so a channel being freed waits for this call.
  layer.callback_sequence.fetch_add(1);
  Channel* alone = nullptr;
  bool several = false;
  for (auto& slot : MixSlotsInUse(layer)) {
    Channel* channel = slot.load();
    if (!channel) continue;
    // The loop stops at a second occupied slot, because in-place output is possible only for
    // exactly one channel.
    several = alone != nullptr;
    if (several) break;
    alone = channel;
  }
  if (!alone || several) {
    // The count is brought back to even before returning -1, so no waiter is left spinning.
    layer.callback_sequence.fetch_add(1);
    return -1;
  }
  inside_mix_output = true;
  // What the device does with the frames (writing them out) is its own work, not the mix's.
  const int got = ReadInPlace(*alone, frames, [&take](const float* samples, int count) {
    // The flag is cleared while take runs, so the device's own work is not counted as mixing.
    inside_mix_output = false;
    take(samples, count);
    inside_mix_output = true;
  });
  inside_mix_output = false;
  layer.callback_sequence.fetch_add(1);
  mix_output_calls.fetch_add(1, std::memory_order_relaxed);
  return got;
}

void WaitForMixCallsToLeave() {
  Layer& layer = TheLayer();
  const std::uint64_t sequence = layer.callback_sequence.load();
  // An even count means no mix call is running. Any change from an odd value means that call has
  // finished: a value of 7 is waited on until it becomes 8.
  if ((sequence & 1) == 0) return;
  while (layer.callback_sequence.load() == sequence) std::this_thread::yield();
}

MixReadiness CheckMixReadiness(int frames) {
  Layer& layer = TheLayer();
  bool any_playing = false;
  for (auto& slot : MixSlotsInUse(layer)) {
    Channel* channel = slot.load();
    if (!channel || channel->state.load() != static_cast<int>(PlayState::kPlaying)) continue;
    if (channel->drained.load()) continue;
    any_playing = true;
    // A channel whose source has ended counts as ready even with fewer frames buffered, because no
    // more data will come for it.
    if (channel->ring.buffered_frames() < frames && !channel->source_ended.load()) {
      return MixReadiness::kWaitingForData;
    }
  }
  return any_playing ? MixReadiness::kReady : MixReadiness::kNothingPlaying;
}

int FramesLeftToMix(int frames) {
  Layer& layer = TheLayer();
  std::int64_t left = 0;
  for (auto& slot : MixSlotsInUse(layer)) {
    Channel* channel = slot.load();
    if (!channel || channel->state.load() != static_cast<int>(PlayState::kPlaying)) continue;
    if (channel->drained.load()) continue;
    if (!channel->source_ended.load()) return frames;
    // For example, asked for 1024 frames, two ended channels holding 300 and 700 frames give 700.
    left = std::max(left, std::min<std::int64_t>(frames, channel->ring.buffered_frames()));
  }
  return static_cast<int>(left);
}

bool UpdateThreadNeeded(bool rings_too) {
  Layer& layer = TheLayer();
  // Half the ring target in frames: 500 ms at 44100 Hz gives 11025.
  const std::int64_t low_water =
      static_cast<std::int64_t>(layer.buffer_ms.load()) * layer.mix_rate.load() / 2000;
  for (auto& slot : MixSlotsInUse(layer)) {
    Channel* channel = slot.load();
    if (!channel || channel->state.load() != static_cast<int>(PlayState::kPlaying)) continue;
    if (channel->drained.load()) {
      if (!channel->end_reported.load()) return true;
      continue;
    }
    if (rings_too && !channel->source_ended.load() && channel->ring.buffered_frames() < low_water) {
      return true;
    }
  }
  return false;
}

std::uint64_t PlayRequestsSeen() {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.update_mutex);
  return layer.play_requests;
}

void SleepUntilPlayRequested(std::uint64_t seen, const std::atomic<bool>& stop) {
  Layer& layer = TheLayer();
  std::unique_lock lock(layer.update_mutex);
  // The wait compares against the count the caller saw, so a wake-up sent before the wait began
  // returns at once.
  layer.play_wake.wait(lock, [&] { return layer.play_requests != seen || stop.load(); });
}

void WakeSleepingDevices() {
  Layer& layer = TheLayer();
  {
    std::lock_guard lock(layer.update_mutex);
    // The count is raised under the lock before the notify, so a device that is between checking
    // and sleeping cannot miss it.
    ++layer.play_requests;
  }
  layer.play_wake.notify_all();
}

void WaitForUpdatePass(int timeout_ms) {
  Layer& layer = TheLayer();
  std::unique_lock lock(layer.update_mutex);
  // The pass count is read under the same lock the predicate uses, so a pass that finishes after
  // this point ends the wait.
  const std::uint64_t seen = layer.update_passes;
  layer.data_ready.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [&] { return layer.update_passes != seen || layer.update_stop; });
}

}  // namespace kestrel::audio
