#pragma once

// A private desktop for tests that run the real program as a user would: an X server of its own
// (Xvfb, display chosen by the server), a session D-Bus of its own, folders in a temporary
// home, and the player started on them. Nothing of a desktop the tests may run in leaks in.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/atspi_client.h"
#include "app/main_window_fixture.h"
#include "app/x_tools.h"
#include "audio/wav_writer.h"
#include "support/temp_folder.h"

namespace kestrel::test {

// The program D-Bus starts when someone asks for the accessibility bus, read from the service
// file D-Bus itself reads; empty when no such service is installed.
inline QString AccessibilityBusLauncher() {
  QStringList data_dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(':', Qt::SkipEmptyParts);
  if (data_dirs.isEmpty()) data_dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
  for (const QString& dir : data_dirs) {
    QFile service(dir + QStringLiteral("/dbus-1/services/org.a11y.Bus.service"));
    if (!service.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    while (!service.atEnd()) {
      const QString line = QString::fromUtf8(service.readLine()).trimmed();
      if (!line.startsWith(QStringLiteral("Exec="))) continue;
      const QString program = line.mid(5).section(' ', 0, 0);
      if (QFileInfo(program).isExecutable()) return program;
    }
  }
  return {};
}

// What a desktop test needs that the machine lacks (the programs named, Xvfb, xdotool, D-Bus
// and the accessibility bus), or nothing. scripts/install-deps installs all of it.
inline std::string MissingTools(const std::vector<const char*>& more = {}) {
  QStringList missing;
  std::vector<const char*> tools = {"Xvfb", "xdotool", "dbus-daemon"};
  tools.insert(tools.end(), more.begin(), more.end());
  for (const char* tool : tools) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) missing << QString::fromLatin1(tool);
  }
  if (AccessibilityBusLauncher().isEmpty()) missing << QStringLiteral("at-spi-bus-launcher (at-spi2-core)");
  return missing.join(QStringLiteral(", ")).toStdString();
}

// Some seconds of silence, a file the player really opens.
inline std::string WriteSilence(const std::filesystem::path& path, int seconds) {
  constexpr int kRate = 8000;
  audio::WavWriter writer;
  const std::vector<float> samples(static_cast<std::size_t>(kRate) * seconds, 0.0f);
  writer.Open(path.string(), kRate, 1);
  writer.Write(samples.data(), static_cast<std::int64_t>(samples.size()));
  writer.Close();
  return path.string();
}

// A child process leading a process group of its own, so that ending it ends whatever it
// started too (the services D-Bus activates, for one). The kernel kills the leader should the
// test process die first, and the object ends the whole group when it goes.
class GroupProcess {
 public:
  GroupProcess() {
    process_.setChildProcessModifier([] {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
  }
  ~GroupProcess() { Stop(); }
  GroupProcess(const GroupProcess&) = delete;
  GroupProcess& operator=(const GroupProcess&) = delete;

  bool Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
    if (!process_.waitForStarted(10000)) return false;
    group_ = static_cast<pid_t>(process_.processId());
    return true;
  }

  // The first line the process writes to its standard output, or nothing by the deadline.
  std::optional<QString> FirstLine(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!process_.canReadLine()) {
      if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        if (!process_.canReadLine()) return std::nullopt;
      }
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

  // Asks the leader alone to end, as a user's session would; true when it ended with status 0.
  bool Terminate(int milliseconds) {
    if (group_ <= 0) return false;
    ::kill(group_, SIGTERM);
    return process_.waitForFinished(milliseconds) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
  }

  // Ends the whole group: politely, then for certain.
  void Stop() {
    if (group_ <= 0) return;
    ::kill(-group_, SIGTERM);
    process_.waitForFinished(5000);
    ::kill(-group_, SIGKILL);  // anything of the group that is still there
    process_.waitForFinished(5000);
    group_ = 0;
  }

  QProcess& process() { return process_; }

 private:
  QProcess process_;
  pid_t group_ = 0;
};

// The fixture: display and session bus up in SetUp, everything ended in TearDown (the player
// first, then what subclasses started, then the bus and the display).
class DesktopSessionTest : public ::testing::Test {
 protected:
  // Programs beyond the desktop's own that the test needs.
  virtual std::vector<const char*> MoreTools() const { return {}; }

