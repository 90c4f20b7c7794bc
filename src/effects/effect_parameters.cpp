#include "effects/effect_parameters.h"

#include <cmath>

#include "audio/audio.h"
#include "effects/effect_chain.h"
#include "effects/effect_cycling.h"
#include "effects/effect_parameter_table.h"
#include "player/player_state.h"
#include "storage/settings.h"
#include "tempo/current_tempo_processor.h"
#include "video/video_engine.h"

namespace kestrel {
namespace {

// The last id handed to the running effects through UpdateEffectParameter (Comp Gain).
constexpr int kLastChainParameter = 25;

// The tempo processor of the playing channel, or null when nothing plays through one.
TempoProcessor* PlayingTempoProcessor() {
  if (ThePlayerState().output_stream == 0) return nullptr;
  TempoProcessor& processor = GetTempoProcessor();
  return processor.IsActive() ? &processor : nullptr;
}

// Hands a new value to whatever plays. Nothing is applied while no channel exists: opening
// media hands tempo, pitch and rate to the new channel and builds the chain from the stored
// values.
void ApplyToPlayback(int id, float value) {
  const PlayerState& state = ThePlayerState();
  switch (id) {
    case kParamVolume:
      // With the legacy volume the channel's own volume carries it; otherwise the volume stage
      // reads the stored value on the mixing thread and nothing more is needed. A video's sound
      // is mpv's: it is given the new value.
      if (TheSettings().legacy_volume) ApplyVolumeStage();
      if (state.source_kind == SourceKind::kVideo) video::SetVolume(value);
      break;
    case kParamPitch:
      if (TempoProcessor* processor = PlayingTempoProcessor()) processor->SetPitch(value);
      break;
    case kParamTempo:
      if (state.is_live) break;  // a live stream plays at its own pace
      if (TempoProcessor* processor = PlayingTempoProcessor()) processor->SetTempo(value);
      break;
    case kParamRate:
      if (state.output_stream == 0 || state.is_live) break;
      audio::SetAttribute(state.output_stream, audio::Attribute::kFrequency,
                          value * state.sample_rate);
      break;
    default:
      // Ids 4-25 are told to the running reverb, echo, EQ or compressor; stereo width and center
      // cancel read theirs on every call. The 3D mode and rear-speaker switches reach the 3D
      // processor once it is built.
      if (id <= kLastChainParameter) UpdateEffectParameter(id);
      break;
  }
}

}  // namespace

float GetEffectParameter(int id) {
  const EffectParameter* row = FindEffectParameter(id);
  if (!row) return 0.0f;
  const Settings& settings = TheSettings();
  return row->live_value ? (settings.*row->live_value).load() : settings.effect_values[id].load();
}

void SetEffectParameter(int id, float value) {
  const EffectParameter* row = FindEffectParameter(id);
  // A value that is not a number would pass every clamp and reach the audio thread.
  if (!row || !std::isfinite(value)) return;
  value = value < row->minimum ? row->minimum : std::fmin(value, ParameterMaximum(*row));

  Settings& settings = TheSettings();
  settings.effect_values[id] = value;
  if (row->live_value) settings.*row->live_value = value;
  ApplyToPlayback(id, value);
}

void InitEffectParameterDefaults() {
  Settings& settings = TheSettings();
  for (const EffectParameter& row : EffectParameterTable()) {
    settings.effect_values[row.id] = row.default_value;
  }
  SetCurrentEffectParameter(kParamVolume);
}

}  // namespace kestrel
