// The effect chain and MP3 recording against ffmpeg on the same input in the same run.
//
// 1. Every DSP effect on at once (a reverb, echo, EQ preamp and three bands, compressor, stereo
//    width, center cancel), 44.1 kHz stereo, one thread, in 1024-frame calls as the mixer makes
//    them: the realtime factor, against `ffmpeg -af` with the nearest chain of its own filters
//    (aecho, three equalizer bands, volume, acompressor, stereotools, and a multi-tap aecho for
//    the reverb). Run with the Freeverb and again with the I3DL2 reverb.
//    Rounds alternate which runs first; the ratio is the median of the rounds' ratios, with the
//    CPU times beside the wall times (the chain's thread, ffmpeg's process).
// 2. The cost of one 10 ms call (441 frames) of that chain in a tight loop: p99 and worst, as a
//    share of the 10 ms period a real-time callback has; and the chain as it runs while playing
//    in real time: a file played through the audio layer's update thread on the null device at
//    real speed, with the I3DL2 chain in its effect slots, every call of the chain timed
//    (p99 and worst of the call's time over the audio it covers).
// 3. Decoding a FLAC file as fast as possible and encoding it to MP3 at 192 kbit/s with the
//    recording's encoder (decode and encode on one thread), against
//    `ffmpeg -c:a libmp3lame -b:a 192k` on the same file.
//
//   kestrel_effects_bench [--cache DIR] [--rounds N]
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/bench_inputs.h"
#include "audio/figures.h"
#include "audio/peer_process.h"
#include "effects/decoded_input.h"
#include "effects/center_cancel.h"
#include "effects/compressor.h"
#include "effects/echo.h"
#include "effects/equalizer.h"
#include "effects/fdn_reverb.h"
#include "effects/freeverb.h"
#include "effects/stereo_width.h"
#include "recording/file_encoder.h"
#include "storage/settings.h"

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSeconds = 120;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

EffectValues ChainValues() {
  EffectValues values = DefaultEffectValues();
  values[4] = 30;    // Reverb Mix
  values[14] = 300;  // Echo Delay
  values[17] = -3;   // EQ Preamp
  values[18] = 4;
  values[19] = -3;
  values[20] = 5;
  values[21] = -20;  // Comp Threshold
  values[26] = 150;  // Stereo Width
  values[27] = 50;   // Center Cancel
  return values;
}

std::vector<std::unique_ptr<DspStage>> Chain(const EffectValues& values, bool freeverb) {
  std::vector<std::unique_ptr<DspStage>> chain;
  if (freeverb) {
    chain.push_back(std::make_unique<Freeverb>(values, kRate, 2));
  } else {
    chain.push_back(std::make_unique<FdnReverb>(FdnReverb::Kind::kI3dl2, values, kRate, 2));
  }
  chain.push_back(std::make_unique<Echo>(values, kRate, 2));
  chain.push_back(std::make_unique<EqPreamp>(values, kRate, 2));
  chain.push_back(std::make_unique<EqBand>(values, kRate, 2, 18, 50.0f));
  chain.push_back(std::make_unique<EqBand>(values, kRate, 2, 19, 1000.0f));
  chain.push_back(std::make_unique<EqBand>(values, kRate, 2, 20, 12000.0f));
  chain.push_back(std::make_unique<Compressor>(values, kRate, 2));
  chain.push_back(std::make_unique<StereoWidth>(values, kRate, 2));
  chain.push_back(std::make_unique<CenterCancel>(values, kRate, 2));
  return chain;
}

// Wall seconds to run the whole input through the chain in calls of `call_frames` (the thread's
// CPU seconds in `cpu_seconds`); each call's time in `call_seconds` when given.
double RunChain(std::vector<float> samples, bool freeverb, int call_frames,
                std::vector<double>* call_seconds = nullptr, double* cpu_seconds = nullptr) {
  const EffectValues values = ChainValues();
  auto chain = Chain(values, freeverb);
  const int frames = static_cast<int>(samples.size() / 2);
  const double cpu_start = ThreadCpuSeconds();
  const auto start = Clock::now();
  for (int done = 0; done < frames; done += call_frames) {
    const int n = std::min(call_frames, frames - done);
    const auto call_start = Clock::now();
    for (auto& stage : chain) stage->Process(samples.data() + 2 * done, n, 2, kRate);
    if (call_seconds) call_seconds->push_back(Seconds(Clock::now() - call_start));
  }
  if (cpu_seconds) *cpu_seconds = ThreadCpuSeconds() - cpu_start;
  return Seconds(Clock::now() - start);
}

