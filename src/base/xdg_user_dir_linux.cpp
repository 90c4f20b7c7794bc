/*
 * Runs xdg-user-dir as a child process with its standard output on a pipe and reads until a line
 * break, end of output, 8192 bytes or the deadline. It then reaps the child and keeps the first
 * line only if the child exited with status 0 and the line begins with a slash.
 */
#include "base/xdg_user_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

extern char** environ;

namespace kestrel {
namespace {

// A desktop whose helper hangs must not hold up a recording or a screenshot for long.
constexpr int kDeadlineMs = 2000;

}  // namespace

std::string AskXdgUserDir(const char* kind) {
  int pipe_ends[2];
  // With O_CLOEXEC neither end leaks into the child; only the copy made onto descriptor 1 survives
  // the exec.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = "xdg-user-dir";
  std::string which = kind;
  char* argv[] = {program, which.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets read return 0 once the child closes its output. While the
  // parent holds that end open, end of output is never seen.
  close(pipe_ends[1]);
  std::string output;
  bool answered = false;
  bool ended = false;  // it closed its output: what it printed is all it says
  if (spawned == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    char buffer[4096];
    while (output.find('\n') == std::string::npos && output.size() < 8192) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      pollfd readable{pipe_ends[0], POLLIN, 0};
      // poll gets only the time left on each pass, so interrupted calls and partial reads still
      // end by the one shared deadline.
      if (left <= 0) break;
      const int ready = poll(&readable, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ended = got == 0;
        break;
      }
      output.append(buffer, static_cast<std::size_t>(got));
    }
    answered = ended || output.find('\n') != std::string::npos;
    // A silent child is killed before waitpid, so the wait below reaps it.
    if (!answered) kill(child, SIGKILL);  // out of time
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (answered && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) answered = false;
  }
  close(pipe_ends[0]);
  if (!answered) return {};
  // Keeps the text before the first newline. When output ended without one, find returns npos and
  // the whole output stays.
  output.resize(std::min(output.find('\n'), output.size()));
  if (!output.empty() && output.back() == '\r') output.pop_back();
  if (output.empty() || output.front() != '/') return {};
  return output;
}

}  // namespace kestrel
