/*
 * Feeds interleaved float audio through a sonic stream, giving each 10 ms buffer its own speed.
 * With the nonlinear factor on, frames fill a ring of 16-bit buffers. Step hands each complete 15
 * ms frame to the analyser in mono and sends the oldest buffer it can rate to sonic. Each write to
 * sonic is logged as a Piece. Output is read back as float and is resampled when the pitch is not
 * 1.
 */
#include "tempo/speedy_connector.h"

#include <sonic.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace kestrel {
namespace {

constexpr double kSonicMinimum = 0.05;
constexpr double kSonicMaximum = 20;
constexpr int kMinimumRingBuffers = 14;
constexpr int kReadFrames = 4096;

float SonicValue(double value) {
  return static_cast<float>(std::clamp(value, kSonicMinimum, kSonicMaximum));
}

}  // namespace

std::int16_t ToSonicSample(float sample) {
  const double scaled = std::clamp(static_cast<double>(sample) * 32768.0, -32768.0, 32767.0);
  return static_cast<std::int16_t>(scaled);  // truncated, as sonic's own conversion does
}

SpeedyConnector::SpeedyConnector(int sample_rate, int channels, double nonlinear_factor,
                                 std::int64_t source_origin)
    : sonic_(sonicCreateStream(sample_rate, channels)),
      analyser_(sample_rate),
      nonlinear_(nonlinear_factor),
      channels_(channels),
      sonic_buffer_(sample_rate / 100),
      speedy_buffer_(analyser_.frame_size()),
      mono_(static_cast<std::size_t>(speedy_buffer_)),
      read_scratch_(static_cast<std::size_t>(kReadFrames * channels)),
      source_origin_(source_origin) {
  // A null stream becomes std::bad_alloc, so no connector exists without a stream.
  if (sonic_ == nullptr) throw std::bad_alloc();
}

SpeedyConnector::~SpeedyConnector() { sonicDestroyStream(sonic_); }

void SpeedyConnector::SetSpeed(double speed) {
  target_ = speed;
  last_speed_ = speed;
  SetSonicSpeed(speed);
}

void SpeedyConnector::SetPitch(double factor) {
  pitch_ = std::clamp(factor, kSonicMinimum, kSonicMaximum);
  // The speed is re-sent because sonic's speed includes the division by pitch.
  SetSonicSpeed(last_speed_);
}

void SpeedyConnector::SetSonicSpeed(double speed) {
  // Speed 2 at pitch 1.5 sets sonic to 1.33; the resampler then takes 1.5 frames per output frame,
  // which gives half the duration at 1.5 times the pitch.
  sonicSetSpeed(sonic_, SonicValue(SonicValue(speed) / pitch_));
}

void SpeedyConnector::Write(const float* frames, std::int64_t count) {
  if (count <= 0) return;
  if (nonlinear_ == 0) {
    // Straight into sonic, whose float path truncates without clamping: clamp first.
    clamped_.assign(frames, frames + count * channels_);
    for (float& sample : clamped_) sample = std::clamp(sample, -1.0f, 1.0f);
    sonicWriteFloatToStream(sonic_, clamped_.data(), static_cast<int>(count));
    // The piece keeps the clamped target, since that is the speed these frames play at.
    pieces_.push_back({static_cast<double>(source_origin_ + linear_written_),
                       static_cast<double>(count), std::clamp(target_, kSonicMinimum, kSonicMaximum)});
    linear_written_ += count;
    return;
  }
  if (ring_count_ == 0) {
    // At 44100 Hz a 2048-frame write gives max(14, 4 + 1) = 14 buffers. A buffer waits until the
    // analyser is 12 frames past it, so 13 buffers are live at once.
    ring_count_ = std::max<int>(kMinimumRingBuffers, static_cast<int>(count / sonic_buffer_) + 1);
    ring_.assign(static_cast<std::size_t>(ring_count_) * sonic_buffer_ * channels_, 0);
    std::printf("Allocating %d buffers for sonic data.\n", ring_count_);
    std::printf("speedyBufferSize is %d, sonicBufferSize is %d.\n", speedy_buffer_, sonic_buffer_);
  }
  for (std::int64_t i = 0; i < count; ++i) WriteFrame(frames + i * channels_);
}

void SpeedyConnector::WriteFrame(const float* frame) {
  std::int16_t* buffer =
      ring_.data() + FloorMod(write_index_, ring_count_) * sonic_buffer_ * channels_;
  for (int c = 0; c < channels_; ++c) {
    buffer[write_location_ * channels_ + c] = ToSonicSample(frame[c]);
  }
  ++write_location_;
  // At 44100 Hz, N = 661 = 441 + 220: once location 220 of the buffer after speedy_index_ has been
  // written, all 661 frames are in the ring and Step runs, once per buffer.
  const int whole = speedy_buffer_ / sonic_buffer_;
  const int part = speedy_buffer_ % sonic_buffer_;
  if (write_index_ >= whole + speedy_index_ && write_location_ == part + 1) Step();
  if (write_location_ == sonic_buffer_) {
    ++write_index_;
    write_location_ = 0;
  }
}

