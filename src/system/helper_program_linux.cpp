#include "system/helper_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kestrel {
namespace {

// A helper that has not finished by then is stuck; the desktop picks the change up later anyway.
constexpr int kDeadlineMs = 10000;

void SleepMs(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

HelperOutcome RunHelperProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return HelperOutcome::kFailed;
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return spawned == ENOENT ? HelperOutcome::kMissing : HelperOutcome::kFailed;
  int status = 0;
  for (int waited = 0;; waited += 20) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return HelperOutcome::kFailed;
    if (waited >= kDeadlineMs) {
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return HelperOutcome::kFailed;
    }
    SleepMs(20);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? HelperOutcome::kDone : HelperOutcome::kFailed;
}

}  // namespace kestrel
