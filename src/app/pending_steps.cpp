/*
 * Keeps a mutex-guarded list of pending-step calls for tests to read. It also reads the video
 * state that the status line and title need, from the player state and the video engine.
 */
#include "app/pending_steps.h"

#include <mutex>
#include <utility>

#include "diag/not_built.h"
#include "player/player_state.h"
#include "video/video_engine.h"

namespace kestrel::pending {
namespace {

struct Record {
  std::mutex mutex;
  bool recording = false;
  std::vector<std::string> calls;
};
Record& TheRecord() {
  // Allocated once and never deleted, so it stays usable during static destruction.
  static auto* record = new Record;
  return *record;
}

// Logs the first call of each step, so a timer-driven step does not flood the log.
void NotBuilt(const std::string& step, const std::string& arguments = {}) {
  Record& record = TheRecord();
  std::lock_guard lock(record.mutex);
  // Calls are kept only while recording is on; arguments follow a space, giving "PlayItem 0 1".
  if (record.recording) record.calls.push_back(arguments.empty() ? step : step + " " + arguments);
  LogNotBuiltOnce(step);
}

}  // namespace

void RecordCallsForTesting(bool on) {
  std::lock_guard lock(TheRecord().mutex);
  TheRecord().recording = on;
  // Switching recording on or off also empties the list, so a test starts from nothing.
  TheRecord().calls.clear();
}

std::vector<std::string> TakeRecordedCalls() {
  std::lock_guard lock(TheRecord().mutex);
  // Hands back the list and leaves it empty, so each take holds only the calls since the last one.
  return std::exchange(TheRecord().calls, {});
}

bool IsVideoLoaded() { return ThePlayerState().video_loaded; }
bool IsVideoFullscreen() { return ThePlayerState().fullscreen; }
VideoPlayback CurrentVideoPlayback() {
  return {video::PositionSeconds(), video::DurationSeconds(), video::IsPlaying(), video::IsPaused(),
          video::MediaTitle()};
}

}  // namespace kestrel::pending
