/*
 * Points every per-user folder, the speech output and the platform choice of the process into one
 * fresh temporary folder before Qt starts, so the suites do not touch the real user's files.
 * PrepareTestEnvironment must run first, because it fills the static root that TestRoot and
 * SpeechCaptureFile build on. TakeSpokenLines reads what speech wrote to the capture file and then
 * empties it, so each call returns only the lines spoken since the previous call.
 */
#include "support/test_environment.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kestrel::test {
namespace {

// A function-local static is built on first use, whatever the order in which other files' statics
// are initialized.
std::filesystem::path& Root() {
  static std::filesystem::path root;
  return root;
}

}  // namespace

void PrepareTestEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-suite-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder. It
  // returns null on failure.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  Root() = pattern;
  const auto set = [](const char* name, const std::filesystem::path& value) {
    std::filesystem::create_directories(value);
    // The third argument 1 overwrites any value the shell passed.
    setenv(name, value.c_str(), 1);
  };
  set("HOME", Root() / "home");
  set("XDG_CONFIG_HOME", Root() / "config");
  set("XDG_DATA_HOME", Root() / "data");
  set("XDG_STATE_HOME", Root() / "state");
  set("XDG_CACHE_HOME", Root() / "cache");
  set("XDG_RUNTIME_DIR", Root() / "runtime");
  // The XDG base directory rules require the runtime folder to be accessible by its owner only,
  // and create_directories alone gives the default mode.
  std::filesystem::permissions(Root() / "runtime", std::filesystem::perms::owner_all);
  set("KESTREL_HOME", Root() / "kestrel-home");
  setenv("KESTREL_SPEECH", ("file:" + SpeechCaptureFile().string()).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("KESTREL_AUDIO", "null", 1);
  // The player's start-up update check asks GitHub: here it finds a closed port, never the internet.
  setenv("KESTREL_CONNECT_TO", "api.github.com:443:127.0.0.1:1", 0);
  // Removing these keeps the suites off the session bus and speech daemon, and leaves locale and
  // messages unset by the shell.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("SPEECHD_ADDRESS");
  unsetenv("LANG");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
}

const std::filesystem::path& TestRoot() { return Root(); }

std::filesystem::path SpeechCaptureFile() { return Root() / "speech.txt"; }

std::vector<std::string> TakeSpokenLines() {
  std::vector<std::string> lines;
  std::ifstream in(SpeechCaptureFile());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The reading stream is closed before the same file is reopened for writing.
  in.close();
  // Opening with trunc empties the file. The temporary stream closes at the end of the statement.
  std::ofstream(SpeechCaptureFile(), std::ios::trunc);
  return lines;
}

}  // namespace kestrel::test
