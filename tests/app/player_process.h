#pragma once

// The real program run as a process of its own: knowing from its log when it is up, and ending
// it as a desktop logout would.
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <string>

#include "app/main_window_fixture.h"
#include "support/temp_folder.h"

namespace kestrel::test {

// The line the player logs once its window is up and its first item has been asked to open.
inline constexpr const char* kPlayerUpLine = "[UPDATE] the start-up check runs";

// How many times `needle` occurs in `text`.
inline std::size_t CountOf(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

// Waits until `log` says more often than `before` times that a player is up: the log outlives a
// run, so a second run must not take the first one's line for its own. False after `timeout_ms`.
inline bool WaitUntilPlayerUp(const std::filesystem::path& log, std::size_t before, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (CountOf(ReadWholeFile(log), kPlayerUpLine) <= before) {
    if (clock.elapsed() > timeout_ms) return false;
    RunEventLoopFor(50);
  }
  return true;
}

// Ends the player as a desktop logout would: SIGTERM to that process alone (QProcess sends
// nothing once it has ended, where kill() of a finished process's id 0 would end the whole
// process group, test runner included). Its exit code, or -1 when it did not end normally.
inline int EndAsLogout(QProcess& player, int timeout_ms = 20000) {
  if (player.state() != QProcess::NotRunning) {
    player.terminate();
    if (!player.waitForFinished(timeout_ms)) return -1;
  }
  return player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1;
}

}  // namespace kestrel::test