  void SetUp() override {
    // A missing program is a machine set up without scripts/install-deps: fail, never skip.
    const std::string missing = MissingTools(MoreTools());
    ASSERT_TRUE(missing.empty()) << "not installed: " << missing << " (run scripts/install-deps)";
    std::filesystem::create_directories(runtime_dir());
    std::filesystem::permissions(runtime_dir(), std::filesystem::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(StartXServer());
    ASSERT_NO_FATAL_FAILURE(StartSessionBus());
  }

  void TearDown() override {
    kestrel_.Stop();
    StopServices();
    QDBusConnection::disconnectFromBus(kAccessibilityConnection);
    QDBusConnection::disconnectFromBus(kSessionConnection);
    session_bus_.Stop();
    xvfb_.Stop();
  }

  // What a subclass started beside the player, ended after the player.
  virtual void StopServices() {}

  // Lines for the player's leak check beyond the desktop's own, for what a subclass's services
  // make Qt keep.
  virtual std::string MoreLeakSuppressions() const { return {}; }

  std::filesystem::path runtime_dir() const { return home_.path() / "runtime"; }

  // Every child sees the test's own display, session bus and folders, and nothing of a desktop
  // the test may be running in.
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "WAYLAND_DISPLAY", "XAUTHORITY",
                             "SPEECHD_ADDRESS", "KESTREL_SPEECH"}) {
      environment.remove(QString::fromLatin1(name));
    }
    environment.insert("DISPLAY", display_);
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_dir().string()));
    environment.insert("GSETTINGS_BACKEND", "memory");
    if (!session_address_.isEmpty()) environment.insert("DBUS_SESSION_BUS_ADDRESS", session_address_);
    return environment;
  }

  void StartXServer() {
    ASSERT_TRUE(xvfb_.Start("Xvfb", XvfbArguments(), QProcessEnvironment::systemEnvironment()));
    const auto number = xvfb_.FirstLine(20000);
    ASSERT_TRUE(number && !number->isEmpty()) << "Xvfb did not report its display";
    display_ = QStringLiteral(":") + *number;
  }

  void StartSessionBus() {
    ASSERT_TRUE(session_bus_.Start("dbus-daemon", {"--session", "--nofork", "--print-address=1"}, Environment()));
    const auto address = session_bus_.FirstLine(20000);
    ASSERT_TRUE(address && !address->isEmpty()) << "dbus-daemon did not report its address";
    session_address_ = *address;
  }

  // The player on this desktop, its settings and log in the temporary home, on the null audio
  // device. `more` adds to or overrides its environment.
  void StartKestrel(const std::vector<std::string>& files, const QProcessEnvironment& more = {}) {
    // The desktop's D-Bus library, and Qt's accessibility bridge over it once a screen reader
    // talks to it, keep buffers for the life of the process.
    const auto suppressions =
        home_.Write("lsan.supp", "leak:libdbus-1.so\nleak:libQt6DBus.so\n" + MoreLeakSuppressions());
    QProcessEnvironment environment = Environment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    environment.insert("KESTREL_HOME", QString::fromStdString((home_.path() / "kestrel").string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((home_.path() / "state").string()));
    environment.insert("KESTREL_AUDIO", "null");
    environment.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
    environment.insert(more);
    kestrel_.process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments;
    for (const std::string& file : files) arguments << QString::fromStdString(file);
    ASSERT_TRUE(kestrel_.Start(QStringLiteral(KESTREL_BINARY), arguments, environment));
  }

  // Asks the session bus where the accessibility bus is (starting it, as a desktop session
  // does) and connects to it as a screen reader would.
  std::optional<AtspiClient> ConnectToAccessibilityBus(const QDeadlineTimer& deadline) {
    QDBusConnection session = QDBusConnection::connectToBus(session_address_, kSessionConnection);
    if (!session.isConnected()) return std::nullopt;
    while (!deadline.hasExpired()) {
      const QDBusMessage reply = session.call(
          QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
          QDBus::Block, 10000);
      if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("s")) {
        QDBusConnection bus = QDBusConnection::connectToBus(reply.arguments().at(0).toString(),
                                                            kAccessibilityConnection);
        if (bus.isConnected()) return AtspiClient(bus);
        QDBusConnection::disconnectFromBus(kAccessibilityConnection);
      }
      RunEventLoopFor(200);
    }
    return std::nullopt;
  }

  // The id of the shown window whose title matches `title` (a regular expression), or empty.
  QString FindWindow(const QString& title) const {
    const std::string windows = RunTool("xdotool", {"search", "--onlyvisible", "--name", title}, display_);
    return windows.empty() ? QString() : QString::fromStdString(windows).split('\n').first();
  }

  // Gives the main window the keyboard and presses a key there, as the user would; false while
  // there is no such window to press it in.
  bool PressInMainWindow(const QString& key) {
    const QString id = FindWindow(QStringLiteral("^Kestrel"));
    if (id.isEmpty()) return false;
    RunTool("xdotool", {"windowfocus", "--sync", id}, display_);
    Press(key);
    return true;
  }

  // Presses a key wherever the keyboard is (an open menu holds it, for one).
  void Press(const QString& key) const { RunTool("xdotool", {"key", "--clearmodifiers", key}, display_); }

  static constexpr const char* kSessionConnection = "desktop-test-session";
  static constexpr const char* kAccessibilityConnection = "desktop-test-accessibility";

  TempFolder home_;
  QString display_;
  QString session_address_;
  // Declared in starting order; TearDown ends them in the reverse one.
  GroupProcess xvfb_;
  GroupProcess session_bus_;
  GroupProcess kestrel_;
};

}  // namespace kestrel::test
