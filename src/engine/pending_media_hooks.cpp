#include "engine/pending_media_hooks.h"

#include <string_view>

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

void ReadChapters(audio::Handle channel, const std::string& item) {
  ReadChaptersAtOpen(channel, item);
}

}  // namespace kestrel
