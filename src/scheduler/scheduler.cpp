#include "scheduler/scheduler.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "diag/logger.h"
#include "engine/display_refresh.h"
#include "engine/transport.h"
#include "engine/volume_control.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "playlist/replace_playlist.h"
#include "recording/recording.h"
#include "scheduler/next_occurrence.h"
#include "speech/speech.h"
#include "storage/database.h"

namespace kestrel {
namespace {

// The longest stretch handed to the window's timer at once (a day); a longer duration (up to
// 2^31 minutes) is counted down in 64 bits, stretch by stretch.
constexpr std::int64_t kLongestTimerStretch = 24LL * 60 * 60 * 1000;

constexpr const char* kHeldBackText =
    "A scheduled event could not be stored as done; it stays off until Kestrel starts again:";

struct SchedulerState {
  std::function<void(int)> start_timer;
  int stop_action = kStopBoth;       // of the event whose duration runs
  std::int64_t duration_left = 0;    // milliseconds, after the stretch that runs
  std::int64_t stretch = 0;          // milliseconds, the stretch that runs; 0: none
  bool holds_mute = false;           // a recording event muted playback
  bool firing = false;               // FireDueEvents is running (a dialog or an opening inside it)
  std::set<int> held_back;           // events whose run could not be stored, off for this run
};

SchedulerState& State() {
  static SchedulerState state;
  return state;
}

void StartNextStretch() {
  SchedulerState& state = State();
  state.stretch = std::min(state.duration_left, kLongestTimerStretch);
  state.duration_left -= state.stretch;
  if (state.start_timer) state.start_timer(static_cast<int>(state.stretch));
}

void StartDuration(int minutes, int stop_action) {
  SchedulerState& state = State();
  state.stop_action = stop_action;
  state.duration_left = static_cast<std::int64_t>(minutes) * 60000;
  StartNextStretch();
}

void TakeMute() {
  SchedulerState& state = State();
  if (ThePlayerState().muted) return;  // the user's own mute stays the user's
  SetMuted(true);
  state.holds_mute = true;
}

void ReleaseMute() {
  SchedulerState& state = State();
  if (!state.holds_mute) return;
  state.holds_mute = false;
  if (ThePlayerState().muted) SetMuted(false);
}

void StartRecordingIfNone() {
  if (IsRecording()) return;
  ToggleRecording();
  RefreshPlaybackDisplay();
}

void StartEvent(const ScheduledEvent& event) {
  if (event.action != kActionPlay && event.action != kActionRecord &&
      event.action != kActionPlayAndRecord) {
    return;  // a code this player does not know starts nothing
  }
  if (event.action == kActionRecord) {
    TakeMute();
  } else {
    ReleaseMute();  // an event to be heard is not played under an earlier recording's mute
  }
  ReplacePlaylist({event.source_path}, 0);
  if (event.action != kActionPlay) StartRecordingIfNone();
  if (event.duration > 0) StartDuration(event.duration, event.stop_action);
}

// The event has fired: a one-time event goes off, a repeating one moves past now. False when the
// store did not take it.
bool MoveOn(const ScheduledEvent& event, std::int64_t now) {
  if (event.repeat_type == kRepeatOnce) return SetScheduledEventEnabled(event.id, false);
  const std::optional<std::int64_t> next = NextOccurrenceAfter(event.scheduled_time, event.repeat_type, now);
  if (next) return SetScheduledEventTime(event.id, *next);
  // An unknown rule, or a stored time the calendar cannot hold: it would never come due again
  // while listed as on.
  LogFormat("SCHEDULER", "event %d has no next time (repeat %d); switched off", event.id, event.repeat_type);
  return SetScheduledEventEnabled(event.id, false);
}

// Repeating events that fired and whose next time then passed unseen (a write that failed, a
// time edited to before the last run) are never due again: they move to their next time after
// now, without firing.
void MoveOnStuckEvents(std::int64_t now) {
  for (const ScheduledEvent& event : ListScheduledEvents()) {
    if (!event.enabled || event.repeat_type == kRepeatOnce) continue;
    if (event.scheduled_time > now || event.last_run < event.scheduled_time) continue;
    if (State().held_back.contains(event.id)) continue;
    MoveOn(event, now);
  }
}

}  // namespace

void StartScheduler(std::function<void(int)> start_duration_timer) {
  State() = SchedulerState{};
  State().start_timer = std::move(start_duration_timer);
}

void StopScheduler() { State() = SchedulerState{}; }

void FireDueEvents() {
  SchedulerState& state = State();
  // An item being opened (a station connecting, files being read) or events being fired further
  // down the stack: the due events stay due and fire at the next tick.
  if (state.firing || ThePlaylist().opening) return;
  state.firing = true;
  const std::int64_t now = DatabaseClockNow();
  MoveOnStuckEvents(now);
  for (const ScheduledEvent& event : ListDueEvents()) {
    if (state.held_back.contains(event.id)) continue;
    const bool marked = SetScheduledEventLastRun(event.id, now);
    StartEvent(event);
    Speak(Translate("Scheduled event:") + " " + event.name, true);
    const bool moved = MoveOn(event, now);
    if (!marked && !moved) {
      // Still due as far as the store knows: without this it would fire again every minute.
      state.held_back.insert(event.id);
      LogFormat("SCHEDULER", "event %d could not be stored as run; held back until restart", event.id);
      Speak(Translate(kHeldBackText) + " " + event.name, false);
    }
  }
  state.firing = false;
}

void OnDurationTimer() {
  SchedulerState& state = State();
  if (state.stretch == 0) return;
  if (state.duration_left > 0) {
    StartNextStretch();
    return;
  }
  state.stretch = 0;
  EndScheduledEvent();
}

void EndScheduledEvent() {
  SchedulerState& state = State();
  state.stretch = 0;
  state.duration_left = 0;
  ReleaseMute();
  switch (state.stop_action) {
    case kStopBoth:
      // The recording first, so that it ends with what was heard and not with a freed stream.
      if (IsRecording()) StopRecording();
      Stop();
      RefreshPlaybackDisplay();
      Speak(Translate("Scheduled event ended"), true);
      break;
    case kStopPlayback:
      Stop();
      RefreshPlaybackDisplay();
      Speak(Translate("Scheduled playback ended"), true);
      break;
    case kStopRecording:
      if (!IsRecording()) break;
      StopRecording();
      RefreshPlaybackDisplay();
      Speak(Translate("Scheduled recording ended"), true);
      break;
    default:
      break;
  }
}

bool SchedulerHoldsMute() { return State().holds_mute; }

}  // namespace kestrel
