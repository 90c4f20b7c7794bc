// The convolution reverb and 3D audio against ffmpeg's own filters, on the same input in the same
// run (60 s of 44.1 kHz stereo, one thread):
//
// 1. Convolution with impulse responses of 1 s, 5 s and 20 s: realtime factor and the memory
//    the response and its delay lines take, against `ffmpeg -af afir` with the same response
//    (its defaults, partitions of 8192, and again with partitions of 1024, our block size).
//    The tail's segment blocks can be chosen (--tail-blocks 8192,65536; "none" for one block
//    throughout), which is how the reverb's were chosen.
// 2. 3D audio with the MIT KEMAR set: binaural and 5.1 realtime factors, against
//    `ffmpeg -af sofalizer` with the same SOFA file (on the stereo input, and on the stereo input
//    panned to 5.1).
// 3. Both on (the 5 s, then the 20 s response and binaural 3D audio) in 10 ms calls (441 frames)
//    as a real-time callback makes them: p99 and worst call as a share of the 10 ms period.
//
//   kestrel_spatial_bench [--cache DIR] [--rounds N] [--tail-blocks N,N... | none] [--peers off]
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/bench_inputs.h"
#include "audio/figures.h"
#include "audio/peer_process.h"
#include "effects/decoded_input.h"
#include "effects/convolution_reverb.h"
#include "effects/impulse_response.h"
#include "effects/hrtf_set.h"
#include "effects/spatial_audio.h"
#include "storage/settings.h"

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr const char* kSofa = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct PeerRun {
  bool ok = false;
  double wall_seconds = 0;
  double max_rss_mib = 0;
};

// The peer to its end, with its wall time and its peak resident memory.
PeerRun RunPeer(const std::vector<std::string>& argv) {
  PeerRun run;
  const auto start = Clock::now();
  const pid_t child = SpawnProgram(argv);
  if (child < 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.wall_seconds = Seconds(Clock::now() - start);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.max_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

std::vector<std::string> Ffmpeg(const fs::path& input, std::vector<std::string> middle) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-nostdin", "-threads", "1",
                                   "-filter_threads", "1", "-i", input.string()};
  argv.insert(argv.end(), middle.begin(), middle.end());
  argv.insert(argv.end(), {"-f", "null", "-"});
  return argv;
}

// Wall seconds to run the samples through the stages in calls of `call_frames`; each call's
// wall time and CPU time in `call_wall` and `call_cpu` when given.
double RunStages(std::vector<float> samples, const std::vector<DspStage*>& stages, int call_frames,
                 std::vector<double>* call_wall = nullptr, std::vector<double>* call_cpu = nullptr) {
  const int frames = static_cast<int>(samples.size() / 2);
  const auto start = Clock::now();
  for (int done = 0; done < frames; done += call_frames) {
    const int n = std::min(call_frames, frames - done);
    const auto call_start = Clock::now();
    const double cpu_start = call_cpu ? ThreadCpuSeconds() : 0.0;
    for (DspStage* stage : stages) stage->Process(samples.data() + 2 * done, n, 2, kRate);
    if (call_cpu) call_cpu->push_back(ThreadCpuSeconds() - cpu_start);
    if (call_wall) call_wall->push_back(Seconds(Clock::now() - call_start));
  }
  return Seconds(Clock::now() - start);
}

double ResidentMib() {
  double rss = 0, hwm = 0;
  ReadMemory("self", &rss, &hwm);
  return rss;
}

// A stereo room-like response: decaying noise, different on each side.
bool MakeResponse(const fs::path& file, int seconds) {
  if (fs::exists(file)) return true;
  const std::string decay = "exp(-6.9*t/" + std::to_string(seconds) + ")";
  return RunFfmpegTo({"-f", "lavfi", "-i",
                      "aevalsrc=(random(0)-0.5)*" + decay + "|(random(1)-0.5)*" + decay +
                          ":s=44100:d=" + std::to_string(seconds),
                      "-c:a", "pcm_f32le"},
                     file);
}

struct Options {
  fs::path cache = "bench-cache";
  int rounds = 3;
  std::vector<int> tail_blocks = TailBlocks(kConvolutionBlock);
  bool peers = true;
};

