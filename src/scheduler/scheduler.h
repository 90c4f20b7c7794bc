#pragma once

#include <functional>

// Scheduled events at work: the main window's one-minute timer (402) fires the events that have
// come due, and its one-shot timer (403) ends an event after its duration. User-interface thread
// only (database, playlist, player, speech).
namespace kestrel {

// What a scheduled event does, as stored.
enum ScheduledAction : int { kActionPlay = 0, kActionRecord = 1, kActionPlayAndRecord = 2 };
// Where its sound comes from.
enum ScheduledSource : int { kSourceFile = 0, kSourceRadio = 1 };
// What the end of its duration stops.
enum ScheduledStop : int { kStopBoth = 0, kStopPlayback = 1, kStopRecording = 2 };

// Starts a fresh scheduler (nothing muted, no duration running, no event held back) when the main
// window is created, with the window's duration timer as the scheduler asks for it:
// `start_duration_timer(ms)` (re)starts the one-shot timer 403, replacing one that runs.
void StartScheduler(std::function<void(int milliseconds)> start_duration_timer);
// When the window goes: no event ends by itself any more.
void StopScheduler();

// Timer 402. Each due event (on, its time come, not fired since; oldest first) is marked as run,
// started (its file or station replaces the playlist and plays; a recording event mutes it and
// records, a play-and-record event records it heard; a duration starts the end timer) and
// announced ("Scheduled event: News"); a one-time event then switches itself off and a
// repeating one moves to its first occurrence after now. While an item is being opened the
// events wait for the next tick. An event whose run cannot be stored is said once and left
// alone until the player starts again, so it cannot fire every minute.
void FireDueEvents();

// Timer 403 fell due. A duration longer than the timer can hold is run out in stretches; at the
// end, EndScheduledEvent.
void OnDurationTimer();

// The end of an event's duration: a mute the scheduler set is lifted, then by the event's stop
// action playback and recording stop ("Scheduled event ended"), playback stops ("Scheduled
// playback ended"), or a running recording stops ("Scheduled recording ended").
void EndScheduledEvent();

// Whether playback is muted by a recording event, to be lifted at its end.
bool SchedulerHoldsMute();

}  // namespace kestrel
