#pragma once

// Running the X helper programs (xdotool) of the tests that drive the real player on Xvfb.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window_fixture.h"

namespace kestrel::test {

// Whether the X server and xdotool the real-display tests need are installed.
inline bool HaveXTools() {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  }
  return true;
}

// How the tests start Xvfb. It picks a free display itself and says which on its standard
// output once it accepts clients, so suites running beside us cannot take the same number
// between our choosing it and the server claiming it. Without -noreset the server resets each
// time its last client leaves and refuses whoever connects meanwhile: the player starting while
// a test polls for its window with xdotool would find no display.
inline QStringList XvfbArguments() {
  return {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "800x600x24"};
}

// An Xvfb server on a display number of its own, for as long as this object lives.
class XvfbServer {
 public:
  // Starts the server; display() stays empty when it did not start.
  XvfbServer() {
    process_.start(QStringLiteral("Xvfb"), XvfbArguments());
    if (!process_.waitForStarted(5000)) return;
    QElapsedTimer clock;
    clock.start();
    while (!process_.canReadLine() && clock.elapsed() < 20000) process_.waitForReadyRead(500);
    const QString number = QString::fromUtf8(process_.readLine()).trimmed();
    if (!number.isEmpty()) display_ = QStringLiteral(":") + number;
  }
  ~XvfbServer() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(5000);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const QString& display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

// Runs a helper program on `display` to its end (15 s at most) and returns its standard output.
inline std::string RunTool(const QString& program, const QStringList& arguments,
                           const QString& display) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.waitForFinished(15000);
  return process.readAllStandardOutput().toStdString();
}

// The environment that runs the program on `display` with its settings, log (state/Kestrel) and
// captured speech (speech.txt) in `home`, sound on the null device.
inline QProcessEnvironment KestrelOnDisplay(const std::filesystem::path& home, const QString& display) {
  // The desktop's D-Bus library keeps a buffer for the life of the process.
  const auto suppressions = home / "lsan.supp";
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display);
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("KESTREL_HOME", QString::fromStdString(home.string()));
  environment.insert("XDG_STATE_HOME", QString::fromStdString((home / "state").string()));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.string()));
  environment.insert("KESTREL_SPEECH", QString::fromStdString("file:" + (home / "speech.txt").string()));
  environment.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
  return environment;
}

// The id of the first shown window whose title matches `title_pattern`, waiting at most
// `timeout_ms` for one to appear; empty when none did. Qt also makes hidden windows of its own
// early in the start, so only shown ones count.
inline QString FindShownWindow(const QString& title_pattern, const QString& display, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  do {
    const std::string found = RunTool("xdotool", {"search", "--onlyvisible", "--name", title_pattern}, display);
    if (!found.empty()) return QString::fromStdString(found).split('\n').first();
    RunEventLoopFor(100);
  } while (clock.elapsed() < timeout_ms);
  return {};
}

// Gives the window the keyboard focus, waiting until it holds it, as a person clicking it would.
inline void FocusWindow(const QString& id, const QString& display) {
  for (int i = 0; i < 50; ++i) {
    RunTool("xdotool", {"windowfocus", "--sync", id}, display);
    if (QString::fromStdString(RunTool("xdotool", {"getwindowfocus"}, display)).trimmed() == id) return;
    RunEventLoopFor(100);
  }
}

}  // namespace kestrel::test
