// Entry point of the suites that need a real X display: a private Xvfb (it picks a free display
// and says which), then the test environment and a QApplication on the xcb platform, so native
// windows exist and libmpv can draw into them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_environment.h"
#include "ui/accessible_interfaces.h"

extern char** environ;

// The desktop's D-Bus library keeps a buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Starts Xvfb on a display of its own choosing; its number, or empty. `server` is its process.
std::string StartXvfb(pid_t& server) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const std::string fd = std::to_string(pipe_ends[1]);
  std::string args[] = {"Xvfb", "-displayfd", fd, "-noreset", "-nolisten", "tcp", "-screen", "0", "800x600x24"};
  char* argv[std::size(args) + 1];
  for (std::size_t i = 0; i < std::size(args); ++i) argv[i] = args[i].data();
  argv[std::size(args)] = nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string number;
  if (spawned == 0) {
    pollfd readable{pipe_ends[0], POLLIN, 0};
    char buffer[32];
    while (number.find('\n') == std::string::npos && poll(&readable, 1, 20000) > 0) {
      const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      number.append(buffer, static_cast<std::size_t>(got));
    }
  } else {
    server = 0;
  }
  close(pipe_ends[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  return number;
}

}  // namespace

int main(int argc, char** argv) {
  kestrel::test::PrepareTestEnvironment();
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--gtest_list_tests") {
      // Listing needs no display.
      QApplication app(argc, argv);
      ::testing::InitGoogleTest(&argc, argv);
      return RUN_ALL_TESTS();
    }
  }
  pid_t server = 0;
  const std::string display = StartXvfb(server);
  if (display.empty()) {
    fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 1;
  {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    kestrel::InstallAccessibleInterfaces();
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  kill(server, SIGTERM);
  int status = 0;
  waitpid(server, &status, 0);
  std::error_code ec;
  std::filesystem::remove_all(kestrel::test::TestRoot(), ec);
  return result;
}
