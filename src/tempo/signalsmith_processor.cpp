/*
 * Adapts a StretchEngine, a SpectralStretch unless one is passed in, to BufferedTempoProcessor.
 * StartStretcher configures the engine from the chosen preset at the stream's sample rate.
 * AfterStart then feeds one latency's worth of source and throws the output away. Each Refill
 * reads source, turns the requested speed into an output length and calls RunEngine. RunEngine
 * deinterleaves read_buffer_ into per-channel buffers, runs the engine, interleaves the result and
 * appends it with the source span it stands for. At end of source, PlayOutTail feeds silence to
 * flush the engine. engine_origin_ maps the engine's input positions, which restart at 0 after
 * each Reset, to source frames.
 */
#include "tempo/signalsmith_processor.h"

#include <algorithm>
#include <cmath>

#include "storage/settings.h"
#include "tempo/phase_vocoder_stretch.h"

namespace kestrel {

SignalsmithProcessor::SignalsmithProcessor(std::unique_ptr<StretchEngine> engine)
    : engine_(engine ? std::move(engine) : std::make_unique<SpectralStretch>()) {}

float SignalsmithProcessor::TonalityFraction(int tonality_limit_hz, float sample_rate) {
  // A limit in hertz as a fraction of the sample rate; for example 8000 Hz at 44100 Hz gives about
  // 0.181. A non-positive value gives 0, which leaves the whole spectrum tonal.
  if (tonality_limit_hz <= 0 || sample_rate <= 0) return 0;
  return static_cast<float>(tonality_limit_hz) / sample_rate;
}

bool SignalsmithProcessor::StartStretcher() {
  const Settings& settings = TheSettings();
  // The setting is clamped to preset 0 or 1.
  const Preset& preset = kPresets[std::clamp(settings.signalsmith_preset, 0, 1)];
  const auto rate = static_cast<std::int64_t>(sample_rate_);
  // Block and hop are given in thousandths of a second; for example 15 at 44100 Hz gives 661
  // samples after integer division.
  engine_->Configure(channels_, static_cast<int>(rate * preset.block_per_mille / 1000),
                     static_cast<int>(rate * preset.interval_per_mille / 1000), preset.split);
  // started_ is set first because SetTransposition does nothing while it is false. Transposition
  // has to follow Configure, which clears it.
  started_ = true;
  SetTransposition();
  engine_->Reset();
  engine_origin_ = source_frame_;
  const auto channels = static_cast<std::size_t>(channels_);
  inputs_.assign(channels, {});
  outputs_.assign(channels, {});
  input_pointers_.assign(channels, nullptr);
  output_pointers_.assign(channels, nullptr);
  return true;
}

void SignalsmithProcessor::AfterStart() {
  // Priming: the engine's latency worth of the source goes through and its output is dropped,
  // so what is heard first is the beginning of the media.
  const int latency = engine_->InputLatency() + engine_->OutputLatency();
  if (latency <= 0) return;
  // Whatever frames arrive are pushed through at ratio 1 and not kept.
  const SourceRead read = ReadSource(latency);
  if (read.frames > 0) RunEngine(static_cast<int>(read.frames), static_cast<int>(read.frames), false);
}

void SignalsmithProcessor::StopStretcher() {
  started_ = false;
  inputs_.clear();
  outputs_.clear();
  input_pointers_.clear();
  output_pointers_.clear();
  interleaved_.clear();
  interleaved_.shrink_to_fit();
}

void SignalsmithProcessor::RestartStretcherAfterSeek() {
  // Reset rewinds the engine's input positions to 0, so the origin moves to the current source
  // frame, and the pitch is applied again.
  if (!started_) return;
  engine_->Reset();
  SetTransposition();
  engine_origin_ = source_frame_;
}

void SignalsmithProcessor::ApplyParameters() {
  // Tempo and rate are read at each refill; the pitch goes to the engine at once.
  SetTransposition();
}

void SignalsmithProcessor::SetTransposition() {
  if (!started_) return;
  engine_->SetTransposeSemitones(pitch_, TonalityFraction(TheSettings().tonality_limit, sample_rate_));
}

BufferedTempoProcessor::Refilled SignalsmithProcessor::Refill() {
  // Once the source has ended, with no channels, or before the stretcher starts, there is nothing
  // more to give.
  if (ended_ || channels_ == 0 || !started_) return Refilled::kEnded;
  const SourceRead read = ReadSource(kRefillFrames);
  if (read.ended) {
    ended_ = true;
    PlayOutTail();
    return Refilled::kEnded;
  }
  if (read.frames == 0) return Refilled::kWaiting;
  const double ratio = std::clamp(RequestedSpeed(), kMinimumRatio, kMaximumRatio);
  const auto frames = static_cast<double>(read.frames);
  // Frames read over the ratio, rounded, and at least 1; for example 4096 frames at speed 1.25
  // give 3277.
  const int output_frames = std::max(1, static_cast<int>(std::floor(frames / ratio + 0.5)));
  RunEngine(static_cast<int>(read.frames), output_frames, true);
  return Refilled::kSome;
}

void SignalsmithProcessor::PlayOutTail() {
  // The last latency's worth of the media is still inside the engine: silence pushes it out.
  const double fed = static_cast<double>(source_frame_ - engine_origin_);
  // Source frames fed but not yet covered by output. Example: 10000 fed, next output at 8000,
  // ratio 2 gives 1000 output frames from 2000 silent input frames.
  const double remaining = fed - engine_->NextOutputInputPosition();
  if (remaining <= 0) return;
  const double ratio = std::clamp(RequestedSpeed(), kMinimumRatio, kMaximumRatio);
  const int output_frames = std::max(1, static_cast<int>(std::ceil(remaining / ratio)));
  const int input_frames = std::max(1, static_cast<int>(std::lround(output_frames * ratio)));
  const auto samples = static_cast<std::size_t>(input_frames) * channels_;
  if (read_buffer_.size() < samples) read_buffer_.resize(samples);
  // The silence goes into read_buffer_, which RunEngine deinterleaves from.
  std::fill_n(read_buffer_.begin(), samples, 0.0f);
  RunEngine(input_frames, output_frames, true);
}

void SignalsmithProcessor::RunEngine(int input_frames, int output_frames, bool keep) {
  const auto channels = static_cast<std::size_t>(channels_);
  for (std::size_t c = 0; c < channels; ++c) {
    auto& input = inputs_[c];
    auto& output = outputs_[c];
    if (input.size() < static_cast<std::size_t>(input_frames)) input.resize(static_cast<std::size_t>(input_frames));
    if (output.size() < static_cast<std::size_t>(output_frames)) output.resize(static_cast<std::size_t>(output_frames));
    // read_buffer_ holds interleaved frames; each channel's samples are copied out.
    for (int i = 0; i < input_frames; ++i) input[static_cast<std::size_t>(i)] = read_buffer_[static_cast<std::size_t>(i) * channels + c];
    input_pointers_[c] = input.data();
    output_pointers_[c] = output.data();
  }
  // The engine's input positions before and after the call bound the source span this output
  // stands for.
  const double before = engine_->NextOutputInputPosition();
  engine_->Process(input_pointers_.data(), input_frames, output_pointers_.data(), output_frames);
  const double after = engine_->NextOutputInputPosition();
  // Priming stops here: its output never reaches the samples or the timeline.
  if (!keep) return;
  interleaved_.resize(static_cast<std::size_t>(output_frames) * channels);
  for (std::size_t c = 0; c < channels; ++c) {
    for (int i = 0; i < output_frames; ++i) {
      interleaved_[static_cast<std::size_t>(i) * channels + c] = outputs_[c][static_cast<std::size_t>(i)];
    }
  }
  AppendSamples(interleaved_.data(), output_frames);
  // Adding engine_origin_ turns the engine's input position into a source frame.
  AppendTimeline(static_cast<double>(engine_origin_) + before, after - before, output_frames);
}

}  // namespace kestrel
