/*
 * Moves one channel's audio from its source through its processing chain into the playback ring,
 * and from there into the device mix. On the update side, FillRing reads the source, runs the
 * chain and resamples when the channel's frequency differs from the mix rate. It then applies
 * volume, feeds encoders, folds to stereo and commits a stamped block. In the device callback,
 * ReadIntoMix and ReadInPlace turn what they read into the heard position and the drained and
 * underrun flags. FlushPlayback clears both sides around a seek, using reader_busy to hold the
 * callback off, and ReadDecoded serves decode-only use without the ring.
 */
#include "audio/channel.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "audio/audio_error.h"

namespace kestrel::audio {

namespace {

// Kept per thread, so ProcessingOnThisThread is true only on the thread that is running FillRing
// or ReadDecoded for that channel.
thread_local const Channel* channel_in_process = nullptr;

// Marks the channel as being processed on this thread for the guard's life.
class ProcessingMark {
 public:
  // The previous mark is kept so that nested processing of another channel restores it on exit.
  explicit ProcessingMark(const Channel& channel) : previous_(channel_in_process) {
    channel_in_process = &channel;
  }
  ~ProcessingMark() { channel_in_process = previous_; }
  ProcessingMark(const ProcessingMark&) = delete;
  ProcessingMark& operator=(const ProcessingMark&) = delete;

 private:
  const Channel* previous_;
};

// Frames the channel's source must supply for one block at `ratio` source frames per output frame.
int InputFramesForBlock(double ratio) {
  // Three frames beyond the block's source span are asked for. At a ratio of 0.5 that is half a
  // block rounded up plus 3, clamped to what read_buffer holds.
  const double wanted = std::ceil(kBlockFrames * ratio) + 3;
  return static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(kMaxReadFrames)));
}

void ApplyVolume(Channel& channel, float* samples, int frames) {
  const float target = channel.volume.load(std::memory_order_relaxed);
  const int channels = channel.format.channels;
  const float start = channel.applied_volume;
  // The target is recorded at once, so the next block starts from it.
  channel.applied_volume = target;
  if (start == target) {
    if (target == 1.0f) return;
    for (int i = 0; i < frames * channels; ++i) samples[i] *= target;
    return;
  }
  // A change glides over the block so it does not click.
  const float step = (target - start) / static_cast<float>(std::max(frames, 1));
  for (int f = 0; f < frames; ++f) {
    const float gain = start + step * static_cast<float>(f + 1);
    for (int c = 0; c < channels; ++c) samples[f * channels + c] *= gain;
  }
}

// Source layout to the stereo mix: mono to both sides, surround folded down (centre and back
// channels at -3 dB, the low-frequency channel of 5.1 and 7.1 left out).
void ToStereo(const float* in, int frames, int channels, float* out) {
  if (channels == 2) {
    std::copy(in, in + frames * 2, out);
    return;
  }
  if (channels == 1) {
    for (int f = 0; f < frames; ++f) out[2 * f] = out[2 * f + 1] = in[f];
    return;
  }
  constexpr float kSide = 0.70710678f;
  // With six or more channels, index 3 is taken as the low-frequency channel.
  const bool has_lfe = channels >= 6;
  for (int f = 0; f < frames; ++f) {
    const float* frame = in + static_cast<std::size_t>(f) * channels;
    float left = frame[0], right = frame[1];
    float left_weight = 1.0f, right_weight = 1.0f;
    if (channels >= 3) {
      left += kSide * frame[2];
      right += kSide * frame[2];
      left_weight += kSide;
      right_weight += kSide;
    }
    for (int c = 3; c < channels; ++c) {
      if (has_lfe && c == 3) continue;
      // Channels past the centre alternate left and right: in 5.1, channel 4 goes left and channel
      // 5 right; with 4 channels, channel 3 goes left.
      const bool to_left = ((c - (has_lfe ? 4 : 3)) % 2) == 0;
      (to_left ? left : right) += kSide * frame[c];
      (to_left ? left_weight : right_weight) += kSide;
    }
    // Dividing by the summed weights keeps each side a weighted average, so 5.1 left is (L +
    // 0.707·C + 0.707·ch4) / 2.414.
    out[2 * f] = left / left_weight;
    out[2 * f + 1] = right / right_weight;
  }
}

void FeedEncoders(Channel& channel, const float* samples, int frames, int sample_rate) {
  for (auto& encoder : channel.encoders) {
    // Taps placed in the chain are fed by RunChain instead.
    if (!encoder.in_chain) encoder.sink->Write(samples, frames, channel.format.channels, sample_rate);
  }
}

// Reads from the source. -1: it stalled (a live source has nothing yet); 0: it ended.
std::int64_t ReadSource(Channel& channel, float* out, std::int64_t frames) {
  const std::int64_t got = channel.source->Read(out, frames);
  // A source that returns more than was asked for is cut to `frames`.
  if (got > 0) return std::min(got, frames);
  // Any other failure counts as the end of the source.
  if (got < 0 && LastError() == kErrorNotAvailable) return -1;
  return 0;
}

}  // namespace

