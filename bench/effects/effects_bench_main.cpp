// The effect chain and MP3 recording against ffmpeg on the same input in the same run.
//
// 1. Every DSP effect on at once (a reverb, echo, EQ preamp and three bands, compressor, stereo
//    width, center cancel), 44.1 kHz stereo, one thread, in 1024-frame calls as the mixer makes
//    them: the realtime factor, against `ffmpeg -af` with the nearest chain of its own filters
//    (aecho, three equalizer bands, volume, acompressor, stereotools, and a multi-tap aecho for
//    the reverb). Run with the Freeverb and again with the I3DL2 reverb.
// 2. The cost of one 10 ms call (441 frames) of that chain: p99 and worst, as a share of the
//    10 ms period a real-time callback has.
// 3. Decoding a FLAC file as fast as possible and encoding it to MP3 at 192 kbit/s with the
//    recording's encoder (decode and encode on one thread), against
//    `ffmpeg -c:a libmp3lame -b:a 192k` on the same file.
//
//   kestrel_effects_bench [--cache DIR] [--rounds N]
#include <algorithm>
#include <chrono>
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

// Wall seconds to run the whole input through the chain in calls of `call_frames`; each call's
// time in `call_seconds` when given.
double RunChain(std::vector<float> samples, bool freeverb, int call_frames,
                std::vector<double>* call_seconds = nullptr) {
  const EffectValues values = ChainValues();
  auto chain = Chain(values, freeverb);
  const int frames = static_cast<int>(samples.size() / 2);
  const auto start = Clock::now();
  for (int done = 0; done < frames; done += call_frames) {
    const int n = std::min(call_frames, frames - done);
    const auto call_start = Clock::now();
    for (auto& stage : chain) stage->Process(samples.data() + 2 * done, n, 2, kRate);
    if (call_seconds) call_seconds->push_back(Seconds(Clock::now() - call_start));
  }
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

int Run(const fs::path& cache, int rounds) {
  fs::create_directories(cache);
  const fs::path flac = cache / "effects-input.flac";
  if (!fs::exists(flac)) {
    std::vector<std::string> arguments = ToneSignalInput(kSeconds);
    arguments.insert(arguments.end(), {"-c:a", "flac"});
    if (!RunFfmpegTo(arguments, flac)) return 2;
  }
  const std::vector<float> samples = DecodeAll(flac);
  if (samples.size() < static_cast<std::size_t>(kRate) * 2 * (kSeconds - 1)) {
    std::cerr << "kestrel_effects_bench: cannot decode " << flac << "\n";
    return 2;
  }
  const double audio_seconds = static_cast<double>(samples.size() / 2) / kRate;

  std::vector<double> freeverb_runs, fdn_runs, ffmpeg_runs, mp3_runs, lame_runs;
  std::vector<double> calls;
  for (int round = 0; round < rounds; ++round) {
    freeverb_runs.push_back(RunChain(samples, true, 1024));
    fdn_runs.push_back(RunChain(samples, false, 1024));
    const TimedRun peer = RunTimed(FfmpegChain(flac));
    if (!peer.ok) {
      std::cerr << "kestrel_effects_bench: ffmpeg chain failed\n";
      return 2;
    }
    ffmpeg_runs.push_back(peer.wall_seconds);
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
  std::cout << TextTable({
      {"measure", "Kestrel", "ffmpeg", "Kestrel / ffmpeg time", "target"},
      {"effect chain with Freeverb, x real time", Fixed(audio_seconds / freeverb, 0),
       Fixed(audio_seconds / ffmpeg, 0), Fixed(freeverb / ffmpeg, 2), ">= 150x and <= 1.00"},
      {"effect chain with I3DL2 reverb, x real time", Fixed(audio_seconds / fdn, 0),
       Fixed(audio_seconds / ffmpeg, 0), Fixed(fdn / ffmpeg, 2), ">= 150x and <= 1.00"},
      {"decode FLAC + MP3 192k, seconds", Fixed(Median(mp3_runs), 2), Fixed(Median(lame_runs), 2),
       Fixed(Median(mp3_runs) / Median(lame_runs), 2), "<= 1.00"},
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
  const bool met = audio_seconds / freeverb >= 150 && audio_seconds / fdn >= 150 &&
                   freeverb <= ffmpeg && fdn <= ffmpeg && Median(mp3_runs) <= Median(lame_runs) &&
                   Percentile(calls, 0.99) < 0.1 * period && Percentile(calls, 1.0) < 0.1 * period;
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
  return kestrel::bench::Run(cache, rounds);
}
