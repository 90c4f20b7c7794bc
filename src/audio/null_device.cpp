#include "audio/null_device.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "audio/audio_error.h"
#include "audio/layer.h"
#include "base/thread_name.h"

namespace kestrel::audio {

namespace {

constexpr int kFastChunkFrames = 1024;
// How long the fast clock waits for a stalled channel before it lets time pass anyway.
constexpr auto kStallPatience = std::chrono::milliseconds(200);
// The stepped clock waits longer: a test has asked for exactly this much sound, and a loaded
// machine may take a while to decode it.
constexpr auto kSteppedStallPatience = std::chrono::seconds(10);
// The renderer waits for a late channel as long as it takes: what it writes is all of the sound.
constexpr auto kRenderPatience = std::chrono::hours(24);

// For start-up measurements: with KESTREL_MARK_FIRST_AUDIO=PATH set, the first mix handed out
// that holds a non-silent sample writes the CLOCK_MONOTONIC time in nanoseconds, and a newline,
// to PATH; once per process, never again. Without the variable it does nothing.
void MarkFirstAudio(const float* samples, std::size_t count) {
  static const char* const path = std::getenv("KESTREL_MARK_FIRST_AUDIO");
  static std::atomic<bool> marked{false};
  if (path == nullptr || *path == '\0' || marked.load(std::memory_order_relaxed)) return;
  if (std::all_of(samples, samples + count, [](float sample) { return sample == 0.0f; })) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (marked.exchange(true)) return;
  char text[32];
  const std::int64_t nanoseconds =
      static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  char* end = std::to_chars(text, text + sizeof text - 1, nanoseconds).ptr;
  *end++ = '\n';
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  [[maybe_unused]] const ssize_t written =
      ::write(file, text, static_cast<std::size_t>(end - text));
  ::close(file);
}

}  // namespace

NullDevice::NullDevice(int mix_rate, std::string render_path)
    : mix_rate_(mix_rate), render_path_(std::move(render_path)) {}

NullDevice::~NullDevice() {
  Stop();
  std::lock_guard lock(recording_mutex_);
  recording_.Close();
}

bool NullDevice::Start() {
  buffer_.assign(static_cast<std::size_t>(std::max(kFastChunkFrames, mix_rate_ / 100)) *
                     kOutputChannels,
                 0.0f);
  if (!render_path_.empty() && !SetRecording(render_path_)) return false;
  stop_ = false;
  thread_ = std::thread([this] {
    NameThisThread(render_path_.empty() ? "kestrel-null-out" : "kestrel-render");
    Run();
  });
  return true;
}

void NullDevice::Stop() {
  stop_ = true;
  {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.null_step_mutex);  // a stepped clock waiting for frames
  }
  TheLayer().null_step_changed.notify_all();
  WakeSleepingDevices();
  if (thread_.joinable()) thread_.join();
}

bool NullDevice::SetRecording(const std::string& wav_path) {
  std::lock_guard lock(recording_mutex_);
  const bool closed = recording_.Close();
  if (wav_path.empty()) return closed ? true : Fail(kErrorFileOpen);
  if (!recording_.Open(wav_path, mix_rate_, kOutputChannels)) return Fail(kErrorFileOpen);
  return true;
}

void NullDevice::Record(const float* samples, int frames) {
  std::lock_guard lock(recording_mutex_);
  if (recording_.is_open()) recording_.Write(samples, frames);
}

bool NullDevice::FillsItsOwnRings() const {
  const Layer& layer = TheLayer();
  return !render_path_.empty() || (!layer.null_stepped.load() && layer.null_speed.load() <= 0);
}

MixReadiness NullDevice::WaitForData(int frames, std::chrono::milliseconds patience) {
  MixReadiness readiness = CheckMixReadiness(frames);
  if (readiness != MixReadiness::kWaitingForData || stop_) return readiness;
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (FillsItsOwnRings()) {
      // Filled here: no thread to wake, no pass to wait for, and on a loaded machine no stall
      // of the update thread can let time pass over a channel that has more to give.
      FillPlayingChannels();
    } else {
      WakeUpdateThread();
    }
    readiness = CheckMixReadiness(frames);
    if (readiness != MixReadiness::kWaitingForData || stop_) return readiness;
    if (std::chrono::steady_clock::now() >= give_up) return MixReadiness::kReady;
    WaitForUpdatePass(10);  // a live source with nothing yet: look again in a moment
  }
}

