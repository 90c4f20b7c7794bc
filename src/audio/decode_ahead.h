#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/source.h"

// Decoding ahead on a thread of its own ("kestrel-decode"): a seekable source is read into a
// queue of pieces while the reader works on the pieces before, so decoding and the work that
// follows it (the tempo stream's stretching) run on two cores instead of one after the other.
// The thread sleeps while the queue is more than half full, so it wakes about once per half a
// queue, not once per piece.
//
// Threads: Start, Stop, Read, Seek and NextFrameSeconds come from one reader at a time (the tempo
// stream calls them under its own lock); the input is read on the decoding thread meanwhile, so
// its other calls (length, tags) must be safe beside a read, as a decoding channel's are.
namespace kestrel::audio {

class DecodeAhead {
 public:
  explicit DecodeAhead(Source& input);  // the input outlives this
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  bool running() const { return thread_.joinable(); }
  // Reads ahead from where the input is now.
  void Start();
  // Stops reading ahead and forgets what was read: the input is then past the reader's place,
  // wherever the thread left it (the caller seeks it).
  void Stop();

  // As Source::Read: up to `frames` frames, waiting only when nothing is ready yet; 0 at the
  // input's end, -1 (with its error) when the input failed.
  std::int64_t Read(float* out, std::int64_t frames);
  // Moves the input to `frame` and reads ahead from there. On failure the input is put back at
  // the reader's place, so nothing is skipped.
  bool Seek(std::int64_t frame);
  // The input time, in seconds, of the next frame Read gives.
  double NextFrameSeconds() const;

 private:
  struct Piece {
    std::vector<float> samples;
    std::int64_t frames = 0;  // 0: the input's end; -1: its failure (error)
    int error = 0;
    double start_seconds = 0;
  };

  void ReadAheadLoop();

  Source& input_;
  const SourceFormat format_;
  std::thread thread_;
  mutable std::mutex mutex_;  // everything below; a piece's samples belong to whoever holds it
  std::condition_variable space_;  // the decoding thread waits for room
  std::condition_variable ready_;  // the reader waits for a piece
  std::vector<Piece> pieces_;
  std::size_t head_ = 0;      // the reader's piece
  std::size_t count_ = 0;     // pieces ready, from head_ on
  std::int64_t offset_ = 0;   // frames of the head piece already read
  double ahead_seconds_ = 0;  // the input's place after the last piece read into the queue
  bool stop_ = false;
  bool finished_ = false;     // the decoding thread has queued the end or a failure
  bool thread_waiting_ = false;
  bool reader_waiting_ = false;
};

}  // namespace kestrel::audio
