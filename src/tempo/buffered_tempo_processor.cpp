#include "tempo/buffered_tempo_processor.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "tempo/channel_time.h"

namespace kestrel {
namespace {

// The played stream: takes the processor's output and reports the media's time. Everything about
// the media itself (length, tags, codec) is the source channel's; the opener reads the bitrate
// there too.
class ProcessedOutput final : public audio::Source {
 public:
  // The codec is asked here: the layer registers the stream under its own lock, where asking
  // the source channel would wait for that lock.
  ProcessedOutput(BufferedTempoProcessor* processor, audio::SourceFormat format,
                  audio::Handle source)
      : processor_(processor), format_(format), source_(source) {
    audio::ChannelInfo info;
    if (audio::GetInfo(source, &info)) codec_ = info.codec;
  }

  audio::SourceFormat Format() const override { return format_; }
  std::int64_t Read(float* out, std::int64_t frames) override {
    return processor_->ReadOutput(out, frames);
  }
  bool Seek(std::int64_t frame) override { return processor_->SeekSourceFrame(frame); }
  std::int64_t LengthFrames() const override {
    const std::int64_t bytes = audio::GetLength(source_);
    if (bytes < 0) return -1;
    return bytes / (static_cast<std::int64_t>(format_.channels) * 4);
  }
  double NextFrameSeconds() const override { return processor_->NextSourceSeconds(); }
  std::optional<std::string> Tags(audio::TagBlock block) const override {
    return audio::GetTags(source_, block);
  }
  std::string CodecName() const override { return codec_; }

