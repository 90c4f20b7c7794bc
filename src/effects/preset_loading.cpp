/*
 * Turns menu positions and typed names into preset loads, deletions and saves, and announces each
 * success by speech. The positional commands reread the list through ListedName, so a position
 * names whatever preset stands there when the command runs. LoadPreset writes the stored values
 * into the settings and through the effect setters.
 */
#include "effects/preset_loading.h"

#include <vector>

#include "base/message_box.h"
#include "effects/effect_chain.h"
#include "effects/effect_parameters.h"
#include "i18n/translate.h"
#include "speech/speech.h"
#include "storage/effect_parameter_rows.h"
#include "storage/preset_store.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

// The name at `position` of the list as it is now, or empty.
std::string ListedName(int position) {
  // The list is read afresh on every call, never cached, so it matches the stored presets at that
  // moment.
  const std::vector<std::string> names = ListPresets();
  // A negative position, or one at or past the end, gives an empty name, which every caller treats
  // as nothing to do.
  if (position < 0 || position >= static_cast<int>(names.size())) return {};
  return names[static_cast<std::size_t>(position)];
}

}  // namespace

bool LoadPreset(std::string_view name) {
  const std::optional<EffectPreset> preset = ReadPreset(name);
  if (!preset) return false;
  Settings& settings = TheSettings();
  // Stored only: the setter below applies them with the other parameters.
  settings.playback_pitch = preset->pitch;
  settings.playback_tempo = preset->tempo;
  settings.playback_rate = preset->rate;
  for (int i = 0; i < kStreamEffectCount; ++i) {
    // Each switch is a pointer to a Settings member, so element i of stream_enabled lands in its
    // own field.
    settings.*kStreamEffectSwitches[i] = preset->stream_enabled[i];
  }
  SetReverbAlgorithm(preset->reverb_algorithm);
  // The loop starts at index 1, so DSP effect 0 is never switched by a preset.
  for (int index = 1; index < kDspEffectCount; ++index) {
    SetDspEffectEnabled(index, preset->dsp_enabled[index]);
  }
  for (int id = kParamPitch; id < kEffectParameterCount; ++id) {
    SetEffectParameter(id, preset->params[id]);
  }
  return true;
}

void LoadPresetAt(int position) {
  const std::string name = ListedName(position);
  // An empty name stops before any read, and a load that fails is not announced.
  if (name.empty() || !LoadPreset(name)) return;
  Speak("Loaded preset " + name, true);
}

void DeletePresetAt(int position) {
  const std::string name = ListedName(position);
  if (name.empty() || !DeletePreset(name)) return;
  Speak("Deleted preset " + name, true);
}

std::string SaveTypedPreset(std::string_view typed) {
  const std::string name = CleanPresetName(typed);
  if (name.empty()) return {};
  // A failed save speaks nothing, and the empty return tells the caller no preset was written.
  if (!SavePreset(name)) {
    ShowMessageBox({Translate("The preset could not be saved: the settings file cannot be written."),
                    "Kestrel", MessageIcon::Error});
    return {};
  }
  Speak(Translate("Saved preset") + " " + name, true);
  return name;
}

}  // namespace kestrel
