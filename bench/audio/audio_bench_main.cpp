// The audio benchmarks: the `kestrel` program timed as a whole process (start, every setting
// read, the whole playing path, exit) against whole-process peers on the same 10-minute FLAC and
// MP3, in paired rounds (Kestrel and the peer one after the other, the order alternating, so the
// machine's load falls on both alike); each row's ratio is the median of the rounds' ratios and
// the spread of those ratios is printed beside it.
//   render, tempo 0     `kestrel --render /dev/null FILE` against `ffmpeg -threads 1 -i FILE
//                       -f null -` (and, for comparison, ffmpeg writing the same 16-bit WAV
//                       to /dev/null)
//   render, tempo +50%  the same with [Playback] Tempo=50, against `ffmpeg -threads 1 -i FILE -f
//                       wav - | soundstretch stdin stdout -tempo=50` (the same algorithm), and
//                       against `mpv --no-config --load-scripts=no --ao=null --untimed
//                       --af=scaletempo2 --speed=1.5`
//   memory and CPU      `kestrel FILE` playing in real time (null device, offscreen) against
//                       `mpv --no-config --load-scripts=no --ao=null FILE`: VmHWM, CPU time and
//                       wake-ups (voluntary context switches of all threads) over the same time
//   idle                each program left with nothing playing (Kestrel at the end of its
//                       list, mpv paused at the end with --keep-open) for the idle time: CPU
//                       time and wake-ups, against fixed limits
// The library rows (the audio layer on the null device inside this program, without the
// player's start-up) are kept for the breakdown and labelled "library:".
// Exit status: 0 every target met, 1 one missed, 2 a measurement could not run.
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/bench_inputs.h"
#include "audio/figures.h"
#include "audio/kestrel_runs.h"
#include "audio/peer_process.h"
#include "audio/scratch_home.h"

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path cache = "bench-cache";
  fs::path kestrel;
  int rounds = 5;
  double memory_seconds = 10;
  double idle_seconds = 30;
  // The groups of rows to measure (--only render,idle): render (tempo 0), tempo, library,
  // playing, idle; all when empty.
  std::set<std::string> only;
  bool Wants(const std::string& group) const { return only.empty() || only.count(group) > 0; }
};

// Wall and CPU seconds of each round, by series name.
struct Samples {
  std::map<std::string, std::vector<double>> wall, cpu;
  bool all_ran = true;

  void Add(const std::string& series, bool ok, double wall_seconds, double cpu_seconds) {
    if (!ok) {
      all_ran = false;
      std::cerr << "  " << series << " did not run to its end\n";
      return;
    }
    wall[series].push_back(wall_seconds);
    cpu[series].push_back(cpu_seconds);
  }
  static double MedianOf(const std::map<std::string, std::vector<double>>& values,
                         const std::string& series) {
    const auto found = values.find(series);
    return found == values.end() ? 0 : Median(found->second);
  }
  // The ratio a / b of each round where both ran.
  std::vector<double> PairRatios(const std::string& a, const std::string& b) const {
    std::vector<double> ratios;
    const auto ours = wall.find(a);
    const auto theirs = wall.find(b);
    if (ours == wall.end() || theirs == wall.end()) return ratios;
    for (std::size_t i = 0; i < ours->second.size() && i < theirs->second.size(); ++i) {
      if (theirs->second[i] > 0) ratios.push_back(ours->second[i] / theirs->second[i]);
    }
    return ratios;
  }
};

bool ParseNumber(const std::string& value, double* number) {
  const auto result = std::from_chars(value.data(), value.data() + value.size(), *number);
  return result.ec == std::errc() && *number > 0;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    double number = 0;
    if (name == "--cache") {
      options->cache = value;
    } else if (name == "--kestrel") {
      options->kestrel = value;
    } else if (name == "--rounds" && ParseNumber(value, &number)) {
      options->rounds = static_cast<int>(number);
    } else if (name == "--memory-seconds" && ParseNumber(value, &number)) {
      options->memory_seconds = number;
    } else if (name == "--idle-seconds" && ParseNumber(value, &number)) {
      options->idle_seconds = number;
    } else if (name == "--only") {
      std::istringstream groups(value);
      for (std::string group; std::getline(groups, group, ',');) {
        if (group != "render" && group != "tempo" && group != "library" && group != "playing" &&
            group != "idle") {
          return false;
        }
        options->only.insert(group);
      }
    } else {
      return false;
    }
  }
  return options->rounds >= 1;
}

