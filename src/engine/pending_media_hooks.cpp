#include "engine/pending_media_hooks.h"

#include <string_view>
#include <utility>

#include "diag/logger.h"
#include "engine/chapter_store.h"
#include "player/player_state.h"
#include "storage/position_rules.h"
#include "storage/settings.h"
#include "tempo/current_tempo_processor.h"

namespace kestrel {
double RestorePosition(const std::string& item) {
  const int minutes = TheSettings().remember_pos_minutes;
  if (minutes <= 0 || ThePlayerState().output_stream == 0) return 0;
  const TempoProcessor& processor = GetTempoProcessor();
  if (!processor.IsActive()) return 0;
  return RememberedPositionFor(item, processor.GetLengthSeconds(), minutes);
}

namespace {

// A remembered position the download had not reached when the item opened.
struct WaitingResume {
  audio::Handle meta_channel = 0;
  double position = 0;
};
WaitingResume& Waiting() {
  static WaitingResume waiting;
  return waiting;
}

// Seeks the heard stream; false when it stays where it was (a place the download has not reached).
bool SeekTo(double position) {
  const audio::Handle output = ThePlayerState().output_stream;
  return output != 0 && audio::SetPosition(output, audio::SecondsToBytes(output, position), audio::kPositionFlush);
}

}  // namespace

void ResumeRememberedUrlPosition(const std::string& url, audio::Handle meta_channel) {
  Waiting() = {};
  const double remembered = RestorePosition(url);
  if (remembered <= 0 || SeekTo(remembered)) return;
  Waiting() = {meta_channel, remembered};
  LogFormat("OPEN", "resuming at %.1f s once the download has reached it", remembered);
}

void ResumeAfterDownload(audio::Handle meta_channel) {
  const WaitingResume waiting = Waiting();
  if (waiting.meta_channel == 0 || waiting.meta_channel != meta_channel) return;
  // Another item, or the listener has gone past the place: nothing to resume any more. A seek
  // that still fails keeps the resume waiting.
  if (meta_channel != ThePlayerState().meta_channel ||
      GetTempoProcessor().GetPositionSeconds() >= waiting.position || SeekTo(waiting.position)) {
    Waiting() = {};
  }
}

void ReadChapters(audio::Handle channel, const std::string& item) {
  ReadChaptersAtOpen(channel, item);
}

}  // namespace kestrel
