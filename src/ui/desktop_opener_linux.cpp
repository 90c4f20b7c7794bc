// The desktop's opener on Linux is xdg-open: it finds the program for the file's type and
// starts it. Its exit code is the only word on whether a program was found (3 or 4 when none
// is), so it is waited for on a thread of its own and the answer collected by the
// user-interface thread.
#include "ui/desktop_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/thread_name.h"

extern char** environ;

namespace kestrel {
namespace {

// Long enough for xdg-open to look for a program on a loaded machine; an opener that runs
// longer has started a viewer in its own place (xdg-open's generic mode waits for it).
constexpr qint64 kAnswerWithinMs = 10000;

DesktopOpener& Opener() {
  static DesktopOpener opener;
  return opener;
}

// What the opener said on its error output, on one line and cut short.
std::string ErrorOutput(std::FILE* errors) {
  char text[400] = {};
  std::rewind(errors);
  const std::size_t length = std::fread(text, 1, sizeof text - 1, errors);
  std::string line(text, length);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Runs the opener on the file in a process group of its own (Ctrl+C in the player's terminal
// must not close the viewer) and waits for it. Returns why it failed, or "" when it opened.
std::string RunOpener(const std::string& opener, const std::filesystem::path& file) {
  // A file, not a pipe: a viewer that keeps the error output open cannot hold up the answer.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors(std::tmpfile(), &std::fclose);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errors) posix_spawn_file_actions_adddup2(&actions, fileno(errors.get()), 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const std::string path = file.string();
  char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, opener.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return opener + " could not be started: " + std::strerror(spawned);

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  std::string why = WIFEXITED(status) ? opener + " ended with code " + std::to_string(WEXITSTATUS(status))
                                      : opener + " was ended by signal " + std::to_string(WTERMSIG(status));
  if (const std::string said = errors ? ErrorOutput(errors.get()) : std::string(); !said.empty()) {
    why += ": " + said;
  }
  return why;
}

int g_answers_awaited = 0;  // user-interface thread only

struct OpenerAnswer {
  std::mutex mutex;
  bool given = false;
  std::string failure;
};

}  // namespace

void SetDesktopOpenerForTesting(DesktopOpener opener) { Opener() = std::move(opener); }

int DesktopAnswersAwaited() { return g_answers_awaited; }

void OpenWithDesktop(const std::filesystem::path& file, OpenFailed failed) {
  if (Opener()) {
    if (!Opener()(file)) failed("the desktop refused it");
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return failed("there is no such file");
  const std::string opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toStdString();
  if (opener.empty()) return failed("xdg-open is not installed (Debian package xdg-utils)");

  // The waiting thread only fills the answer; the user-interface thread looks for it, so
  // nothing reaches a window that may be gone by then.
  auto answer = std::make_shared<OpenerAnswer>();
  std::thread([answer, opener, file] {
    NameThisThread("kestrel-opener");
    std::string failure = RunOpener(opener, file);
    std::lock_guard lock(answer->mutex);
    answer->failure = std::move(failure);
    answer->given = true;
  }).detach();

  auto* watch = new QTimer(QCoreApplication::instance());
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(watch, &QTimer::timeout, watch, [watch, answer, clock, failed = std::move(failed)] {
    std::string failure;
    {
      std::lock_guard lock(answer->mutex);
      if (!answer->given && clock->elapsed() < kAnswerWithinMs) return;
      failure = answer->failure;
    }
    watch->stop();
    watch->deleteLater();
    --g_answers_awaited;
    if (!failure.empty()) failed(failure);
  });
  ++g_answers_awaited;
  watch->start(50);
}

}  // namespace kestrel