std::vector<std::string> FfmpegDecode(const BenchInput& input) {
  return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
          "-threads", "1", "-i", input.file.string(), "-f", "null", "-"};
}

std::vector<std::string> FfmpegToWav(const BenchInput& input, const std::string& output = "-") {
  return {"ffmpeg", "-nostdin", "-y", "-hide_banner", "-loglevel", "error", "-threads", "1",
          "-i", input.file.string(), "-c:a", "pcm_s16le", "-f", "wav", output};
}

std::vector<std::string> Mpv(std::vector<std::string> options, const std::string& file) {
  std::vector<std::string> argv = {"mpv", "--no-config", "--load-scripts=no", "--no-terminal",
                                   "--no-video", "--ao=null"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(file);
  return argv;
}

// The environment a Kestrel run gets: its own home with these settings, no display, no speech.
std::vector<std::string> KestrelEnvironment(const ScratchHome& home, const std::string& ini) {
  home.WriteSettings(ini);
  return home.Environment({"KESTREL_AUDIO=null", "QT_QPA_PLATFORM=offscreen",
                           "KESTREL_SPEECH=file:/dev/null"});
}

// One round of the time measurements on one input; `kestrel_first` alternates the order.
void TimeRound(const Options& options, const BenchInput& input, bool kestrel_first,
               Samples* samples) {
  const std::string& label = input.label;
  const std::string kestrel = options.kestrel.string();
  auto render = [&](int tempo, const std::string& series) {
    ScratchHome home;
    const TimedRun run =
        RunTimed({kestrel, "--render", "/dev/null", input.file.string()},
                 KestrelEnvironment(home, "[Playback]\nTempo=" + std::to_string(tempo) + "\n"));
    samples->Add(series, run.ok, run.wall_seconds, run.cpu_seconds);
  };
  auto peer_decode = [&] {
    if (!options.Wants("render")) return;
    const TimedRun run = RunTimed(FfmpegDecode(input));
    samples->Add("ffmpeg -threads 1 " + label, run.ok, run.wall_seconds, run.cpu_seconds);
    // The same work as the render's (16-bit WAV written to /dev/null), for comparison.
    const TimedRun wav = RunTimed(FfmpegToWav(input, "/dev/null"));
    samples->Add("ffmpeg -threads 1 to WAV " + label, wav.ok, wav.wall_seconds, wav.cpu_seconds);
  };
  auto peer_tempo = [&] {
    if (!options.Wants("tempo")) return;
    const TimedRun stretch = RunPipelineTimed(
        FfmpegToWav(input), {"soundstretch", "stdin", "stdout", "-tempo=50"});
    samples->Add("ffmpeg | soundstretch " + label, stretch.ok, stretch.wall_seconds,
                 stretch.cpu_seconds);
    const TimedRun mpv =
        RunTimed(Mpv({"--ao-null-untimed", "--untimed", "--af=scaletempo2", "--speed=1.5"},
                     input.file.string()));
    samples->Add("mpv scaletempo2 " + label, mpv.ok, mpv.wall_seconds, mpv.cpu_seconds);
  };
  auto library = [&] {
    if (!options.Wants("library")) return;
    const PathRun decode = PlayThroughLayer(input.file.string(), 0);
    samples->Add("library: decode " + label, decode.ok, decode.wall_seconds, decode.cpu_seconds);
    const PathRun tempo = PlayThroughLayer(input.file.string(), 50);
    samples->Add("library: tempo +50% " + label, tempo.ok, tempo.wall_seconds, tempo.cpu_seconds);
    const PathRun source = DecodeOnly(input.file.string());
    samples->Add("library: source only " + label, source.ok, source.wall_seconds,
                 source.cpu_seconds);
    const PathRun stretch = DecodeAndStretch(input.file.string(), 50);
    samples->Add("library: source+stretcher " + label, stretch.ok, stretch.wall_seconds,
                 stretch.cpu_seconds);
  };
  const auto ours = [&] {
    if (options.Wants("render")) render(0, "kestrel render tempo 0 " + label);
    if (options.Wants("tempo")) render(50, "kestrel render tempo +50% " + label);
  };
  if (kestrel_first) {
    ours(), peer_decode(), peer_tempo(), library();
  } else {
    peer_decode(), peer_tempo(), ours(), library();
  }
}

struct PlayingFigures {
  std::map<std::string, std::vector<double>> hwm, cpu, wakeups;
  bool all_ran = true;
};

// Both players in real time on the FLAC, sampled from outside the same way.
PlayingFigures MeasurePlaying(const Options& options, const BenchInput& flac) {
  PlayingFigures figures;
  for (int round = 0; round < options.rounds; ++round) {
    std::cerr << "real-time round " << round + 1 << " of " << options.rounds << "\n";
    for (int turn = 0; turn < 2; ++turn) {
      const bool kestrel_turn = (turn == 0) == (round % 2 == 0);
      const std::string name = kestrel_turn ? "kestrel" : "mpv";
      ScratchHome home;
      const MemoryFigures sample =
          kestrel_turn ? SampleMemory({options.kestrel.string(), flac.file.string()},
                                      options.memory_seconds, KestrelEnvironment(home, ""), 1.0)
                       : SampleMemory(Mpv({}, flac.file.string()), options.memory_seconds, {}, 1.0);
      if (!sample.ok) {
        std::cerr << "  " << name << " real-time sample failed\n";
        figures.all_ran = false;
        continue;
      }
      figures.hwm[name].push_back(sample.hwm_mib);
      figures.cpu[name].push_back(sample.cpu_seconds);
      figures.wakeups[name].push_back(static_cast<double>(sample.wakeups));
    }
  }
  return figures;
}

struct IdleFigures {
  bool ok = false;
  double cpu_percent = 0;
  long wakeups = 0;
};

// A player left with nothing playing: a 2-second file played to its end, then `seconds` of
// nothing.
IdleFigures MeasureIdle(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment, double seconds) {
  const MemoryFigures sample = SampleMemory(argv, seconds, environment, 5.0);
  return {sample.ok, 100.0 * sample.cpu_seconds / seconds, sample.wakeups};
}

FigureRow PairedRow(const Samples& samples, const std::string& measure, const std::string& ours,
                    const std::string& theirs, double limit) {
  FigureRow row{measure, "s", Samples::MedianOf(samples.wall, ours),
                Samples::MedianOf(samples.wall, theirs), limit};
  row.ratios = samples.PairRatios(ours, theirs);
  row.measured = row.kestrel > 0 && row.peer > 0 && !row.ratios.empty();
  const double peer_cpu = Samples::MedianOf(samples.cpu, theirs);
  if (peer_cpu > 0) row.cpu_ratio = Samples::MedianOf(samples.cpu, ours) / peer_cpu;
  return row;
}

// The ratio Kestrel / mpv of each round's pair of a real-time figure.
FigureRow PlayingRow(const PlayingFigures& figures,
                     const std::map<std::string, std::vector<double>>& values,
                     const std::string& measure, const std::string& unit, double limit) {
  const auto find = [&](const std::string& name) {
    const auto found = values.find(name);
    return found == values.end() ? std::vector<double>{} : found->second;
  };
  const std::vector<double> ours = find("kestrel"), theirs = find("mpv");
  FigureRow row{measure, unit, Median(ours), Median(theirs), limit};
  for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
    if (theirs[i] > 0) row.ratios.push_back(ours[i] / theirs[i]);
  }
  row.measured = figures.all_ran && !row.ratios.empty();
  return row;
}

