#include "audio/decode_ahead.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio/audio_error.h"
#include "base/thread_name.h"

namespace kestrel::audio {

namespace {

// 16 pieces of 4096 frames: 1.5 s at 44.1 kHz, 512 KiB for stereo, allocated on first use.
constexpr std::size_t kPieces = 16;
constexpr std::int64_t kPieceFrames = 4096;
// How soon a stream that had nothing to give is asked again.
constexpr auto kStallRetry = std::chrono::milliseconds(10);

}  // namespace

DecodeAhead::DecodeAhead(Source& input) : input_(input), format_(input.Format()) {}

DecodeAhead::~DecodeAhead() { Stop(); }

void DecodeAhead::Start() {
  if (running()) return;
  if (pieces_.empty()) {
    pieces_.resize(kPieces);
    for (Piece& piece : pieces_) {
      piece.samples.resize(static_cast<std::size_t>(kPieceFrames * format_.channels));
    }
  }
  head_ = 0;
  count_ = 0;
  offset_ = 0;
  ahead_seconds_ = input_.NextFrameSeconds();
  stop_ = false;
  finished_ = false;
  thread_ = std::thread([this] {
    NameThisThread("kestrel-decode");
    ReadAheadLoop();
  });
}

void DecodeAhead::Stop() {
  if (!running()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  space_.notify_all();
  thread_.join();
  count_ = 0;
}

void DecodeAhead::ReadAheadLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (count_ == kPieces || finished_) {
      // Full: wait until half of it has been read. Finished: wait for Stop.
      thread_waiting_ = true;
      space_.wait(lock, [&] { return stop_ || (!finished_ && count_ <= kPieces / 2); });
      thread_waiting_ = false;
    }
    if (stop_) return;
    // The reader never touches the pieces past the ready ones: this one is the thread's.
    Piece& piece = pieces_[(head_ + count_) % kPieces];
    lock.unlock();
    piece.start_seconds = input_.NextFrameSeconds();
    const std::int64_t got = input_.Read(piece.samples.data(), kPieceFrames);
    piece.error = got < 0 ? LastError() : kOk;
    const double after = input_.NextFrameSeconds();
    lock.lock();
    piece.frames = std::max<std::int64_t>(got, -1);
    // A stream with nothing yet (kErrorNotAvailable) is asked again in a moment; the reader is
    // told so meanwhile, as it would have been reading the input itself.
    const bool stalled = got < 0 && piece.error == kErrorNotAvailable;
    finished_ = got <= 0 && !stalled;
    ahead_seconds_ = after;
    ++count_;
    if (reader_waiting_) ready_.notify_one();
    if (stalled) space_.wait_for(lock, kStallRetry, [&] { return stop_; });
  }
}

std::int64_t DecodeAhead::Read(float* out, std::int64_t frames) {
  const int channels = format_.channels;
  std::unique_lock lock(mutex_);
  std::int64_t done = 0;
  while (done < frames) {
    if (count_ == 0) {
      if (done > 0 || !running()) break;
      reader_waiting_ = true;
      ready_.wait(lock, [&] { return count_ > 0; });
      reader_waiting_ = false;
    }
    const Piece& piece = pieces_[head_];
    if (piece.frames <= 0) {
      if (done > 0) break;
      if (piece.frames < 0 && piece.error == kErrorNotAvailable) {
        head_ = (head_ + 1) % kPieces;  // a stall is told once
        --count_;
        if (thread_waiting_ && count_ <= kPieces / 2) space_.notify_one();
        return Fail(kErrorNotAvailable), -1;
      }
      // The end or a failure stays at the head: every later read answers the same.
      if (piece.frames < 0) return Fail(piece.error), -1;
      ClearError();
      return 0;
    }
    const std::int64_t count = std::min(piece.frames - offset_, frames - done);
    std::memcpy(out + done * channels, piece.samples.data() + offset_ * channels,
                static_cast<std::size_t>(count * channels) * sizeof(float));
    done += count;
    offset_ += count;
    if (offset_ == piece.frames) {
      head_ = (head_ + 1) % kPieces;
      --count_;
      offset_ = 0;
      if (thread_waiting_ && count_ <= kPieces / 2) space_.notify_one();
    }
  }
  ClearError();
  return done;
}

bool DecodeAhead::Seek(std::int64_t frame) {
  const auto place = static_cast<std::int64_t>(NextFrameSeconds() * format_.sample_rate + 0.5);
  Stop();
  const bool moved = input_.Seek(frame);
  const int error = LastError();
  if (!moved) input_.Seek(place);
  Start();
  if (!moved) return Fail(error == kOk ? kErrorPosition : error);
  ClearError();
  return true;
}

double DecodeAhead::NextFrameSeconds() const {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return ahead_seconds_;
  const Piece& piece = pieces_[head_];
  if (piece.frames <= 0) return piece.start_seconds;
  return piece.start_seconds + static_cast<double>(offset_) / format_.sample_rate;
}

}  // namespace kestrel::audio
