/*
 * Command handlers for transport, seeking, volume and recording. Each forwards the shared (id,
 * lparam) handler signature to one engine call. lparam is ignored throughout, and the id only
 * chooses between paired actions.
 */
#include "app/transport_commands.h"

#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "engine/jump_to_time_dialog.h"
#include "engine/seek_units.h"
#include "engine/transport.h"
#include "engine/volume_control.h"
#include "app/status_line.h"
#include "recording/recording.h"

namespace kestrel {

void CommandStop(int, std::int64_t) { Stop(); }
void CommandPause(int, std::int64_t) { Pause(); }

void CommandSeek(int id, std::int64_t) {
  // Any id other than kSeekBackward seeks forward, so one handler serves both directions.
  if (id == cmd::kSeekBackward) {
    SeekBackward();
  } else {
    SeekForward();
  }
}

void CommandBeginning(int, std::int64_t) { SeekToBeginning(); }
void CommandJumpToTime(int, std::int64_t) { ShowJumpToTimeDialog(Shell().main_window); }

void CommandVolume(int id, std::int64_t) {
  if (id == cmd::kVolumeUp) {
    VolumeUp();
  } else {
    VolumeDown();
  }
}

void CommandMute(int, std::int64_t) { ToggleMute(); }

void CommandSpeakTime(int id, std::int64_t) {
  switch (id) {
    case cmd::kSpeakElapsed: SpeakElapsed(); break;
    case cmd::kSpeakRemaining: SpeakRemaining(); break;
    // Any id that is neither elapsed nor remaining speaks the total length.
    default: SpeakTotal(); break;
  }
}

// kPreviousSeekUnit steps the unit list by -1, and every other id steps it by +1.
void CommandCycleSeekUnit(int id, std::int64_t) { CycleSeekUnit(id == cmd::kPreviousSeekUnit ? -1 : +1); }
void CommandSpeakSeekUnit(int, std::int64_t) { SpeakSeekUnit(); }

void CommandToggleRecording(int, std::int64_t) {
  ToggleRecording();
  // The status bar's REC mark follows the recording, so the bar is refreshed right away instead of
  // waiting for the periodic refresh.
  RefreshStatusLine();
}

}  // namespace kestrel