// The nearest ffmpeg chain: the reverb as a multi-tap echo network.
std::vector<std::string> FfmpegChain(const fs::path& input) {
  return {"ffmpeg", "-hide_banner", "-nostdin", "-threads", "1", "-filter_threads", "1",
          "-i", input.string(), "-af",
          "aecho=0.7:0.7:37|53|79|113|149|199:0.5|0.4|0.35|0.3|0.25|0.2,"
          "aecho=0.7:0.3:300:0.4,"
          "volume=-3dB,"
          "equalizer=f=50:t=o:w=2.5:g=4,equalizer=f=1000:t=o:w=2.5:g=-3,"
          "equalizer=f=12000:t=o:w=2.5:g=5,"
          "acompressor=threshold=-20dB:ratio=4:attack=20:release=200,"
          "stereotools=slev=1.5",
          "-f", "null", "-"};
}

// Wall seconds of each stage alone over the input, in 1024-frame calls.
std::vector<double> StageSeconds(const std::vector<float>& input) {
  const EffectValues values = ChainValues();
  auto chain = Chain(values, false);
  std::vector<double> seconds;
  for (auto& stage : chain) {
    std::vector<float> samples = input;
    const int frames = static_cast<int>(samples.size() / 2);
    const auto start = Clock::now();
    for (int done = 0; done < frames; done += 1024) {
      stage->Process(samples.data() + 2 * done, std::min(1024, frames - done), 2, kRate);
    }
    seconds.push_back(Seconds(Clock::now() - start));
  }
  return seconds;
}

// Marks put around the chain in a channel's effect slots: the first notes when the chain starts
// on a block, the last how long it took and how many frames the block held.
struct CallTimes {
  std::mutex mutex;
  std::vector<double> seconds, shares;  // each call's time, and that time over its audio's
  std::vector<double> cpu_shares;       // the same with the thread's CPU time (no preemption)
  std::vector<int> frames;
  Clock::time_point started;
  double started_cpu = 0;
};

class ChainStartMark final : public audio::Effect {
 public:
  explicit ChainStartMark(CallTimes& times) : times_(times) {}
  void Process(float*, int, int, int) override {
    times_.started_cpu = ThreadCpuSeconds();
    times_.started = Clock::now();
  }

 private:
  CallTimes& times_;
};

class ChainEndMark final : public audio::Effect {
 public:
  explicit ChainEndMark(CallTimes& times) : times_(times) {}
  void Process(float*, int frames, int, int sample_rate) override {
    const double seconds = Seconds(Clock::now() - times_.started);
    const double cpu = ThreadCpuSeconds() - times_.started_cpu;
    std::lock_guard lock(times_.mutex);
    times_.cpu_shares.push_back(frames > 0 ? cpu * sample_rate / frames : 0.0);
    times_.seconds.push_back(seconds);
    times_.shares.push_back(frames > 0 ? seconds * sample_rate / frames : 0.0);
    times_.frames.push_back(frames);
  }

 private:
  CallTimes& times_;
};

// Plays `file` in real time on the null device for `seconds` with the I3DL2 chain in the
// channel's effect slots, as the player installs it, and times every call of the chain.
bool TimeChainWhilePlaying(const fs::path& file, double seconds, CallTimes* times) {
  audio::SetNullDeviceSpeed(1);
  if (!audio::InitOutput(1, kRate)) return false;
  const audio::Handle channel = audio::CreateFileStream(file.string(), 0);
  bool ok = channel != 0;
  const EffectValues values = ChainValues();
  if (ok) {
    int priority = 1000;
    audio::SetEffect(channel, std::make_shared<ChainStartMark>(*times), priority--);
    for (auto& stage : Chain(values, false)) {
      audio::SetEffect(channel, std::shared_ptr<DspStage>(std::move(stage)), priority--);
    }
    audio::SetEffect(channel, std::make_shared<ChainEndMark>(*times), priority--);
    ok = audio::Play(channel, true);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    audio::FreeStream(channel);
  }
  audio::FreeOutput();
  return ok && !times->seconds.empty();
}