void SpeedyConnector::Step() {
  // The analyser's frame: N frames from the start of buffer speedy_index_, mixed to mono.
  for (int j = 0; j < speedy_buffer_; ++j) {
    const std::int64_t index = speedy_index_ + j / sonic_buffer_;
    const int location = j % sonic_buffer_;
    const std::int16_t* frame = ring_.data() +
                                (FloorMod(index, ring_count_) * sonic_buffer_ + location) * channels_;
    int sum = 0;
    for (int c = 0; c < channels_; ++c) sum += frame[c];
    mono_[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(sum / channels_);
  }
  ++speedy_index_;
  // Frames are numbered by write_index_, so Tension(sonic_index_) succeeds only once write_index_
  // is 12 past it; until then buffers pile up unsent.
  analyser_.AddFrame(mono_.data(), write_index_);

  double tension = 0;
  if (!analyser_.Tension(sonic_index_, &tension)) return;
  const double speed = speed_from_tension_.Next(tension, target_, feedback_strength_);
  // With factor 1 this is the analyser's speed; a factor between 0 and 1 blends it with the
  // target.
  last_speed_ = (1 - nonlinear_) * target_ + nonlinear_ * speed;
  SetSonicSpeed(last_speed_);
  WriteBufferToSonic(sonic_index_, sonic_buffer_);
  ++sonic_index_;
}

void SpeedyConnector::WriteBufferToSonic(std::int64_t index, int frames) {
  if (frames <= 0) return;
  std::int16_t* buffer = ring_.data() + FloorMod(index, ring_count_) * sonic_buffer_ * channels_;
  sonicWriteShortToStream(sonic_, buffer, frames);
  // The logged speed is the one before division by pitch, which is the speed the resampled output
  // plays at.
  pieces_.push_back({static_cast<double>(source_origin_ + index * sonic_buffer_),
                     static_cast<double>(frames),
                     std::clamp(last_speed_, kSonicMinimum, kSonicMaximum)});
}

void SpeedyConnector::Flush() {
  if (nonlinear_ != 0 && ring_count_ > 0) {
    // Buffers that were never rated go to sonic at the last speed used.
    while (sonic_index_ < write_index_) {
      WriteBufferToSonic(sonic_index_, sonic_buffer_);
      ++sonic_index_;
    }
    // The last, partly filled buffer is the end of the media: it is played too.
    WriteBufferToSonic(write_index_, write_location_);
    write_location_ = 0;
  }
  sonicFlushStream(sonic_);
  flushed_ = true;
}

std::int64_t SpeedyConnector::ReadAvailable(std::vector<float>* out) {
  sonic_out_.clear();
  for (;;) {
    // sonic is drained in chunks of up to 4096 frames until it has nothing ready.
    const int got = sonicReadShortFromStream(sonic_, read_scratch_.data(), kReadFrames);
    if (got <= 0) break;
    const std::size_t samples = static_cast<std::size_t>(got) * channels_;
    const std::size_t at = sonic_out_.size();
    sonic_out_.resize(at + samples);
    for (std::size_t i = 0; i < samples; ++i) sonic_out_[at + i] = read_scratch_[i] / 32767.0f;
  }
  const std::size_t before = out->size();
  const auto frames = static_cast<std::int64_t>(sonic_out_.size() / static_cast<std::size_t>(channels_));
  // Once the resampler holds frames it stays in use, even back at pitch 1, so the frames it holds
  // are neither lost nor reordered.
  if (pitch_ == 1 && resample_in_.empty()) {
    out->insert(out->end(), sonic_out_.begin(), sonic_out_.end());
  } else {
    Resample(sonic_out_.data(), frames, flushed_, out);
  }
  return static_cast<std::int64_t>((out->size() - before) / static_cast<std::size_t>(channels_));
}

void SpeedyConnector::Resample(const float* frames, std::int64_t count, bool last,
                               std::vector<float>* out) {
  const auto channels = static_cast<std::size_t>(channels_);
  if (resample_in_.empty()) resample_in_.assign(channels, 0.0f);  // the frame before the first
  resample_in_.insert(resample_in_.end(), frames, frames + count * channels_);
  // Two silent frames let the loop reach positions up to the last real frame.
  if (last) resample_in_.insert(resample_in_.end(), 2 * channels, 0.0f);
  const auto held = static_cast<std::int64_t>(resample_in_.size() / channels);
  // Four-point (Catmull-Rom) interpolation between frames i and i + 1.
  auto sample = [&](std::int64_t frame, std::size_t c) {
    return resample_in_[static_cast<std::size_t>(std::clamp<std::int64_t>(frame, 0, held - 1)) * channels + c];
  };
  // Frame i + 2 must be held. With 10 frames, pitch 1.5 and position 1, outputs fall at 1, 2.5, 4,
  // 5.5 and 7, which leaves the position at 8.5.
  while (resample_position_ + 2 < static_cast<double>(held)) {
    const auto i = static_cast<std::int64_t>(resample_position_);
    const auto t = static_cast<float>(resample_position_ - static_cast<double>(i));
    for (std::size_t c = 0; c < channels; ++c) {
      const float a = sample(i - 1, c), b = sample(i, c), d = sample(i + 1, c), e = sample(i + 2, c);
      out->push_back(b + 0.5f * t * (d - a + t * (2 * a - 5 * b + 4 * d - e + t * (3 * (b - d) + e - a))));
    }
    resample_position_ += pitch_;
  }
  // Keep one frame before the position for the next block.
  const auto keep_from = std::max<std::int64_t>(0, static_cast<std::int64_t>(resample_position_) - 1);
  resample_in_.erase(resample_in_.begin(), resample_in_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(keep_from) * channels));
  // In that example the frames before 7 are dropped, and the position becomes 1.5 within the three
  // frames kept.
  resample_position_ -= static_cast<double>(keep_from);
}

std::vector<SpeedyConnector::Piece> SpeedyConnector::TakePieces() {
  std::vector<Piece> taken;
  // The swap leaves pieces_ empty for the next writes.
  taken.swap(pieces_);
  return taken;
}

}  // namespace kestrel
