// Video: `kestrel FILE.mkv` to the first video frame on the screen, and the CPU it takes while
// playing, against the standalone mpv program with the same options on the same file, in the
// same run. Both draw on a private Xvfb (no OpenGL: the picture goes through mpv's software X11
// output) with audio to mpv's null output.
//
//   kestrel_video_bench --cache DIR --kestrel PATH [--rounds N] [--seconds S]
//
// Exit status: 0 both figures within 1.2 x mpv's, 1 a figure missed, 2 something could not run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "audio/figures.h"
#include "audio/peer_process.h"

extern char** environ;

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr double kTarget = 1.2;
constexpr double kFirstFramePatience = 30.0;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// The options Kestrel gives libmpv for every video, as the mpv program takes them.
std::vector<std::string> MpvArguments(const std::string& file) {
  return {"mpv", "--no-config", "--vo=gpu,x11", "--hwdec=auto", "--keep-open=yes",
          "--input-default-bindings=no", "--input-vo-keyboard=no", "--input-cursor=no",
          "--cursor-autohide=no", "--osd-level=1", "--ytdl=yes", "--cache=yes",
          "--demuxer-max-bytes=150MiB", "--sub-auto=fuzzy", "--ao=null",
          // Kestrel's video surface is about this big; mpv's own window is made the same size so
          // both scale the picture alike.
          "--geometry=854x480+0+0", file};
}

