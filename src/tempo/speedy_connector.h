#pragma once

#include <cstdint>
#include <vector>

#include "tempo/speedy_analyser.h"

struct sonicStreamStruct;

namespace kestrel {

// Between the source and sonic: with the nonlinear factor on, input is cut into 10 ms buffers,
// each buffer is rated by the analyser a little ahead of being stretched (it needs 12 frames of
// look-ahead), and sonic plays it at the speed its tension asks for; the average speed follows
// the requested one. With the factor 0 it is a plain sonic time-stretch at that speed.
class SpeedyConnector {
 public:
  // One stretch of source handed to sonic, and the speed it was played at.
  struct Piece {
    double source_start;   // frames
    double source_frames;
    double speed;
  };

  // Throws std::bad_alloc when sonic cannot be created. `source_origin` is the source frame of
  // the first frame that will be written.
  SpeedyConnector(int sample_rate, int channels, double nonlinear_factor, std::int64_t source_origin);
  ~SpeedyConnector();
  SpeedyConnector(const SpeedyConnector&) = delete;
  SpeedyConnector& operator=(const SpeedyConnector&) = delete;

  // The target speed R, held to sonic's range [0.05, 20].
  void SetSpeed(double speed);
  // The pitch factor. sonic 0.2.0 shifts the pitch of one channel only (its rate and pitch
  // paths mix up interleaved channels), so sonic stretches by speed / pitch and the output is
  // resampled here by the pitch factor: the same method, done right for every channel count.
  void SetPitch(double factor);

  // Interleaved float frames.
  void Write(const float* frames, std::int64_t count);
  // Writes what is still held (at the last speed) and has sonic play out its input.
  void Flush();
  // Appends everything sonic has ready to `out` (interleaved float); returns the frames added.
  std::int64_t ReadAvailable(std::vector<float>* out);
  // The pieces written to sonic since the last call, in order.
  std::vector<Piece> TakePieces();

  int sonic_buffer_frames() const { return sonic_buffer_; }
  int ring_buffers() const { return ring_count_; }
  double target_speed() const { return target_; }

 private:
  void WriteFrame(const float* frame);
  void Step();
  void WriteBufferToSonic(std::int64_t index, int frames);
  void SetSonicSpeed(double speed);
  // Resamples `frames` frames of sonic's output by the pitch factor onto `out`; with `last`, the
  // frames still held are played out too.
  void Resample(const float* frames, std::int64_t count, bool last, std::vector<float>* out);

  sonicStreamStruct* sonic_;
  SpeedyAnalyser analyser_;
  SpeedFromTension speed_from_tension_;
  double target_ = 1;
  double nonlinear_;
  double feedback_strength_ = 0.1;
  double last_speed_ = 1;
  int channels_;
  int sonic_buffer_;   // frames in one 10 ms buffer
  int speedy_buffer_;  // the analyser's frame size
  int ring_count_ = 0;
  std::vector<std::int16_t> ring_;  // ring_count_ buffers of sonic_buffer_ × channels_
  std::vector<std::int16_t> mono_;
  std::vector<float> clamped_;
  std::vector<std::int16_t> read_scratch_;
  std::int64_t write_index_ = 0;     // the buffer the next input frame goes into
  int write_location_ = 0;           // and its place in it
  std::int64_t speedy_index_ = 0;    // the next buffer to analyse
  std::int64_t sonic_index_ = 0;     // the next buffer to hand to sonic
  std::int64_t source_origin_;
  std::int64_t linear_written_ = 0;  // frames written straight to sonic (factor 0)
  std::vector<Piece> pieces_;
  double pitch_ = 1;
  bool flushed_ = false;
  std::vector<float> sonic_out_;    // sonic's output as float
  std::vector<float> resample_in_;  // frames not yet resampled, with one before the position
  double resample_position_ = 1;    // in resample_in_, in frames
};

// A float sample as sonic's 16-bit value: ×32768, held to the 16-bit range first so full-scale
// samples do not wrap round into loud clicks.
std::int16_t ToSonicSample(float sample);

}  // namespace kestrel
