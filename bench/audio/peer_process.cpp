/*
 * Runs programs as child processes and measures them from outside. Spawning goes through
 * posix_spawnp with stdin from /dev/null unless a descriptor is given. RunTimed and
 * RunPipelineTimed time each run from before the spawn to the reap and take CPU time from the
 * rusage wait4 returns. SampleMemory instead leaves its child running, reads /proc/<pid> every 20
 * ms, then ends it with SIGTERM.
 */
#include "audio/peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kestrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const timeval& value) { return value.tv_sec + value.tv_usec / 1e6; }

// Waits for the child; its status and resource use.
bool Reap(pid_t child, int* status, rusage* usage) {
  // A signal during the wait only restarts it; any other failure returns false with status and
  // usage untouched.
  for (;;) {
    if (wait4(child, status, 0, usage) == child) return true;
    if (errno != EINTR) return false;
  }
}

// Parses from the first digit: "VmHWM:  20480 kB" gives 20480 / 1024 = 20 MiB; a line without
// digits gives 0.
double KibLineToMib(const std::string& line) {
  // "VmRSS:\t   12345 kB"
  const auto digits = line.find_first_of("0123456789");
  if (digits == std::string::npos) return 0;
  return std::strtod(line.c_str() + digits, nullptr) / 1024.0;
}

// What a running process has used so far: CPU time (from /proc/<pid>/stat) and the voluntary
// context switches of all its threads (from /proc/<pid>/task/*/status).
struct ProcessActivity {
  double cpu_seconds = 0;
  long wakeups = 0;
};

// The command name in parentheses may hold spaces or ')', so parsing starts past the last ')' and
// its following space, which is field 3, the state.
bool ReadActivity(const std::string& pid, ProcessActivity* activity) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto after_name = line.rfind(')');
  if (after_name == std::string::npos) return false;
  std::istringstream fields(line.substr(after_name + 2));
  std::string field;
  // Fields from the state (3rd) on: utime and stime are the 14th and 15th.
  double ticks = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += std::strtod(field.c_str(), nullptr);
  }
  // utime and stime count clock ticks: 250 ticks at 100 a second is 2.5 s.
  activity->cpu_seconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  activity->wakeups = 0;
  std::error_code error;
  // The error_code form yields an empty loop rather than throwing when task/ cannot be opened,
  // leaving wakeups at 0.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
    std::ifstream status(task.path() / "status");
    for (std::string entry; std::getline(status, entry);) {
      if (entry.rfind("voluntary_ctxt_switches:", 0) == 0) {
        activity->wakeups += std::strtol(entry.c_str() + entry.find(':') + 1, nullptr, 10);
      }
    }
  }
  return true;
}

}  // namespace

// extra_env is appended after the parent's own entries, so a name already set appears twice in the
// child's environment; with output_fd, stdout and stderr both go to it, otherwise to /dev/null.
pid_t SpawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                   int output_fd) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), extra_env.begin(), extra_env.end());
  std::vector<std::string> arguments = argv;
  std::vector<char*> argv_pointers, envp;
  for (std::string& argument : arguments) argv_pointers.push_back(argument.data());
  argv_pointers.push_back(nullptr);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = -1;
  const int failed =
      posix_spawnp(&child, argv_pointers[0], &actions, nullptr, argv_pointers.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : child;
}

