// Internet radio start-up: from process start to first audio, `kestrel URL` against mpv, on the
// same local ICY station in the same run, both timed as whole processes the same way (see
// bench/startup/startup_runs.h): Kestrel on the null device in real time, offscreen, to the
// first non-silent mix its device hands out (the KESTREL_MARK_FIRST_AUDIO mark); mpv with
// --no-config --load-scripts=no and its PCM output into a FIFO, to the first non-silent byte.
// Each round runs both, the order alternating; the ratio is the median of the rounds' ratios,
// and the cpu ratio the same in the CPU time each spent up to its first audio.
//
//   kestrel_url_bench --cache DIR [--kestrel PATH] [--rounds N]
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "audio/bench_inputs.h"
#include "audio/figures.h"
#include "audio/peer_process.h"
#include "net/icy_station.h"
#include "startup/startup_runs.h"

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kTargetRatio = 0.8;

int Main(int argc, char** argv) {
  fs::path cache = "url-bench-cache";
  fs::path kestrel;
  int rounds = 9;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--cache") cache = argv[i + 1];
    if (option == "--kestrel") kestrel = argv[i + 1];
    if (option == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  if (kestrel.empty()) kestrel = fs::read_symlink("/proc/self/exe").parent_path() / "kestrel";
  if (!fs::exists(kestrel) || !ProgramExists("mpv")) {
    std::cerr << "needs the kestrel program (" << kestrel << ") and mpv\n";
    return 2;
  }
  fs::create_directories(cache);
  const std::unique_ptr<IcyStation> tone_station = StartToneStation(cache);
  if (!tone_station) return 2;
  const IcyStation& station = *tone_station;
  // One untimed start of each, so neither pays for a cold cache of its libraries.
  StartKestrel(kestrel, station.url());
  StartMpv(station.url());
  std::vector<double> ours, theirs, ratios, cpu_ratios;
  std::vector<std::vector<std::string>> table = {
      {"round", "Kestrel ms", "mpv ms", "Kestrel CPU ms", "mpv CPU ms"}};
  bool all_ran = true;
  for (int round = 1; round <= rounds; ++round) {
    StartupRun kestrel_run, mpv_run;
    if (round % 2 == 1) {
      kestrel_run = StartKestrel(kestrel, station.url());
      mpv_run = StartMpv(station.url());
    } else {
      mpv_run = StartMpv(station.url());
      kestrel_run = StartKestrel(kestrel, station.url());
    }
    if (!kestrel_run.ok) std::cerr << "kestrel: " << kestrel_run.failure << "\n";
    if (!mpv_run.ok) std::cerr << "mpv: " << mpv_run.failure << "\n";
    all_ran = all_ran && kestrel_run.ok && mpv_run.ok;
    if (kestrel_run.ok) ours.push_back(kestrel_run.first_audio_ms);
    if (mpv_run.ok) theirs.push_back(mpv_run.first_audio_ms);
    if (kestrel_run.ok && mpv_run.ok) ratios.push_back(kestrel_run.first_audio_ms / mpv_run.first_audio_ms);
    if (kestrel_run.ok && mpv_run.ok && mpv_run.cpu_ms > 0) {
      cpu_ratios.push_back(kestrel_run.cpu_ms / mpv_run.cpu_ms);
    }
    table.push_back({std::to_string(round), kestrel_run.ok ? Fixed(kestrel_run.first_audio_ms, 1) : "failed",
                     mpv_run.ok ? Fixed(mpv_run.first_audio_ms, 1) : "failed",
                     kestrel_run.ok ? Fixed(kestrel_run.cpu_ms, 1) : "-",
                     mpv_run.ok ? Fixed(mpv_run.cpu_ms, 1) : "-"});
  }
  FigureRow row{"local ICY station, process start to first audio", "ms", Median(ours),
                Median(theirs), kTargetRatio};
  row.ratios = ratios;
  if (!cpu_ratios.empty()) row.cpu_ratio = Median(cpu_ratios);  // CPU time of all threads to it
  row.measured = all_ran && !ratios.empty();
  std::cout << "Local ICY station, MP3 128 kbit/s, 64 KiB burst then real time: " << station.url()
            << "\n\n"
            << TextTable(table) << "\n"
            << FigureTable({row});
  if (!row.measured) return 2;
  return row.Ratio() <= row.limit ? 0 : 1;
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) { return kestrel::bench::Main(argc, argv); }
