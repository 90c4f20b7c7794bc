/*
 * Stores the playback volume and mute and passes them to the video engine while a video plays.
 * With legacy volume on, it also reapplies the volume stage. After each change it speaks and
 * refreshes the display. VolumeAnnouncement fills the translated volume text itself instead of
 * formatting it.
 */
#include "engine/volume_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/effect_chain.h"
#include "engine/display_refresh.h"
#include "engine/transport_hooks.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "speech/speech.h"
#include "storage/effect_parameter_rows.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

// "Volume %d%%" in the active language with the whole percent put in. The text comes from our own
// tables but is still not used as a printf format: only "%d" and "%%" are replaced.
std::string VolumeAnnouncement(float volume) {
  // The value is rounded to the nearest percent: 0.756 gives 75.6 + 0.5 = 76.1, which truncates to
  // 76. Volume is never below 0, so truncation works as rounding here.
  const int percent = static_cast<int>(volume * 100.0f + 0.5f);
  const std::string format = Translate("Volume %d%%");
  std::string text;
  bool number_written = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A '%' at the very end is copied as it is. "%%" becomes '%'. Only the first "%d" gets the
    // number; a later one is copied literally. "Volume %d%%" at 0.5 gives "Volume 50%".
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        text += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 'd' && !number_written) {
        text += std::to_string(percent);
        number_written = true;
        ++i;
        continue;
      }
    }
    text += format[i];
  }
  return text;
}

}  // namespace

float VolumeLimit() { return VolumeMaximum(TheSettings()); }

void SetVolume(float volume) {
  // A NaN would pass through std::clamp unchanged and be stored, so it is dropped here.
  if (std::isnan(volume)) return;
  Settings& settings = TheSettings();
  // A step past either end lands on 0 or on VolumeLimit().
  settings.playback_volume = std::clamp(volume, 0.0f, VolumeLimit());
  if (ThePlayerState().source_kind == SourceKind::kVideo) SetVideoVolume(settings.playback_volume);
  if (settings.legacy_volume) ApplyVolumeStage();
  if (settings.speech_volume) Speak(VolumeAnnouncement(settings.playback_volume));
  RefreshPlaybackDisplay();
}

// The step is added to the stored value, and SetVolume does the clamping.
void VolumeUp() { SetVolume(TheSettings().playback_volume + TheSettings().volume_step); }

void VolumeDown() { SetVolume(TheSettings().playback_volume - TheSettings().volume_step); }

void SetMuted(bool muted) {
  PlayerState& state = ThePlayerState();
  state.muted = muted;
  if (state.source_kind == SourceKind::kVideo) SetVideoMute(muted);
  if (TheSettings().legacy_volume) ApplyVolumeStage();
  RefreshPlaybackDisplay();
}

void ToggleMute() {
  // SetMuted speaks nothing; the spoken word here names the new state after it has been applied.
  const bool muted = !ThePlayerState().muted;
  SetMuted(muted);
  Speak(Translate(muted ? "Muted" : "Unmuted"));
}

}  // namespace kestrel
