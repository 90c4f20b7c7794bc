// DSP hooks, effect slots and encoder taps on a channel.
#include <algorithm>

#include "audio/layer.h"

namespace kestrel::audio {

namespace {

// Registers a part handle for the channel; 0 with the last error when none is left.
Handle NewPartHandle(const std::shared_ptr<Channel>& channel) {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  const Handle part = NewHandleLocked();
  // Without a free handle nothing is registered and the caller gets 0.
  if (part == 0) return Fail(kErrorCreate), 0;
  // The part maps back to its channel, which lets StopEncoder find the channel from the part
  // handle alone.
  layer.parts.emplace(part, channel);
  return part;
}

void ForgetPartHandle(Handle part) {
  Layer& layer = TheLayer();
  std::lock_guard lock(layer.mutex);
  layer.parts.erase(part);
}

// Higher priorities run first; among equal priorities, the one set first runs first.
Handle AddToChain(Handle handle, ChainEntry entry) {
  auto channel = FindChannel(handle);
  if (!channel) return 0;
  // The handle is registered under the layer mutex, before the channel's own lock is taken.
  entry.handle = NewPartHandle(channel);
  if (entry.handle == 0) return 0;
  std::lock_guard lock(channel->mutex);
  auto& chain = channel->chain;
  // The entry goes before the first one of lower priority: with priorities 5, 5, 2 a new 5 lands
  // third, after the existing fives and before the 2.
  auto place = std::find_if(chain.begin(), chain.end(), [&](const ChainEntry& existing) {
    return existing.priority < entry.priority;
  });
  const Handle added = entry.handle;
  chain.insert(place, std::move(entry));
  ClearError();
  return added;
}

// Removes a DSP hook (`want_effect` false) or an effect slot; once this returns it is not
// called again.
bool RemoveFromChain(Handle handle, Handle part, bool want_effect) {
  auto channel = FindChannel(handle);
  if (!channel) return false;
  ChainEntry removed;
  {
    std::lock_guard lock(channel->mutex);
    auto& chain = channel->chain;
    auto found = std::find_if(chain.begin(), chain.end(), [&](const ChainEntry& entry) {
      // Encoder taps share the entry type in the chain, so they are excluded here; StopEncoder
      // removes them.
      return entry.handle == part && entry.encoder == nullptr &&
             (entry.effect != nullptr) == want_effect;
    });
    if (found == chain.end()) return Fail(kErrorHandle);
    // The entry is moved out and destroyed at return, after the channel lock is released, so a
    // hook's or effect's own teardown does not run under it.
    removed = std::move(*found);
    chain.erase(found);
  }
  ForgetPartHandle(part);
  ClearError();
  return true;
}

}  // namespace

Handle SetDsp(Handle handle, DspCallback callback, int priority) {
  if (!callback) return Fail(kErrorIllegalParam), 0;
  // The braces fill handle, priority, hook and effect in that order; AddToChain assigns the
  // handle.
  return AddToChain(handle, ChainEntry{0, priority, std::move(callback), nullptr});
}

bool RemoveDsp(Handle handle, Handle dsp) { return RemoveFromChain(handle, dsp, false); }

Handle SetEffect(Handle handle, std::shared_ptr<Effect> effect, int priority) {
  if (!effect) return Fail(kErrorIllegalParam), 0;
  return AddToChain(handle, ChainEntry{0, priority, nullptr, std::move(effect)});
}

bool RemoveEffect(Handle handle, Handle effect) { return RemoveFromChain(handle, effect, true); }

namespace {

Handle AddEncoder(Handle handle, std::unique_ptr<EncoderSink> sink, const int* priority) {
  if (!sink) return Fail(kErrorIllegalParam), 0;
  auto channel = FindChannel(handle);
  if (!channel) return 0;
  const Handle encoder = NewPartHandle(channel);
  if (encoder == 0) return 0;
  std::lock_guard lock(channel->mutex);
  if (priority) {
    auto& chain = channel->chain;
    auto place = std::find_if(chain.begin(), chain.end(), [&](const ChainEntry& existing) {
      return existing.priority < *priority;
    });
    // The chain holds only a raw pointer to the sink; the EncoderEntry below owns it, and
    // StopEncoder removes both under this same lock.
    chain.insert(place, ChainEntry{encoder, *priority, nullptr, nullptr, sink.get()});
  }
  // in_chain marks taps fed by RunChain, so FeedEncoders skips them and each sink gets one stream.
  channel->encoders.push_back(EncoderEntry{encoder, std::move(sink), priority != nullptr});
  ClearError();
  return encoder;
}

}  // namespace

Handle StartEncoder(Handle handle, std::unique_ptr<EncoderSink> sink) {
  return AddEncoder(handle, std::move(sink), nullptr);
}

Handle StartEncoderInChain(Handle handle, std::unique_ptr<EncoderSink> sink, int priority) {
  return AddEncoder(handle, std::move(sink), &priority);
}

bool StopEncoder(Handle encoder) {
  auto channel = FindPartOwner(encoder);
  if (!channel) return false;
  std::unique_ptr<EncoderSink> sink;
  {
    std::lock_guard lock(channel->mutex);
    auto& encoders = channel->encoders;
    auto found = std::find_if(encoders.begin(), encoders.end(),
                              [&](const EncoderEntry& entry) { return entry.handle == encoder; });
    if (found == encoders.end()) return Fail(kErrorHandle);
    sink = std::move(found->sink);
    encoders.erase(found);
    // The in-chain entry is removed under the same lock, so the chain never points to a sink that
    // is gone.
    std::erase_if(channel->chain, [&](const ChainEntry& entry) { return entry.handle == encoder; });
  }
  ForgetPartHandle(encoder);
  // Finish runs after both locks are released, on the sink this call now owns.
  sink->Finish();
  ClearError();
  return true;
}

}  // namespace kestrel::audio