int Run(const fs::path& cache, int rounds) {
  fs::create_directories(cache);
  const fs::path flac = cache / "effects-input.flac";
  const std::vector<float> samples = ToneInput(flac, kSeconds);
  if (samples.empty()) return 2;
  const double audio_seconds = static_cast<double>(samples.size() / 2) / kRate;

  std::cout << "load average before: " << LoadAverage() << "; rounds: " << rounds << "\n";
  std::vector<double> freeverb_runs, fdn_runs, ffmpeg_runs, mp3_runs, lame_runs;
  std::vector<double> freeverb_cpu, fdn_cpu, ffmpeg_cpu, freeverb_ratios, fdn_ratios;
  std::vector<double> calls;
  for (int round = 0; round < rounds; ++round) {
    // Ours and the peer one after the other, the order alternating, so the load falls on both.
    TimedRun peer;
    const auto run_peer = [&] { peer = RunTimed(FfmpegChain(flac)); };
    if (round % 2 == 1) run_peer();
    double cpu = 0;
    freeverb_runs.push_back(RunChain(samples, true, 1024, nullptr, &cpu));
    freeverb_cpu.push_back(cpu);
    fdn_runs.push_back(RunChain(samples, false, 1024, nullptr, &cpu));
    fdn_cpu.push_back(cpu);
    if (round % 2 == 0) run_peer();
    if (!peer.ok) {
      std::cerr << "kestrel_effects_bench: ffmpeg chain failed\n";
      return 2;
    }
    ffmpeg_runs.push_back(peer.wall_seconds);
    ffmpeg_cpu.push_back(peer.cpu_seconds);
    freeverb_ratios.push_back(freeverb_runs.back() / peer.wall_seconds);
    fdn_ratios.push_back(fdn_runs.back() / peer.wall_seconds);
    RunChain(samples, false, kRate / 100, &calls);

    // Decode and encode to MP3 on one thread.
    const fs::path out = cache / "kestrel-out.mp3";
    fs::remove(out);
    const auto start = Clock::now();
    {
      auto encoder = MakeFileEncoder(RecordingFormat::kMp3);
      std::string error;
      if (!encoder->Open(out, kRate, 2, 192, &error)) {
        std::cerr << "kestrel_effects_bench: " << error << "\n";
        return 2;
      }
      const audio::Handle channel = audio::CreateFileStream(flac.string(), audio::kStreamDecode);
      std::vector<float> buffer(2 * 8192);
      for (;;) {
        const std::int64_t bytes = audio::GetData(channel, buffer.data(), static_cast<std::int64_t>(buffer.size() * 4));
        if (bytes <= 0) break;
        encoder->Write(buffer.data(), static_cast<int>(bytes / 8));
      }
      audio::FreeStream(channel);
      encoder->Close();
    }
    mp3_runs.push_back(Seconds(Clock::now() - start));
    const TimedRun lame = RunTimed({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-threads", "1", "-i",
                                    flac.string(), "-c:a", "libmp3lame", "-b:a", "192k",
                                    (cache / "ffmpeg-out.mp3").string()});
    if (!lame.ok) {
      std::cerr << "kestrel_effects_bench: ffmpeg libmp3lame failed\n";
      return 2;
    }
    lame_runs.push_back(lame.wall_seconds);
  }

  const double freeverb = Median(freeverb_runs), fdn = Median(fdn_runs), ffmpeg = Median(ffmpeg_runs);
  const auto spread = [](std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    return Fixed(ratios.front(), 2) + "-" + Fixed(ratios.back(), 2);
  };
  std::cout << "load average after: " << LoadAverage() << "\n";
  std::cout << TextTable({
      {"measure", "Kestrel", "ffmpeg", "Kestrel / ffmpeg (median of pairs)", "spread",
       "CPU: Kestrel / ffmpeg", "target"},
      {"effect chain with Freeverb, x real time", Fixed(audio_seconds / freeverb, 0),
       Fixed(audio_seconds / ffmpeg, 0), Fixed(Median(freeverb_ratios), 2), spread(freeverb_ratios),
       Fixed(Median(freeverb_cpu), 2) + " s / " + Fixed(Median(ffmpeg_cpu), 2) + " s = " +
           Fixed(Median(freeverb_cpu) / Median(ffmpeg_cpu), 2),
       ">= 150x and <= 1.00"},
      {"effect chain with I3DL2 reverb, x real time", Fixed(audio_seconds / fdn, 0),
       Fixed(audio_seconds / ffmpeg, 0), Fixed(Median(fdn_ratios), 2), spread(fdn_ratios),
       Fixed(Median(fdn_cpu), 2) + " s / " + Fixed(Median(ffmpeg_cpu), 2) + " s = " +
           Fixed(Median(fdn_cpu) / Median(ffmpeg_cpu), 2),
       ">= 150x and <= 1.00"},
      {"decode FLAC + MP3 192k, seconds", Fixed(Median(mp3_runs), 2), Fixed(Median(lame_runs), 2),
       Fixed(Median(mp3_runs) / Median(lame_runs), 2), "", "", "<= 1.00"},
  });
  const char* stage_names[] = {"I3DL2 reverb", "echo", "preamp", "EQ bass", "EQ mid", "EQ treble",
                               "compressor", "stereo width", "center cancel"};
  const std::vector<double> stages = StageSeconds(samples);
  std::cout << "\nEach stage alone, x real time:";
  for (std::size_t i = 0; i < stages.size(); ++i) {
    std::cout << " " << stage_names[i] << " " << Fixed(audio_seconds / stages[i], 0) << ";";
  }
  std::cout << "\n";
  const double period = 0.010;
  std::cout << "\n10 ms calls of the chain (I3DL2), " << calls.size() << " calls: p99 "
            << Fixed(100.0 * Percentile(calls, 0.99) / period, 1) << "% of the period, worst "
            << Fixed(100.0 * Percentile(calls, 1.0) / period, 1) << "% (target < 10%)\n";
  CallTimes playing;
  const double play_seconds = 20;
  if (!TimeChainWhilePlaying(flac, play_seconds, &playing)) {
    std::cerr << "kestrel_effects_bench: real-time playback did not run\n";
    return 2;
  }
  {
    std::lock_guard lock(playing.mutex);
    std::vector<double> sizes(playing.frames.begin(), playing.frames.end());
    std::cout << "Playing in real time for " << Fixed(play_seconds, 0)
              << " s (null device, update thread, I3DL2 chain in the effect slots; load "
              << LoadAverage() << "): " << playing.seconds.size() << " chain calls of "
              << Fixed(Percentile(sizes, 0.0), 0) << "-" << Fixed(Percentile(sizes, 1.0), 0)
              << " frames; time over the audio of the call: p99 "
              << Fixed(100.0 * Percentile(playing.shares, 0.99), 1) << "%, worst "
              << Fixed(100.0 * Percentile(playing.shares, 1.0), 1) << "%; per call p99 "
              << Fixed(1000.0 * Percentile(playing.seconds, 0.99), 2) << " ms, worst "
              << Fixed(1000.0 * Percentile(playing.seconds, 1.0), 2)
              << " ms (target < 10%); the thread's CPU time over the audio (without the waits for a "
                 "core that the machine's load adds): p99 "
              << Fixed(100.0 * Percentile(playing.cpu_shares, 0.99), 1) << "%, worst "
              << Fixed(100.0 * Percentile(playing.cpu_shares, 1.0), 1) << "%\n";
  }
  const bool met = audio_seconds / freeverb >= 150 && audio_seconds / fdn >= 150 &&
                   Median(freeverb_ratios) <= 1 && Median(fdn_ratios) <= 1 &&
                   Median(mp3_runs) <= Median(lame_runs) && Percentile(calls, 0.99) < 0.1 * period &&
                   Percentile(calls, 1.0) < 0.1 * period && Percentile(playing.shares, 0.99) < 0.1 &&
                   Percentile(playing.shares, 1.0) < 0.1;
  return met ? 0 : 1;
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) {
  std::filesystem::path cache = "bench-cache";
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--cache") {
      cache = argv[i + 1];
    } else if (name == "--rounds") {
      rounds = std::max(1, std::atoi(argv[i + 1]));
    } else {
      std::cerr << "usage: kestrel_effects_bench [--cache DIR] [--rounds N]\n";
      return 2;
    }
  }
  setenv("KESTREL_AUDIO", "null", 1);  // the real-time row plays on the null device
  return kestrel::bench::Run(cache, rounds);
}