// 60 s of 1280 × 720 H.264 at 25 frames per second with AAC sound, made once.
fs::path MakeInput(const fs::path& cache, int seconds) {
  const fs::path file = cache / ("video-720p-" + std::to_string(seconds) + "s.mkv");
  if (fs::exists(file)) return file;
  fs::create_directories(cache);
  const std::string duration = std::to_string(seconds);
  const TimedRun made = RunTimed({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc2=size=1280x720:rate=25:duration=" + duration, "-f", "lavfi",
                                  "-i", "sine=frequency=440:duration=" + duration, "-c:v", "libx264",
                                  "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                  file.string() + ".part.mkv"});
  if (!made.ok) return {};
  fs::rename(file.string() + ".part.mkv", file);
  return file;
}

// A private Xvfb; its display (":N"), or empty.
std::string StartXvfb(pid_t& server) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  std::string args[] = {"Xvfb", "-displayfd", std::to_string(ends[1]), "-noreset", "-nolisten", "tcp",
                        "-screen", "0", std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const bool spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  std::string number;
  pollfd readable{ends[0], POLLIN, 0};
  char buffer[32];
  while (spawned && number.find('\n') == std::string::npos && poll(&readable, 1, 20000) > 0) {
    const ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  if (number.empty()) return {};
  return ":" + number.substr(0, number.find('\n'));
}

// Looks at the screen as a person would: a few rows across it, counting strongly coloured
// pixels. Menus, status bars and an empty black surface are grey or black; the test picture is
// not.
class ScreenWatch {
 public:
  explicit ScreenWatch(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~ScreenWatch() {
    if (connection_) xcb_disconnect(connection_);
  }
  bool ok() const { return root_ != 0; }

  int ColouredPixels() {
    int coloured = 0;
    for (int y = 100; y < kScreenHeight; y += 100) {
      xcb_get_image_cookie_t cookie =
          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, static_cast<std::int16_t>(y),
                        kScreenWidth, 1, ~0u);
      xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
      if (!reply) continue;
      const std::uint8_t* data = xcb_get_image_data(reply);
      const int length = xcb_get_image_data_length(reply);
      for (int i = 0; i + 3 < length; i += 4) {  // BGRX
        const int b = data[i], g = data[i + 1], r = data[i + 2];
        const int high = std::max({r, g, b}), low = std::min({r, g, b});
        if (high - low > 60) ++coloured;
      }
      free(reply);
    }
    return coloured;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// User and system CPU seconds of a process so far; -1 when unreadable.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string field;
  for (char c : text.substr(close_paren + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (fields.size() < 13) return -1;
  // After the name: state is field 3, utime 14, stime 15 (counted from 1 over the whole line).
  const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Round {
  bool ok = false;
  double first_frame = 0;  // seconds from the start of the process
  double cpu = 0;          // CPU seconds over the playing window
};

Round Measure(const std::vector<std::string>& argv, const std::string& display, double seconds) {
  Round round;
  ScreenWatch screen(display);
  if (!screen.ok()) return round;
  const double start = Now();
  const pid_t child = SpawnProgram(argv);
  if (child <= 0) return round;
  int status = 0;
  while (Now() - start < kFirstFramePatience) {
    if (waitpid(child, &status, WNOHANG) == child) return round;  // ended before showing anything
    if (screen.ColouredPixels() > 200) {
      round.first_frame = Now() - start;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (round.first_frame > 0) {
    const double before = CpuSeconds(child);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double after = CpuSeconds(child);
    round.cpu = after - before;
    round.ok = before >= 0 && after >= 0;
  }
  kill(child, SIGTERM);
  const double give_up = Now() + 5;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (Now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the screen cleared
  return round;
}

// The program's files in a scratch folder, as on a first start.
void IsolateFolders(const fs::path& scratch) {
  for (const char* name : {"HOME", "KESTREL_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                           "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const fs::path folder = scratch / name;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    setenv(name, folder.c_str(), 1);
  }
  setenv("KESTREL_AUDIO", "null", 1);
  setenv("KESTREL_SPEECH", "stdout", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) {
  using namespace kestrel::bench;
  std::string cache = "build/bench/cache";
  std::string kestrel = "build/bench/bin/kestrel";
  int rounds = 3;
  double seconds = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--cache") cache = argv[i + 1];
    if (option == "--kestrel") kestrel = argv[i + 1];
    if (option == "--rounds") rounds = std::atoi(argv[i + 1]);
    if (option == "--seconds") seconds = std::atof(argv[i + 1]);
  }
  if (!ProgramExists("mpv") || !ProgramExists("Xvfb") || !ProgramExists("ffmpeg")) {
    std::cerr << "kestrel_video_bench: mpv, Xvfb and ffmpeg are needed (scripts/install-deps)\n";
    return 2;
  }
  const fs::path input = MakeInput(cache, static_cast<int>(seconds) + 5);
  if (input.empty()) {
    std::cerr << "kestrel_video_bench: the input could not be made\n";
    return 2;
  }
  char scratch_pattern[] = "/tmp/kestrel-video-bench-XXXXXX";
  if (!mkdtemp(scratch_pattern)) return 2;
  IsolateFolders(scratch_pattern);
  pid_t server = 0;
  const std::string display = StartXvfb(server);
  if (display.empty()) {
    std::cerr << "kestrel_video_bench: Xvfb did not start\n";
    return 2;
  }
  setenv("DISPLAY", display.c_str(), 1);

  std::vector<double> kestrel_first, mpv_first, kestrel_cpu, mpv_cpu;
  std::vector<std::vector<std::string>> table = {{"round", "program", "first frame s", "CPU s over window"}};
  bool all_ran = true;
  for (int round = 1; round <= rounds; ++round) {
    // Alternate who goes first, so neither always meets a warm cache.
    for (int turn = 0; turn < 2; ++turn) {
      const bool kestrel_turn = (turn == 0) == (round % 2 == 1);
      const std::vector<std::string> command =
          kestrel_turn ? std::vector<std::string>{kestrel, input.string()} : MpvArguments(input.string());
      const Round measured = Measure(command, display, seconds);
      all_ran = all_ran && measured.ok;
      const char* name = kestrel_turn ? "kestrel" : "mpv";
      table.push_back({std::to_string(round), name, Fixed(measured.first_frame, 3), Fixed(measured.cpu, 2)});
      if (!measured.ok) continue;
      (kestrel_turn ? kestrel_first : mpv_first).push_back(measured.first_frame);
      (kestrel_turn ? kestrel_cpu : mpv_cpu).push_back(measured.cpu);
    }
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::error_code ec;
  fs::remove_all(scratch_pattern, ec);

  std::vector<FigureRow> rows;
  FigureRow first{"start to first video frame, 720p H.264", "s", Median(kestrel_first), Median(mpv_first), kTarget};
  first.measured = !kestrel_first.empty() && !mpv_first.empty();
  FigureRow cpu{"CPU over " + Fixed(seconds, 0) + " s of playing", "s", Median(kestrel_cpu), Median(mpv_cpu), kTarget};
  cpu.measured = !kestrel_cpu.empty() && !mpv_cpu.empty();
  rows.push_back(first);
  rows.push_back(cpu);
  std::cout << FigureTable(rows) << "\n" << TextTable(table);
  if (!all_ran || !first.measured || !cpu.measured) return 2;
  const bool met = first.kestrel <= kTarget * first.peer && cpu.kestrel <= kTarget * cpu.peer;
  return met ? 0 : 1;
}