Channel::Channel(Handle handle_value, std::unique_ptr<Source> owned, std::uint32_t flag_bits)
    : handle(handle_value),
      flags(flag_bits),
      format(owned->Format()),
      source(std::move(owned)),
      frequency(static_cast<float>(format.sample_rate)) {
  codec = source->CodecName();
  // The heard and floor positions start where the source will next read.
  const double start = NextSourceFrame(*this);
  heard_frame.store(start);
  position_floor.store(start);
}

void Channel::PrepareForPlayback(int rate, int buffer_ms) {
  mix_rate = rate;
  const std::int64_t buffer_frames = static_cast<std::int64_t>(buffer_ms) * rate / 1000;
  // The ring holds three blocks beyond the buffer length: 100 ms at 48000 Hz is 4800 frames, so
  // 4800 / kBlockFrames blocks plus 3.
  const int blocks = static_cast<int>(buffer_frames / kBlockFrames) + 3;
  ring.Allocate(blocks, kBlockCapacity, kOutputChannels);
  read_buffer.assign(static_cast<std::size_t>(kMaxReadFrames) * format.channels, 0.0f);
  rate_buffer.assign(static_cast<std::size_t>(kBlockCapacity) * format.channels, 0.0f);
  resampler.Configure(format.channels, kMaxReadFrames);
}

double NextSourceFrame(const Channel& channel) {
  // Seconds times the source rate, so the stamps are in source frames, not mix frames.
  return channel.source->NextFrameSeconds() * channel.source_rate();
}

void RunChain(Channel& channel, float* samples, int frames) {
  // Entries run in chain order, highest priority first, and a tap placed in the chain receives the
  // samples as processed up to that point.
  for (auto& entry : channel.chain) {
    if (entry.dsp) {
      entry.dsp(samples, frames, channel.format.channels, channel.format.sample_rate);
    } else if (entry.effect) {
      entry.effect->Process(samples, frames, channel.format.channels, channel.format.sample_rate);
    } else if (entry.encoder) {
      entry.encoder->Write(samples, frames, channel.format.channels, channel.format.sample_rate);
    }
  }
}

bool ProcessingOnThisThread(const Channel& channel) { return channel_in_process == &channel; }

void FillRing(Channel& channel, std::int64_t target_frames) {
  const ProcessingMark mark(channel);
  target_frames = std::min(target_frames, channel.ring.capacity_frames());
  const int channels = channel.format.channels;
  while (!channel.source_ended.load(std::memory_order_relaxed) &&
         channel.ring.buffered_frames() < target_frames) {
    StampedBlock* block = channel.ring.WritableBlock();
    if (!block) return;
    const double ratio =
        static_cast<double>(channel.frequency.load(std::memory_order_relaxed)) / channel.mix_rate;
    float* out = nullptr;
    int produced = 0;
    double first = 0, end = 0;
    // The direct path is taken only while the resampler holds nothing, so frames buffered before a
    // rate change still drain through it.
    if (ratio == 1.0 && channel.resampler.Clean()) {
      // The same rate in and out: frames pass untouched, stamped exactly.
      // A stereo source is read straight into the block: nothing to fold down, no copy.
      out = channels == kOutputChannels ? block->samples : channel.read_buffer.data();
      // Stamps are read before and after the read, so the block carries exactly the source span it
      // came from.
      first = NextSourceFrame(channel);
      const std::int64_t got = ReadSource(channel, out, kBlockFrames);
      // A stalled live source leaves the ring as it is, and a later call tries again.
      if (got < 0) return;
      if (got == 0) {
        channel.source_ended.store(true, std::memory_order_release);
        return;
      }
      end = NextSourceFrame(channel);
      produced = static_cast<int>(got);
      RunChain(channel, out, produced);
    } else {
      Resampler& resampler = channel.resampler;
      if (!resampler.Drained()) {
        // Only the input still missing for one block is read, capped by the resampler's free
        // space.
        const int wanted = std::min(InputFramesForBlock(ratio) - resampler.pending_frames(),
                                    resampler.free_frames());
        if (wanted > 0) {
          const double start = NextSourceFrame(channel);
          const std::int64_t got = ReadSource(channel, channel.read_buffer.data(), wanted);
          if (got < 0) return;
          if (got == 0) {
            resampler.MarkEnd();
          } else {
            const double stop = NextSourceFrame(channel);
            // The chain runs on source-rate frames before resampling, so hooks and effects see the
            // source format.
            RunChain(channel, channel.read_buffer.data(), static_cast<int>(got));
            resampler.Push(channel.read_buffer.data(), static_cast<int>(got), start,
                           (stop - start) / static_cast<double>(got));
          }
        }
      }
      out = channels == kOutputChannels ? block->samples : channel.rate_buffer.data();
      produced = resampler.Pull(out, kBlockFrames, ratio, &first, &end);
      if (produced == 0) {
        if (resampler.Drained()) {
          channel.source_ended.store(true, std::memory_order_release);
          return;
        }
        // An empty pull from a resampler that is not drained means it needs more input, so the
        // loop reads again.
        continue;  // it needs more input first
      }
    }
    ApplyVolume(channel, out, produced);
    // Taps outside the chain get the post-volume frames at the mix rate, still in the source's
    // layout.
    FeedEncoders(channel, out, produced, channel.mix_rate);
    // When the source already has the output layout, out is the block itself and nothing is
    // copied.
    if (out != block->samples) ToStereo(out, produced, channels, block->samples);
    block->frames = produced;
    block->start_frame = first;
    block->end_frame = end;
    // Frames, stamps and samples are all set before CommitWrite publishes the block to the reader.
    channel.ring.CommitWrite();
  }
}