int Run(const Options& options) {
  BenchInput flac, mp3;
  if (!PrepareInputs(options.cache, &flac, &mp3)) return 2;
  const fs::path short_file = options.cache / "tones-2s.flac";
  if (!fs::exists(short_file)) {
    std::vector<std::string> arguments = ToneSignalInput(2);
    arguments.insert(arguments.end(), {"-c:a", "flac", "-sample_fmt", "s16"});
    if (!RunFfmpegTo(arguments, short_file)) return 2;
  }
  std::cout << "kestrel: " << options.kestrel.string() << "\ninputs: " << flac.file.string()
            << ", " << mp3.file.string() << " (" << Fixed(kInputSeconds / 60, 0)
            << " min, 44.1 kHz stereo)\n";
  std::cout << "load average before: " << LoadAverage()
            << "; cores: " << sysconf(_SC_NPROCESSORS_ONLN) << "; rounds: " << options.rounds
            << "\n";

  Samples samples;
  if (!StartFastNullOutput()) {
    std::cerr << "the null device did not start\n";
    return 2;
  }
  for (int round = 0; round < options.rounds; ++round) {
    std::cerr << "round " << round + 1 << " of " << options.rounds << "\n";
    for (const BenchInput* input : {&flac, &mp3}) {
      TimeRound(options, *input, round % 2 == 0, &samples);
    }
  }
  StopOutput();
  const PlayingFigures playing =
      options.Wants("playing") ? MeasurePlaying(options, flac) : PlayingFigures{};

  IdleFigures kestrel_idle, mpv_idle;
  if (options.Wants("idle")) {
    std::cerr << "idle: " << Fixed(options.idle_seconds, 0) << " s each\n";
    ScratchHome idle_home;
    kestrel_idle = MeasureIdle({options.kestrel.string(), short_file.string()},
                               KestrelEnvironment(idle_home, ""), options.idle_seconds);
    mpv_idle = MeasureIdle(Mpv({"--keep-open=yes"}, short_file.string()), {}, options.idle_seconds);
  }
  std::cout << "load average after: " << LoadAverage() << "\n\n";

  std::vector<FigureRow> rows;
  for (const BenchInput* input : {&flac, &mp3}) {
    if (!options.Wants("render")) break;
    const std::string& label = input->label;
    rows.push_back(PairedRow(samples, "render " + label + " tempo 0 vs ffmpeg -threads 1",
                             "kestrel render tempo 0 " + label, "ffmpeg -threads 1 " + label,
                             1.05));
    rows.push_back(PairedRow(samples, "  (informative) the same vs ffmpeg writing WAV to /dev/null",
                             "kestrel render tempo 0 " + label,
                             "ffmpeg -threads 1 to WAV " + label, 1.05));
  }
  for (const BenchInput* input : {&flac, &mp3}) {
    if (!options.Wants("tempo")) break;
    const std::string& label = input->label;
    rows.push_back(PairedRow(samples, "render " + label + " tempo +50% vs ffmpeg | soundstretch",
                             "kestrel render tempo +50% " + label,
                             "ffmpeg | soundstretch " + label, 1.0));
    rows.push_back(PairedRow(samples, "render " + label + " tempo +50% vs mpv scaletempo2",
                             "kestrel render tempo +50% " + label, "mpv scaletempo2 " + label,
                             0.5));
  }
  if (options.Wants("playing")) {
    rows.push_back(PlayingRow(playing, playing.hwm, "memory VmHWM playing FLAC vs mpv", "MiB", 0.75));
    rows.push_back(
        PlayingRow(playing, playing.cpu, "CPU playing FLAC in real time vs mpv", "s", 1.0));
  }
  std::cout << "Whole processes; ratios are medians of " << options.rounds
            << " paired rounds (spread: lowest-highest pair); real-time figures over "
            << Fixed(options.memory_seconds, 0) << " s after 1 s of start-up:\n"
            << FigureTable(rows) << "\n";

  if (options.Wants("playing")) {
    std::vector<std::vector<std::string>> real_time = {
        {"player", "VmHWM MiB", "CPU s", "wake-ups"}};
    for (const std::string name : {"kestrel", "mpv"}) {
      const auto median = [&](const std::map<std::string, std::vector<double>>& values) {
        const auto found = values.find(name);
        return found == values.end() ? 0.0 : Median(found->second);
      };
      real_time.push_back({name, Fixed(median(playing.hwm), 1), Fixed(median(playing.cpu), 3),
                           Fixed(median(playing.wakeups), 0)});
    }
    std::cout << "Playing in real time for " << Fixed(options.memory_seconds, 0)
              << " s (medians):\n"
              << TextTable(real_time) << "\n";
  }

  const auto idle_row = [&](const std::string& name, const IdleFigures& idle, bool judged) {
    std::vector<std::string> row = {name, idle.ok ? Fixed(idle.cpu_percent, 3) : "-",
                                    idle.ok ? std::to_string(idle.wakeups) : "-"};
    if (judged) {
      row.push_back(idle.ok && idle.cpu_percent < 0.05 && idle.wakeups < 100 ? "pass" : "FAIL");
    } else {
      row.push_back("(peer)");
    }
    return row;
  };
  if (options.Wants("idle")) {
    std::cout << "Idle (nothing playing) for " << Fixed(options.idle_seconds, 0)
              << " s; target: under 0.05% CPU and fewer than 100 wake-ups:\n"
              << TextTable({{"player", "CPU %", "wake-ups", "result"},
                            idle_row("kestrel", kestrel_idle, true),
                            idle_row("mpv --keep-open", mpv_idle, false)})
              << "\n";
  }

  std::vector<std::vector<std::string>> detail = {
      {"series", "wall median s", "cpu median s", "wall samples s"}};
  for (const auto& [series, values] : samples.wall) {
    std::string all;
    for (double value : values) {
      if (!all.empty()) all += ' ';
      all += Fixed(value, 3);
    }
    detail.push_back({series, Fixed(Samples::MedianOf(samples.wall, series), 3),
                      Fixed(Samples::MedianOf(samples.cpu, series), 3), all});
  }
  std::cout << "Every series (library: the audio layer inside this program, on the null device "
               "at full speed, Play to the end sync; its CPU time is this whole process):\n"
            << TextTable(detail) << "\n";
  std::cout.flush();

  if (!samples.all_ran || (options.Wants("idle") && !kestrel_idle.ok)) return 2;
  for (const FigureRow& row : rows) {
    if (!row.measured) return 2;
    if (row.Ratio() > row.limit) return 1;
  }
  if (options.Wants("idle") && !(kestrel_idle.cpu_percent < 0.05 && kestrel_idle.wakeups < 100)) return 1;
  return 0;
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) {
  kestrel::bench::Options options;
  if (!kestrel::bench::ParseOptions(argc, argv, &options)) {
    std::cerr << "usage: kestrel_audio_bench [--cache DIR] [--kestrel PATH] [--rounds N] "
                 "[--memory-seconds S] [--idle-seconds S] "
                 "[--only render,tempo,library,playing,idle]\n";
    return 2;
  }
  if (options.kestrel.empty()) {
    std::error_code error;
    options.kestrel =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "kestrel";
  }
  if (!std::filesystem::exists(options.kestrel)) {
    std::cerr << "no kestrel program at " << options.kestrel << "\n";
    return 2;
  }
  for (const char* program : {"ffmpeg", "soundstretch", "mpv"}) {
    if (!kestrel::bench::ProgramExists(program)) {
      std::cerr << program << " is not installed (scripts/install-deps installs it)\n";
      return 2;
    }
  }
  setenv("KESTREL_AUDIO", "null", 1);  // the library rows use the null devices
  return kestrel::bench::Run(options);
}