// Unlike SpawnProgram, a non-empty environment replaces the parent's entirely, and stderr always
// goes to /dev/null; given descriptors are duplicated onto stdin or stdout and stay open in the
// parent.
pid_t SpawnWithStreams(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, int input_fd, int output_fd) {
  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = environment;
  if (variables.empty()) {
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
  }
  std::vector<char*> argv_pointers, envp;
  for (std::string& argument : arguments) argv_pointers.push_back(argument.data());
  argv_pointers.push_back(nullptr);
  for (std::string& entry : variables) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failed =
      posix_spawnp(&child, argv_pointers[0], &actions, nullptr, argv_pointers.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : child;
}

int WaitForExit(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal gives -1, the same as a failed wait.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TimedRun RunTimed(const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment) {
  TimedRun run;
  // Wall time starts before the spawn, so the child's start-up and exit are in it; only an exit
  // status of 0 counts as ok.
  const auto start = Clock::now();
  const pid_t child = SpawnWithStreams(argv, environment, -1, -1);
  if (child <= 0) return run;
  int status = 0;
  rusage usage{};
  if (!Reap(child, &status, &usage)) return run;
  run.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpu_seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.context_switches = usage.ru_nvcsw;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

TimedRun RunPipelineTimed(const std::vector<std::string>& first,
                          const std::vector<std::string>& second) {
  TimedRun run;
  int pipe_fds[2];
  // O_CLOEXEC keeps the pipe's own descriptors out of both children; the dup2 copies on their
  // stdin and stdout are not close-on-exec and survive the exec.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return run;
  const auto start = Clock::now();
  const pid_t writer = SpawnWithStreams(first, {}, -1, pipe_fds[1]);
  const pid_t reader = SpawnWithStreams(second, {}, pipe_fds[0], -1);
  // While the parent holds the write end the reader never sees end of file, and while it holds the
  // read end the writer gets no SIGPIPE if the reader quits.
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  bool ok = writer > 0 && reader > 0;
  // Each child that spawned is reaped even if the other did not; CPU time and voluntary switches
  // are summed over both, and ok needs both to exit with 0.
  for (const pid_t child : {writer, reader}) {
    if (child <= 0) continue;
    int status = 0;
    rusage usage{};
    if (!Reap(child, &status, &usage)) {
      ok = false;
      continue;
    }
    run.cpu_seconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.context_switches += usage.ru_nvcsw;
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  run.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.ok = ok;
  return run;
}

bool ReadMemory(const std::string& pid, double* rss_mib, double* hwm_mib) {
  std::ifstream status("/proc/" + pid + "/status");
  if (!status) return false;
  bool rss = false, hwm = false;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) *rss_mib = KibLineToMib(line), rss = true;
    if (line.rfind("VmHWM:", 0) == 0) *hwm_mib = KibLineToMib(line), hwm = true;
  }
  return rss && hwm;
}

MemoryFigures SampleMemory(const std::vector<std::string>& argv, double seconds,
                           const std::vector<std::string>& environment, double settle_seconds) {
  MemoryFigures figures;
  const pid_t child = SpawnWithStreams(argv, environment, -1, -1);
  if (child <= 0) return figures;
  const std::string pid = std::to_string(child);
  // The settle time keeps start-up out of CPU time and wake-ups, which are the last reading minus
  // the one taken here.
  std::this_thread::sleep_for(std::chrono::duration<double>(settle_seconds));
  ProcessActivity settled;
  const bool settled_read = ReadActivity(pid, &settled);
  const auto stop = Clock::now() + std::chrono::duration<double>(seconds);
  bool alive = true;
  while (Clock::now() < stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int status = 0;
    // A child that exits before the window ends is reaped here and the sample fails, so it is
    // neither killed nor reaped again below.
    if (waitpid(child, &status, WNOHANG) == child) {
      alive = false;
      break;
    }
    double rss = 0, hwm = 0;
    if (ReadMemory(pid, &rss, &hwm)) {
      figures.peak_rss_mib = std::max(figures.peak_rss_mib, rss);
      // VmHWM is the kernel's peak resident size, so the latest reading stands, whereas peak_rss
      // is the largest VmRSS seen at these 20 ms samples.
      figures.hwm_mib = hwm;
    }
  }
  ProcessActivity last;
  if (alive && settled_read && ReadActivity(pid, &last)) {
    figures.cpu_seconds = last.cpu_seconds - settled.cpu_seconds;
    figures.wakeups = last.wakeups - settled.wakeups;
  }
  if (alive) {
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    Reap(child, &status, &usage);
  }
  figures.ok = alive && figures.hwm_mib > 0;
  return figures;
}

bool ProgramExists(const std::string& name) {
  const char* path = std::getenv("PATH");
  // Without PATH, only /usr/bin and /bin are searched.
  std::string directories = path ? path : "/usr/bin:/bin";
  std::size_t begin = 0;
  // The <= lets the last segment be tried, find's npos being clamped to the size: for "/a:/b" the
  // candidates are /a/NAME and /b/NAME, then begin is 6, past the size 5.
  while (begin <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', begin), directories.size());
    const std::string candidate = directories.substr(begin, end - begin) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace kestrel::bench
