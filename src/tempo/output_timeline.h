#pragma once

#include <cstdint>
#include <deque>

namespace kestrel {

// Where the stretched output stands in the media's own time. Each piece of output appended is
// described by the stretch of source it was made from; as output frames are handed on, the
// source time of the next one is interpolated within its piece. Positions are in source frames.
class OutputTimeline {
 public:
  // Nothing queued; the next output frame stands for `source_frame`.
  void Restart(double source_frame);
  // `output_frames` more frames of output were made from `source_frames` of source starting at
  // `source_start`.
  void Append(double source_start, double source_frames, double output_frames);
  // `output_frames` frames of output were handed on.
  void Consume(std::int64_t output_frames);
  // The source frame the next output frame stands for.
  double NextSourceFrame() const { return next_; }

 private:
  struct Piece {
    double source_start;
    double source_frames;
    double output_frames;
  };
  void Update();

  std::deque<Piece> pieces_;
  double consumed_in_front_ = 0;  // output frames already handed on from the front piece
  double next_ = 0;
};

}  // namespace kestrel
