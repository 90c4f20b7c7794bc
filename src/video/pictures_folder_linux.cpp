#include "video/pictures_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>

#include "diag/logger.h"

extern char** environ;

namespace kestrel::video {
namespace {

constexpr int kDeadlineMs = 2000;

// The first line `xdg-user-dir PICTURES` prints; empty when it cannot be run or says nothing in
// time.
std::string AskXdgUserDir() {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  char program[] = "xdg-user-dir";
  char kind[] = "PICTURES";
  char* argv[] = {program, kind, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string output;
  if (spawned == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    char buffer[4096];
    while (output.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()).count();
      pollfd readable{pipe_ends[0], POLLIN, 0};
      if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
    kill(child, SIGKILL);  // it has answered, or it is out of time
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(pipe_ends[0]);
  if (const std::size_t end = output.find('\n'); end != std::string::npos) output.resize(end);
  return output;
}

}  // namespace

std::filesystem::path PicturesFolder() {
  std::filesystem::path folder = AskXdgUserDir();
  if (folder.empty() || !folder.is_absolute()) {
    const char* home = std::getenv("HOME");
    folder = std::filesystem::path(home && *home ? home : "/tmp") / "Pictures";
    LogFormat("MPV", "xdg-user-dir gave no Pictures folder; using %s", folder.c_str());
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace kestrel::video
