#include "engine/transport.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/audio.h"
#include "base/off_ui_thread.h"
#include "engine/display_refresh.h"
#include "engine/open_steps.h"
#include "engine/pending_media_hooks.h"
#include "engine/transport_hooks.h"
#include "engine/url_open_attempts.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "speech/speech.h"
#include "storage/settings.h"
#include "tags/time_text.h"
#include "tempo/current_tempo_processor.h"

namespace kestrel {
namespace {

bool IsVideo(const PlayerState& state) { return state.source_kind == SourceKind::kVideo; }

bool OpeningAnItem(const PlayerState& state) {
  return state.loading || ThePlaylist().opening;
}

// The audio layer no longer knows the output stream (freed behind the player's back, e.g. by a
// device that went away): both handles are forgotten, nothing is freed. True when it was stale.
bool ForgetStaleOutput(PlayerState& state) {
  if (audio::IsActive(state.output_stream) != audio::ActiveState::kStopped ||
      audio::LastError() != audio::kErrorHandle) {
    return false;
  }
  state.output_stream = 0;
  state.source_channel = 0;
  return true;
}

// The processor with a working stream of known length, or nullptr.
TempoProcessor* SeekableProcessor() {
  TempoProcessor& processor = GetTempoProcessor();
  if (!processor.IsActive() || !(processor.GetLengthSeconds() > 0)) return nullptr;
  return &processor;
}

void MoveWithinItem(TempoProcessor& processor, double seconds) {
  processor.SetPositionSeconds(std::clamp(seconds, 0.0, processor.GetLengthSeconds()));
}

// Where playback stands and how long the item is, for speaking: the video engine's while a
// video plays, else the active tempo processor's; nullopt when nothing is open.
struct SpokenTimes {
  double position;
  double length;
};
std::optional<SpokenTimes> TimesToSpeak() {
  const PlayerState& state = ThePlayerState();
  if (IsVideo(state)) return SpokenTimes{VideoPositionSeconds(), VideoDurationSeconds()};
  if (state.output_stream == 0) return std::nullopt;
  const TempoProcessor& processor = GetTempoProcessor();
  if (!processor.IsActive()) return std::nullopt;
  return SpokenTimes{processor.GetPositionSeconds(), processor.GetLengthSeconds()};
}

}  // namespace

double CurrentPositionSeconds() {
  if (IsVideo(ThePlayerState())) return VideoPositionSeconds();
  const TempoProcessor& processor = GetTempoProcessor();
  return processor.IsActive() ? processor.GetPositionSeconds() : 0.0;
}

void Pause() {
  PlayerState& state = ThePlayerState();
  if (IsVideo(state)) {
    ToggleVideoPause();
    RefreshPlaybackDisplay();
    return;
  }
  if (state.output_stream == 0) return;
  if (state.is_live) {
    Speak(Translate("Cannot pause live stream"));
    return;
  }
  audio::Pause(state.output_stream);

  const int rewind_ms = TheSettings().rewind_on_pause_ms;
  if (rewind_ms > 0 && !OpeningAnItem(state) && !ForgetStaleOutput(state)) {
    if (TempoProcessor* processor = SeekableProcessor()) {
      MoveWithinItem(*processor, processor->GetPositionSeconds() - rewind_ms / 1000.0);
    }
  }
  RefreshPlaybackDisplay();
}

void Stop() {
  PlayerState& state = ThePlayerState();
  // An internet stream still connecting, or the given files still being read, is called off;
  // nothing else is open then.
  const bool connecting = CancelPendingUrlOpen();
  if (CallOffSlowWork() || connecting) return;
  if (IsVideo(state)) {
    // A YouTube stream stopped by the user is not brought back when its download ends.
    CancelYouTubeHandOff();
    StopVideoPlayback();
    RestoreAudioWindowSize();
    state.source_kind = SourceKind::kNothing;
    state.video_loaded = false;
  } else if (state.output_stream != 0 && state.is_live) {
    // A live stream cannot resume where it stopped: it is closed whole, and playing again opens
    // the item afresh.
    open_steps::CloseAudio(state);
  } else if (state.output_stream != 0) {
    audio::Stop(state.output_stream);
    TempoProcessor& processor = GetTempoProcessor();
    if (processor.IsActive()) processor.SetPositionSeconds(0);
  }
  RefreshPlaybackDisplay();
}

void SeekBy(double seconds) {
  if (!std::isfinite(seconds)) return;
  PlayerState& state = ThePlayerState();
  if (IsVideo(state)) {
    SeekVideoBy(seconds);
    RefreshPlaybackDisplay();
    return;
  }
  if (state.output_stream == 0 || OpeningAnItem(state)) return;
  if (ForgetStaleOutput(state)) return;
  if (TempoProcessor* processor = SeekableProcessor()) {
    MoveWithinItem(*processor, processor->GetPositionSeconds() + seconds);
    RefreshPlaybackDisplay();
  }
}

void SeekTo(double seconds) {
  if (std::isnan(seconds)) return;
  PlayerState& state = ThePlayerState();
  if (IsVideo(state)) {
    SeekVideoTo(seconds);
    RefreshPlaybackDisplay();
    return;
  }
  if (state.output_stream == 0) return;
  // Without a known length there is nowhere to go (a live stream): no seek to 0 either.
  if (TempoProcessor* processor = SeekableProcessor()) {
    MoveWithinItem(*processor, seconds);
    RefreshPlaybackDisplay();
  }
}

void SeekToBeginning() { SeekTo(0); }

void SpeakElapsed() {
  if (const auto times = TimesToSpeak()) Speak(TimeText(times->position));
}

void SpeakRemaining() {
  if (const auto times = TimesToSpeak()) Speak(TimeText(std::max(0.0, times->length - times->position)));
}

void SpeakTotal() {
  if (const auto times = TimesToSpeak()) Speak(TimeText(times->length));
}

}  // namespace kestrel
