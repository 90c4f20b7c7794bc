/*
 * Drives a SpeedyConnector for the buffered tempo processor. Each Refill writes up to 2048 source
 * frames, moves what sonic produced into the sample queue, and adds each piece's source span and
 * output length to the timeline.
 */
#include "tempo/speedy_processor.h"

#include <algorithm>
#include <cmath>

#include "storage/settings.h"

namespace kestrel {

bool SpeedyProcessor::StartStretcher() {
  nonlinear_ = TheSettings().nonlinear_speedup;
  RestartStretcherAfterSeek();
  return connector_ != nullptr;
}

void SpeedyProcessor::RestartStretcherAfterSeek() {
  // A new sonic stream and a new analyser: averages and histories start again.
  connector_.reset();
  // The old sonic stream goes first, and the new connector counts source positions from
  // source_frame_.
  connector_ = std::make_unique<SpeedyConnector>(static_cast<int>(sample_rate_), channels_,
                                                 nonlinear_ ? 1.0 : 0.0, source_frame_);
  ApplyParameters();
}

void SpeedyProcessor::ApplyParameters() {
  if (!connector_) return;
  connector_->SetSpeed(std::clamp(RequestedSpeed(), kMinimumSpeed, kMaximumSpeed));
  // Semitones become a factor here: +12 gives 2 and -12 gives 0.5.
  connector_->SetPitch(std::pow(2.0, pitch_ / 12.0));
}

BufferedTempoProcessor::Refilled SpeedyProcessor::Refill() {
  if (ended_ || !connector_) return Refilled::kEnded;
  const SourceRead read = ReadSource(kRefillFrames);
  if (read.ended) {
    ended_ = true;
    connector_->Flush();
    TakeWhatSonicMade();
    return Refilled::kEnded;
  }
  if (read.frames == 0) return Refilled::kWaiting;
  connector_->Write(read_buffer_.data(), read.frames);
  TakeWhatSonicMade();
  return Refilled::kSome;
}

void SpeedyProcessor::TakeWhatSonicMade() {
  made_.clear();
  const std::int64_t frames = connector_->ReadAvailable(&made_);
  AppendSamples(made_.data(), frames);
  for (const SpeedyConnector::Piece& piece : connector_->TakePieces()) {
    // Output length is frames / speed, so 441 frames at speed 2 give 220.5.
    AppendTimeline(piece.source_start, piece.source_frames, piece.source_frames / piece.speed);
  }
}

}  // namespace kestrel