// A convolution stage on the response in `file`, its tail cut in `tail_blocks`.
struct ConvolutionSetup {
  std::unique_ptr<ConvolutionReverb> stage;
  double state_mib = 0;     // kernel and state, both sides
  double load_seconds = 0;  // reading the file and transforming it
};

ConvolutionSetup SetUpConvolution(const fs::path& file, const EffectValues& values,
                                  const std::vector<int>& tail_blocks) {
  ConvolutionSetup setup;
  const auto start = Clock::now();
  const std::optional<ImpulseResponse> response = ReadImpulseResponse(file.string());
  if (!response) return setup;
  auto state = std::make_unique<ConvolutionState>(MakeConvolutionKernel(
      response->left.data(), response->right.data(), response->frames(), kRate, tail_blocks));
  setup.load_seconds = Seconds(Clock::now() - start);
  setup.state_mib = static_cast<double>(state->kernel->Bytes() + state->Bytes()) / (1024.0 * 1024.0);
  setup.stage = std::make_unique<ConvolutionReverb>(values, kRate, 2);
  setup.stage->Offer(std::move(state));
  return setup;
}

int Run(const Options& options) {
  const fs::path& cache = options.cache;
  const int rounds = options.rounds;
  std::cout << "load average at start: " << LoadAverage() << "\n";
  fs::create_directories(cache);
  const fs::path flac = cache / "spatial-input.flac";
  const std::vector<float> samples = ToneInput(flac, kSeconds);
  if (samples.empty()) return 2;
  const double audio_seconds = static_cast<double>(samples.size() / 2) / kRate;
  bool met = true;

  EffectValues values = DefaultEffectValues();
  values[28] = 50;
  std::vector<std::vector<std::string>> table = {
      {"measure", "Kestrel", "ffmpeg", "ffmpeg (1024)", "Kestrel / ffmpeg time", "target"}};
  std::vector<std::vector<std::string>> memory = {
      {"response", "Kestrel state MiB", "resident growth MiB", "Kestrel load s", "ffmpeg afir peak RSS MiB"}};
  for (int length : {1, 5, 20}) {
    const fs::path ir = cache / ("response-" + std::to_string(length) + "s.wav");
    if (!MakeResponse(ir, length)) return 2;
    const double before = ResidentMib();
    const ConvolutionSetup setup = SetUpConvolution(ir, values, options.tail_blocks);
    if (!setup.stage) {
      std::cerr << "kestrel_spatial_bench: cannot load " << ir << "\n";
      return 2;
    }
    const double resident_mib = ResidentMib() - before;
    std::vector<double> ours, peer, peer_small;
    double peer_rss = 0;
    for (int round = 0; round < rounds; ++round) {
      ours.push_back(RunStages(samples, {setup.stage.get()}, 1024));
      if (!options.peers) continue;
      const PeerRun afir = RunPeer(Ffmpeg(flac, {"-i", ir.string(), "-filter_complex", "[0:a][1:a]afir"}));
      const PeerRun afir_small = RunPeer(
          Ffmpeg(flac, {"-i", ir.string(), "-filter_complex", "[0:a][1:a]afir=minp=1024:maxp=1024"}));
      if (!afir.ok || !afir_small.ok) {
        std::cerr << "kestrel_spatial_bench: ffmpeg afir failed\n";
        return 2;
      }
      peer.push_back(afir.wall_seconds);
      peer_small.push_back(afir_small.wall_seconds);
      peer_rss = afir.max_rss_mib;
    }
    const double k = Median(ours);
    const double f = options.peers ? Median(peer) : 0, fs1024 = options.peers ? Median(peer_small) : 0;
    const auto factor = [&](double seconds) { return seconds > 0 ? Fixed(audio_seconds / seconds, 0) : "-"; };
    table.push_back({"convolution, " + std::to_string(length) + " s response, x real time", factor(k), factor(f),
                     factor(fs1024), f > 0 ? Fixed(k / f, 2) : "-", length == 5 ? ">= 50x and <= 1.00" : "<= 1.00"});
    memory.push_back({std::to_string(length) + " s", Fixed(setup.state_mib, 1), Fixed(resident_mib, 1),
                      Fixed(setup.load_seconds, 3), options.peers ? Fixed(peer_rss, 1) : "-"});
    met = met && k <= f && (length != 5 || audio_seconds / k >= 50);
  }

  const HrtfLoad hrtf = StartSpatialAudio(kSofa, kRate);
  if (!hrtf.set) {
    std::cerr << "kestrel_spatial_bench: " << hrtf.error << "\n";
    return 2;
  }
  for (bool surround : {false, true}) {
    EffectValues spatial_values = DefaultEffectValues();
    spatial_values[33] = surround ? 1.0f : 0.0f;
    SpatialAudio stage(spatial_values, kRate, 2, hrtf.set);
    std::vector<double> ours, peer;
    for (int round = 0; round < rounds; ++round) {
      ours.push_back(RunStages(samples, {&stage}, 1024));
      if (!options.peers) continue;
      const std::string sofalizer = std::string("sofalizer=sofa=") + kSofa;
      const PeerRun run = RunPeer(Ffmpeg(
          flac, {"-af", surround ? "pan=5.1|FL=c0|FR=c1|FC=0.5*c0+0.5*c1|LFE=0*c0|BL=c0|BR=c1," + sofalizer
                                 : sofalizer}));
      if (!run.ok) {
        std::cerr << "kestrel_spatial_bench: ffmpeg sofalizer failed\n";
        return 2;
      }
      peer.push_back(run.wall_seconds);
    }
    const double k = Median(ours), f = options.peers ? Median(peer) : 0;
    table.push_back({surround ? "3D audio 5.1, x real time" : "3D audio binaural, x real time",
                     Fixed(audio_seconds / k, 0), f > 0 ? Fixed(audio_seconds / f, 0) : "-", "",
                     f > 0 ? Fixed(k / f, 2) : "-",
                     surround ? "(reported)" : ">= 100x"});
    if (!surround) met = met && audio_seconds / k >= 100;
  }
  std::cout << TextTable(table) << "\n" << TextTable(memory) << "\n";

  // Both on, in 10 ms calls.
  for (int length : {5, 20}) {
    EffectValues both = DefaultEffectValues();
    const ConvolutionSetup convolution =
        SetUpConvolution(cache / ("response-" + std::to_string(length) + "s.wav"), both, options.tail_blocks);
    if (!convolution.stage) return 2;
    SpatialAudio spatial(both, kRate, 2, hrtf.set);
    std::vector<double> wall, cpu;
    RunStages(samples, {convolution.stage.get(), &spatial}, kRate / 100, &wall, &cpu);
    const double period = 0.010;
    std::cout << "10 ms calls, convolution (" << length << " s response) and binaural 3D audio, "
              << cpu.size() << " calls: CPU time p99 " << Fixed(100.0 * Percentile(cpu, 0.99) / period, 2)
              << "%, worst " << Fixed(100.0 * Percentile(cpu, 1.0) / period, 2)
              << "% of the period (target < 10%); wall time p99 "
              << Fixed(100.0 * Percentile(wall, 0.99) / period, 2) << "%, worst "
              << Fixed(100.0 * Percentile(wall, 1.0) / period, 2) << "%\n";
    if (length == 5) met = met && Percentile(cpu, 1.0) < 0.1 * period;
  }
  std::cout << "load average at end: " << LoadAverage() << "\n";
  return met ? 0 : 1;
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) {
  kestrel::bench::Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--cache") {
      options.cache = value;
    } else if (name == "--rounds") {
      options.rounds = std::max(1, std::atoi(value.c_str()));
    } else if (name == "--tail-blocks") {
      options.tail_blocks.clear();
      for (std::size_t at = 0; value != "none" && at < value.size();) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        options.tail_blocks.push_back(std::atoi(value.substr(at, comma - at).c_str()));
        at = comma + 1;
      }
    } else if (name == "--peers") {
      options.peers = value != "off";
    } else {
      std::cerr << "usage: kestrel_spatial_bench [--cache DIR] [--rounds N] [--tail-blocks N,N... | none] "
                   "[--peers off]\n";
      return 2;
    }
  }
  return kestrel::bench::Run(options);
}
