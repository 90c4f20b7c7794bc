/*
 * Maps output frames back to source frames. Append queues pieces, each pairing an output length
 * with the source span it came from. Consume retires pieces from the front as output is handed on.
 * Update places next_ by linear interpolation inside the front piece. Restart drops every piece
 * and sets the position directly.
 */
#include "tempo/output_timeline.h"

#include <algorithm>

namespace kestrel {

void OutputTimeline::Restart(double source_frame) {
  pieces_.clear();
  consumed_in_front_ = 0;
  next_ = source_frame;
}

void OutputTimeline::Append(double source_start, double source_frames, double output_frames) {
  // Empty or negative pieces are skipped, which also keeps Update from dividing by zero.
  if (output_frames <= 0) return;
  pieces_.push_back({source_start, source_frames, output_frames});
  Update();
}

void OutputTimeline::Consume(std::int64_t output_frames) {
  double left = static_cast<double>(output_frames);
  // Output consumed past all queued pieces is ignored; next_ then stays at the end of the last
  // piece.
  while (left > 0 && !pieces_.empty()) {
    Piece& front = pieces_.front();
    const double here = std::min(left, front.output_frames - consumed_in_front_);
    consumed_in_front_ += here;
    left -= here;
    if (consumed_in_front_ >= front.output_frames) {
      // The piece is used up: the next output stands for its end until another piece says more.
      next_ = front.source_start + front.source_frames;
      pieces_.pop_front();
      consumed_in_front_ = 0;
    }
  }
  Update();
}

void OutputTimeline::Update() {
  if (pieces_.empty()) return;
  const Piece& front = pieces_.front();
  // Example: 1000 source frames made into 500 output frames, 200 of them consumed, gives start +
  // 1000 × 0.4 = start + 400.
  next_ = front.source_start + front.source_frames * (consumed_in_front_ / front.output_frames);
}

}  // namespace kestrel
