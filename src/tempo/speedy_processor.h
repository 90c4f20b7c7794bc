#pragma once

#include <memory>
#include <vector>

#include "tempo/buffered_tempo_processor.h"
#include "tempo/speedy_connector.h"

namespace kestrel {

// The Speedy processor: nonlinear speech speed-up. The analyser rates each 10 ms of the source
// and sonic stretches it, faster through steady sounds and silence, slower through transitions,
// while the average follows the requested speed. With [Speedy] NonlinearSpeedup off it is a
// plain sonic time-stretch.
class SpeedyProcessor final : public BufferedTempoProcessor {
 public:
  static constexpr std::int64_t kRefillFrames = 2048;
  // The stretch factor handed to the connector is held to this range.
  static constexpr double kMinimumSpeed = 0.1;
  static constexpr double kMaximumSpeed = 6;

  SpeedyProcessor() = default;
  ~SpeedyProcessor() override { Destroy(); }

  int GetAlgorithm() const override { return kTempoAlgorithmSpeedy; }

 private:
  bool StartStretcher() override;
  void StopStretcher() override { connector_.reset(); }
  void RestartStretcherAfterSeek() override;
  void ApplyParameters() override;
  Refilled Refill() override;
  void TakeWhatSonicMade();

  bool nonlinear_ = true;
  std::unique_ptr<SpeedyConnector> connector_;
  std::vector<float> made_;
};

}  // namespace kestrel