namespace {

// The reading side of the device callback: `read(frames, &position, &step)` takes up to
// `frames` frames out of the ring and says how many; the channel's heard position and its
// drained and underrun flags follow from it.
template <typename ReadRing>
int ReadPlayed(Channel& channel, int frames, ReadRing read) {
  if (channel.state.load(std::memory_order_acquire) != static_cast<int>(PlayState::kPlaying)) {
    return 0;
  }
  // A seek holds the flag for a moment: then this channel is silent for one period.
  if (channel.reader_busy.test_and_set(std::memory_order_acquire)) return 0;
  // The end flag is read before the ring, so drained is set only when the ring is empty after the
  // source had already ended. An empty ring without that flag is an underrun.
  const bool ended = channel.source_ended.load(std::memory_order_acquire);
  double position = 0, step = 0;
  const int got = read(frames, &position, &step);
  if (got > 0) {
    channel.heard_frame.store(position, std::memory_order_relaxed);
    channel.heard_step.store(step, std::memory_order_relaxed);
  }
  if (got < frames) {
    if (ended && channel.ring.Empty()) {
      channel.drained.store(true, std::memory_order_release);
    } else {
      channel.underrun.store(true, std::memory_order_relaxed);
    }
  } else {
    channel.underrun.store(false, std::memory_order_relaxed);
  }
  // The release pairs with FlushPlayback's acquire, so once it takes the flag the reader's work is
  // complete.
  channel.reader_busy.clear(std::memory_order_release);
  return got;
}

}  // namespace

int ReadIntoMix(Channel& channel, float* out, int frames, bool copy) {
  return ReadPlayed(channel, frames, [&](int wanted, double* position, double* step) {
    // copy overwrites `out`, for the first channel of a mix; otherwise the frames are added to it.
    return copy ? channel.ring.ReadCopy(out, wanted, position, step)
                : channel.ring.ReadAdd(out, wanted, position, step);
  });
}

int ReadInPlace(Channel& channel, int frames, const RingPieceSink& take) {
  return ReadPlayed(channel, frames, [&](int wanted, double* position, double* step) {
    int taken = 0;
    const float* samples = nullptr;
    while (taken < wanted) {
      const int count = channel.ring.Peek(wanted - taken, &samples);
      if (count == 0) break;
      // `take` sees the samples in place inside the ring; they are released only by the Consume
      // that follows.
      take(samples, count);
      channel.ring.Consume(count, position, step);
      taken += count;
    }
    return taken;
  });
}

void FlushPlayback(Channel& channel, double frame) {
  // The update-side state is reset first, and the ring waits until the callback is held off.
  channel.resampler.Reset();
  channel.applied_volume = channel.volume.load(std::memory_order_relaxed);
  for (auto& entry : channel.chain) {
    if (entry.effect) entry.effect->Reset();
  }
  while (channel.reader_busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  channel.ring.Reset();
  // Both the heard and floor positions jump to the seek target.
  channel.heard_frame.store(frame);
  channel.position_floor.store(frame);
  channel.source_ended.store(false);
  channel.drained.store(false);
  channel.underrun.store(false);
  channel.end_reported.store(false);
  // The flag is cleared last, after every other flag is in its post-seek state.
  channel.reader_busy.clear(std::memory_order_release);
}

std::int64_t ReadDecoded(Channel& channel, float* out, std::int64_t frames) {
  const ProcessingMark mark(channel);
  std::int64_t total = 0;
  const int channels = channel.format.channels;
  while (total < frames) {
    float* at = out + total * channels;
    const std::int64_t got = ReadSource(channel, at, frames - total);
    if (got < 0) break;
    if (got == 0) {
      // decode_ended records the end for the caller; a stall just returns the frames read so far.
      channel.decode_ended = true;
      break;
    }
    // The chain takes int frame counts; a huge request is processed in pieces.
    for (std::int64_t done = 0; done < got;) {
      // 1 << 20 is 1048576 frames, so a read of 3000000 frames is processed as 1048576, 1048576
      // and 902848.
      const int piece = static_cast<int>(std::min<std::int64_t>(got - done, 1 << 20));
      RunChain(channel, at + done * channels, piece);
      // Encoders here get the source rate, since nothing is resampled on this path.
      FeedEncoders(channel, at + done * channels, piece, channel.format.sample_rate);
      done += piece;
    }
    total += got;
  }
  return total;
}

}  // namespace kestrel::audio
