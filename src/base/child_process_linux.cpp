/*
 * Starts a helper with posix_spawn in a process group of its own, reads its merged output from a
 * pipe with poll in slices of at most 100 ms, and then reaps it. Each child's group id sits in a
 * process-wide set under a mutex from spawn until the runner returns, so KillAllChildProcesses can
 * send SIGKILL to every group from any thread. Reading stops at end of output, the deadline, a
 * call-off or too much output; the waitpid loop keeps checking deadline and call-off while the
 * child lingers.
 */
#include "base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>

extern char** environ;

namespace kestrel {
namespace {

// How often a waiting runner looks at its call-off flag.
constexpr int kSliceMs = 100;

struct RunningChildren {
  std::mutex mutex;
  std::set<pid_t> groups;
};
RunningChildren& Running() {
  static auto* running = new RunningChildren;  // outlives detached workers at exit
  return *running;
}

// Registers the child's group while it runs, so KillAllChildProcesses can reach it.
class RunningGroup {
 public:
  // The group id equals the child's pid, because setpgroup 0 makes the child the leader of a new
  // group.
  explicit RunningGroup(pid_t group) : group_(group) {
    std::lock_guard lock(Running().mutex);
    Running().groups.insert(group_);
  }
  ~RunningGroup() {
    std::lock_guard lock(Running().mutex);
    Running().groups.erase(group_);
  }

 private:
  pid_t group_;
};

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

ChildRunResult RunChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const ChildRunOptions& options) {
  ChildRunResult result;
  int pipe_ends[2];
  // O_CLOEXEC keeps both ends out of other programs. The dup2 actions give the child plain copies
  // on fds 1 and 2, which stay open across exec.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own (killed as one), default signal handling and nothing blocked: the player's
  // own masks and ignored signals (SIGPIPE) are not the child's business.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program.string());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // posix_spawn needs mutable char pointers; `words` owns the strings and outlives the call.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the program's path is used as given, with no PATH search.
  const int spawned = posix_spawn(&child, words.front().c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent drops its write end, so read returns 0 once every process holding the pipe has
  // closed it.
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    return result;
  }
  result.started = true;
  RunningGroup registered(child);

  const auto deadline = std::chrono::steady_clock::now() + options.deadline;
  auto must_end = [&] {
    if (options.called_off && options.called_off->load()) {
      result.called_off = true;
      return true;
    }
    if (MillisecondsLeft(deadline) == 0) {
      result.timed_out = true;
      return true;
    }
    return false;
  };

  bool killed = false;
  auto kill_group = [&] {
    // A negative pid sends the signal to the whole group.
    kill(-child, SIGKILL);
    killed = true;
  };

  char buffer[4096];
  for (;;) {
    if (must_end()) {
      kill_group();
      break;
    }
    pollfd readable{pipe_ends[0], POLLIN, 0};
    // Waits at most 100 ms, or less when the deadline is nearer: 40 ms left waits 40, 500 left
    // waits 100. The minimum of 1 keeps the wait from being zero.
    const int ready = poll(&readable, 1, std::min(kSliceMs, std::max(1, MillisecondsLeft(deadline))));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;  // the child (and everything it started) closed its output
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\0') result.output.push_back(buffer[i]);
    }
    // Exactly max_output bytes are kept. The child is then killed, since its output would no
    // longer be read.
    if (result.output.size() > options.max_output) {
      result.output.resize(options.max_output);
      result.too_much_output = true;
      kill_group();
      break;
    }
  }
  close(pipe_ends[0]);

  // Its output is closed; it may still linger (or have handed the pipe on and gone on itself).
  int status = 0;
  for (;;) {
    // After SIGKILL the wait blocks, because the signal cannot be caught. Otherwise it polls with
    // WNOHANG every 10 ms, so the deadline and a call-off still apply.
    const pid_t reaped = waitpid(child, &status, killed ? 0 : WNOHANG);
    if (reaped == child) break;
    if (reaped < 0 && errno == EINTR) continue;
    // A waitpid error other than EINTR leaves exited false and exit_code at -1.
    if (reaped < 0) return result;
    if (must_end()) {
      kill_group();
      continue;
    }
    poll(nullptr, 0, 10);
  }
  // A child that was killed counts as not exited, even if it ended just before the signal.
  if (!killed && WIFEXITED(status)) {
    result.exited = true;
    result.exit_code = WEXITSTATUS(status);
  }
  return result;
}

void KillAllChildProcesses() {
  std::lock_guard lock(Running().mutex);
  for (pid_t group : Running().groups) kill(-group, SIGKILL);
}

}  // namespace kestrel