 private:
  BufferedTempoProcessor* processor_;
  audio::SourceFormat format_;
  audio::Handle source_;
  std::string codec_;
};

}  // namespace

audio::Handle BufferedTempoProcessor::Create(audio::Handle source, float source_sample_rate) {
  if (stream_ != 0) Destroy();  // a second Create replaces the first stream instead of leaking it
  std::int64_t start_frame = 0;
  {
    std::lock_guard lock(mutex_);
    source_ = source;
    sample_rate_ = source_sample_rate;
    ended_ = false;
    fifo_.clear();
    fifo_read_ = 0;
    audio::ChannelInfo info;
    if (!audio::GetInfo(source, &info) || info.channels <= 0 || sample_rate_ < 1) return 0;
    channels_ = info.channels;
    const std::int64_t position = audio::GetPosition(source);
    start_frame = position > 0 ? position / (static_cast<std::int64_t>(channels_) * 4) : 0;
    source_frame_ = start_frame;
    timeline_.Restart(static_cast<double>(start_frame));
    try {
      if (!StartStretcher()) return 0;
      ApplyParameters();
      AfterStart();
    } catch (const std::exception&) {
      StopStretcher();
      return 0;
    }
    PublishPosition();
  }
  // Without the lock: registering the stream asks it for the position.
  const audio::SourceFormat format{static_cast<int>(sample_rate_), channels_};
  const audio::Handle stream =
      audio::CreateSourceStream(std::make_unique<ProcessedOutput>(this, format, source), 0);
  std::lock_guard lock(mutex_);
  if (stream == 0) {
    StopStretcher();
    // What was read to prime the stretcher goes back, so a fallback starts where this began.
    if (source_frame_ != start_frame) {
      audio::SetPosition(source, start_frame * channels_ * 4, audio::kPositionFlush);
    }
    return 0;
  }
  stream_ = stream;
  return stream_;
}

void BufferedTempoProcessor::Destroy() {
  // Freeing the stream waits for a read in flight, which takes the lock: not held here.
  if (stream_ != 0) audio::FreeStream(stream_);
  std::lock_guard lock(mutex_);
  stream_ = 0;
  StopStretcher();
  source_ = 0;
  fifo_.clear();
  fifo_.shrink_to_fit();
  fifo_read_ = 0;
  read_buffer_.clear();
  read_buffer_.shrink_to_fit();
}

void BufferedTempoProcessor::SetTempo(float percent) {
  std::lock_guard lock(mutex_);
  tempo_ = percent;
  ApplyParameters();
}

void BufferedTempoProcessor::SetPitch(float semitones) {
  std::lock_guard lock(mutex_);
  pitch_ = semitones;
  ApplyParameters();
}

void BufferedTempoProcessor::SetRate(float factor) {
  std::lock_guard lock(mutex_);
  rate_ = factor;
  ApplyParameters();
}

float BufferedTempoProcessor::GetTempo() const {
  std::lock_guard lock(mutex_);
  return tempo_;
}

float BufferedTempoProcessor::GetPitch() const {
  std::lock_guard lock(mutex_);
  return pitch_;
}

float BufferedTempoProcessor::GetRate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

double BufferedTempoProcessor::GetLengthSeconds() const {
  if (stream_ == 0 || source_ == 0) return 0;
  return ChannelBytesAsSeconds(source_, audio::GetLength(source_));
}

double BufferedTempoProcessor::GetPositionSeconds() const {
  if (stream_ == 0) return 0;
  return ChannelBytesAsSeconds(stream_, audio::GetPosition(stream_));
}

void BufferedTempoProcessor::SetPositionSeconds(double seconds) {
  if (stream_ == 0) return;
  // The stream's seek comes back to SeekSourceFrame, and drops what the stream had buffered,
  // so nothing from before the seek is heard.
  audio::SetPosition(stream_, audio::SecondsToBytes(stream_, std::max(0.0, seconds)),
                     audio::kPositionFlush);
}

std::int64_t BufferedTempoProcessor::ReadOutput(float* out, std::int64_t frames) {
  std::lock_guard lock(mutex_);
  std::int64_t delivered = 0;
  try {
    while (delivered < frames) {
      const std::size_t channels = static_cast<std::size_t>(channels_);
      const auto available = static_cast<std::int64_t>((fifo_.size() - fifo_read_) / channels);
      if (available > 0) {
        const std::int64_t take = std::min(available, frames - delivered);
        const auto count = static_cast<std::size_t>(take) * channels;
        std::copy_n(fifo_.begin() + static_cast<std::ptrdiff_t>(fifo_read_), count,
                    out + static_cast<std::size_t>(delivered) * channels);
        fifo_read_ += count;
        delivered += take;
        continue;
      }
      fifo_.clear();
      fifo_read_ = 0;
      if (ended_ || Refill() == Refilled::kWaiting) break;
    }
  } catch (const std::bad_alloc&) {
    audio::Fail(audio::kErrorMemory);
    return -1;
  }
  timeline_.Consume(delivered);
  PublishPosition();
  if (delivered > 0) return delivered;
  if (ended_) {
    audio::ClearError();
    return 0;
  }
  // Nothing yet (the network is slow): the stream waits and asks again.
  audio::Fail(audio::kErrorNotAvailable);
  return -1;
}

bool BufferedTempoProcessor::SeekSourceFrame(std::int64_t frame) {
  std::lock_guard lock(mutex_);
  if (source_ == 0) return audio::Fail(audio::kErrorHandle);
  const std::int64_t bytes = frame * channels_ * 4;
  if (!audio::SetPosition(source_, bytes, audio::kPositionFlush)) return false;
  source_frame_ = frame;
  ended_ = false;
  fifo_.clear();
  fifo_read_ = 0;
  RestartStretcherAfterSeek();
  timeline_.Restart(static_cast<double>(frame));
  PublishPosition();
  return true;
}

BufferedTempoProcessor::SourceRead BufferedTempoProcessor::ReadSource(std::int64_t frames) {
  const auto samples = static_cast<std::size_t>(frames * channels_);
  if (read_buffer_.size() < samples) read_buffer_.resize(samples);
  const std::int64_t bytes = audio::GetData(source_, read_buffer_.data(), frames * channels_ * 4);
  SourceRead read;
  if (bytes < 0) {
    read.ended = true;  // the end, or a failure: nothing more comes either way
    return read;
  }
  read.frames = bytes / (static_cast<std::int64_t>(channels_) * 4);
  source_frame_ += read.frames;
  return read;
}

void BufferedTempoProcessor::AppendSamples(const float* interleaved, std::int64_t frames) {
  if (frames <= 0) return;
  // Samples already handed on are dropped before the FIFO grows.
  if (fifo_read_ > 0) {
    fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(fifo_read_));
    fifo_read_ = 0;
  }
  fifo_.insert(fifo_.end(), interleaved, interleaved + frames * channels_);
}

void BufferedTempoProcessor::AppendTimeline(double source_start, double source_frames,
                                            double output_frames) {
  timeline_.Append(source_start, source_frames, output_frames);
}

void BufferedTempoProcessor::PublishPosition() {
  const double frame = std::max(0.0, timeline_.NextSourceFrame());
  next_source_seconds_.store(frame / std::max(1.0f, sample_rate_));
}

}  // namespace kestrel