void NullDevice::Mix(int frames) {
  const auto hand_on = [this](const float* samples, int count) {
    MarkFirstAudio(samples, static_cast<std::size_t>(count) * kOutputChannels);
    Record(samples, count);
  };
  // One channel alone goes from its ring straight into the recording; several are mixed first.
  int given = MixOutputInPlace(frames, hand_on);
  if (given < 0) {
    MixOutput(buffer_.data(), frames);
    given = frames;
    hand_on(buffer_.data(), frames);
  }
  if (given < frames) {
    std::fill(buffer_.begin(), buffer_.begin() + (frames - given) * kOutputChannels, 0.0f);
    hand_on(buffer_.data(), frames - given);
  }
  // Untimed, the device fills its rings itself; the update thread only reports ends for it.
  if (UpdateThreadNeeded(!FillsItsOwnRings())) WakeUpdateThread();
}

void NullDevice::MixWhenReady(std::chrono::milliseconds patience) {
  const std::uint64_t requests = PlayRequestsSeen();
  if (WaitForData(kFastChunkFrames, patience) == MixReadiness::kNothingPlaying) {
    SleepUntilPlayRequested(requests, stop_);
    return;
  }
  if (stop_) return;
  // The renderer's file ends where the sound does; a null device mixes whole chunks, as a
  // sound card would.
  const int frames = render_path_.empty() ? kFastChunkFrames : FramesLeftToMix(kFastChunkFrames);
  if (frames > 0) {
    Mix(frames);
    return;
  }
  // Every playing channel has handed out its last frame: this mix only tells them so (they
  // drain and their end is reported); no time passes and nothing is recorded.
  MixOutput(buffer_.data(), kFastChunkFrames);
  WakeUpdateThread();
}

void NullDevice::MixHandedOutFrames() {
  Layer& layer = TheLayer();
  int frames = 0;
  {
    std::unique_lock lock(layer.null_step_mutex);
    layer.null_step_changed.wait(lock, [&] {
      return stop_ || !layer.null_stepped || layer.null_frames_due > 0;
    });
    if (stop_ || !layer.null_stepped || layer.null_frames_due == 0) return;
    frames = static_cast<int>(std::min<std::int64_t>(kFastChunkFrames, layer.null_frames_due));
  }
  // Time passes whether or not something plays; what plays is waited for.
  WaitForData(frames, kSteppedStallPatience);
  if (stop_) return;
  Mix(frames);
  {
    std::lock_guard lock(layer.null_step_mutex);
    layer.null_frames_due -= std::min<std::int64_t>(frames, layer.null_frames_due);
  }
  layer.null_step_changed.notify_all();
}

void NullDevice::Run() {
  using Clock = std::chrono::steady_clock;
  const int real_time_chunk = std::max(mix_rate_ / 100, 1);  // 10 ms
  double paced_speed = -1;
  Clock::time_point pace_start;
  std::int64_t paced_frames = 0;
  while (!stop_) {
    TheLayer().device_wakeups.fetch_add(1, std::memory_order_relaxed);
    if (!render_path_.empty()) {
      MixWhenReady(kRenderPatience);
      continue;
    }
    if (TheLayer().null_stepped.load()) {
      paced_speed = -1;
      MixHandedOutFrames();
      continue;
    }
    const double speed = TheLayer().null_speed.load();
    const int frames = real_time_chunk;
    if (speed <= 0) {
      paced_speed = speed;
      MixWhenReady(kStallPatience);
      continue;
    }
    {
      const std::uint64_t requests = PlayRequestsSeen();
      if (CheckMixReadiness(frames) == MixReadiness::kNothingPlaying) {
        // Nothing to hear: no clock to keep. The pace starts afresh when something plays.
        SleepUntilPlayRequested(requests, stop_);
        paced_speed = -1;
        continue;
      }
      if (speed != paced_speed) {
        paced_speed = speed;
        pace_start = Clock::now();
        paced_frames = 0;
      }
      const double due_seconds = static_cast<double>(paced_frames) / mix_rate_ / speed;
      std::this_thread::sleep_until(
          pace_start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(due_seconds)));
      paced_frames += frames;
    }
    Mix(frames);
  }
}

}  // namespace kestrel::audio
