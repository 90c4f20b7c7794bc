/*
 * Keeps named effect presets in the settings file. A [Presets] list holds a Count and numbered
 * Name keys, and each preset gets one Preset_<name> section holding pitch, tempo, rate, the stream
 * and DSP switches, the reverb algorithm and the effect parameters. Saving snapshots the live
 * settings through CurrentEffectPreset, writes the section, then adds the name to the list.
 * Reading lays the stored section over the current preset, so keys a section lacks keep their live
 * values. Names in the list match without regard to ASCII case. Each change to the file runs
 * inside one UpdateIniFile call on SettingsFilePath.
 */
#include "storage/preset_store.h"

#include <algorithm>
#include <cmath>

#include "base/text_scan.h"
#include "base/utf8.h"
#include "storage/effect_parameter_rows.h"
#include "storage/ini_file.h"
#include "storage/ini_values.h"
#include "storage/numbered_keys.h"

namespace kestrel {
namespace {

constexpr std::string_view kListSection = "Presets";
constexpr std::string_view kNamePrefix = "Name";
// Preset values are cut to this many characters before parsing, so a longer hand-edited value
// loses its tail rather than being read whole.
constexpr std::size_t kLongestPresetValue = 63;

std::string SectionOf(std::string_view name) { return "Preset_" + std::string(name); }

int ReadCount(const IniDocument& document) {
  const auto raw = document.Find(kListSection, "Count");
  // A missing Count reads as 0, so no Name key is read at all: the count, not the keys present,
  // bounds the list.
  return raw ? ParseLeadingInt(*raw) : 0;
}

// A preset value as its reader sees it: cut to the reading buffer, missing is nullopt.
std::optional<std::string> PresetValue(const IniDocument& document, std::string_view section,
                                       std::string_view key) {
  auto raw = document.Find(section, key);
  if (raw) *raw = CutToCharacters(*raw, kLongestPresetValue);
  return raw;
}

// atof of the value, or `otherwise` when the key is missing or the number is not finite.
float FractionOr(const std::optional<std::string>& raw, float otherwise) {
  if (!raw) return otherwise;
  const double value = ParseLeadingFraction(*raw);
  // 3.0e38 stays under the largest float, so the cast below never overflows; "5e38" and "inf" both
  // give `otherwise`.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e38) return otherwise;
  return static_cast<float>(value);
}

bool SwitchOr(const std::optional<std::string>& raw, bool otherwise) {
  return raw ? ParseLeadingInt(*raw) != 0 : otherwise;
}

bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoreAsciiCase(a, b); }

}  // namespace

EffectPreset CurrentEffectPreset(const Settings& settings) {
  EffectPreset preset;
  preset.pitch = settings.playback_pitch;
  preset.tempo = settings.playback_tempo;
  preset.rate = settings.playback_rate;
  for (int i = 0; i < kStreamEffectCount; ++i) {
    preset.stream_enabled[i] = settings.*kStreamEffectSwitches[i];
  }
  preset.reverb_algorithm = settings.reverb_algorithm;
  for (int i = 0; i < kDspEffectCount; ++i) preset.dsp_enabled[i] = settings.*kDspEffectFlags[i];
  // The three playback values appear twice, as their own fields and mirrored into their parameter
  // slots, so code reading params by id sees the same numbers.
  preset.params[kParamPitch] = preset.pitch;
  preset.params[kParamTempo] = preset.tempo;
  preset.params[kParamRate] = preset.rate;
  // Parameter ids from kStreamEffectCount on come straight from the settings' effect values.
  for (int id = kStreamEffectCount; id < kEffectParameterCount; ++id) {
    preset.params[id] = settings.effect_values[id];
  }
  return preset;
}

std::string CleanPresetName(std::string_view typed) {
  // Cut first, then trimmed, so spaces exposed by the cut go too. The characters replaced below
  // would end a line or form a key or section in the INI text, so " Warm [hall] " becomes "Warm
  // _hall_". The result may be empty, which SavePreset refuses.
  const std::string cut = CutToCharacters(typed, kLongestPresetName);
  std::string cleaned(Trim(cut));
  for (char& ch : cleaned) {
    if (ch == '\n' || ch == '\r' || ch == '=' || ch == '[' || ch == ']') ch = '_';
  }
  return cleaned;
}

std::vector<std::string> ReadPresetNames(const IniDocument& document) {
  std::vector<std::string> names;
  for (NumberedValue& entry : ReadNumberedValues(document, kListSection, kNamePrefix,
                                                 ReadCount(document), kLongestPresetName)) {
    // Empty Name values are dropped, so gaps in the numbering close up on the next write.
    if (!entry.value.empty()) names.push_back(std::move(entry.value));
  }
  return names;
}

void WritePresetNames(IniDocument& document, const std::vector<std::string>& names) {
  const int old_count = ReadCount(document);
  for (const auto& [key, value] : document.Entries(kListSection)) {
    const auto index = NumberedKeyIndex(key, kNamePrefix);
    // Only Name keys numbered below the old Count are erased; the list is then rewritten from 0
    // with the new count.
    if (index && *index < old_count) document.Erase(kListSection, key);
  }
  std::vector<std::string_view> writable;
  for (const std::string& name : names) {
    // Empty names and names the document cannot hold as a value are left out, and Count counts
    // only the names written.
    if (!name.empty() && IniDocument::CanHoldValue(name)) writable.push_back(name);
  }
  document.Set(kListSection, "Count", FormatInt(static_cast<long long>(writable.size())));
  for (std::size_t i = 0; i < writable.size(); ++i) {
    document.Set(kListSection, NumberedKey(kNamePrefix, static_cast<long long>(i)), writable[i]);
  }
}

std::optional<EffectPreset> ReadPresetSection(const IniDocument& document, std::string_view name,
                                              const EffectPreset& current) {
  if (name.empty()) return std::nullopt;
  const std::string section = SectionOf(name);
  const auto pitch = PresetValue(document, section, "Pitch");
  // The Pitch key marks a section as a preset: without it the preset reads as absent, whatever
  // other keys the section has.
  if (!pitch) return std::nullopt;

  EffectPreset preset = current;
  // A missing or non-finite Tempo reads as 0 and Rate as 1, not as the current value; the
  // switches, reverb and parameters below fall back to `current` instead.
  preset.pitch = FractionOr(pitch, 0.0f);
  preset.tempo = FractionOr(PresetValue(document, section, "Tempo"), 0.0f);
  preset.rate = FractionOr(PresetValue(document, section, "Rate"), 1.0f);
  for (int i = 0; i < kStreamEffectCount; ++i) {
    preset.stream_enabled[i] = SwitchOr(
        PresetValue(document, section, NumberedKey("StreamEnabled", i)), current.stream_enabled[i]);
  }
  if (const auto reverb = PresetValue(document, section, "ReverbAlgorithm")) {
    // An out-of-range algorithm is clamped, so -2 gives 0; a missing key keeps the current
    // algorithm.
    preset.reverb_algorithm = std::clamp(ParseLeadingInt(*reverb), 0, kLastReverbAlgorithm);
  }
  // Flag 0 (reverb) is written for completeness but never read: the algorithm decides.
  for (int i = 1; i < kDspEffectCount; ++i) {
    preset.dsp_enabled[i] = SwitchOr(PresetValue(document, section, NumberedKey("DSPEnabled", i)),
                                     current.dsp_enabled[i]);
  }
  // Parameter ids start at 1 here as in WritePresetSection, so slot 0 always keeps the current
  // value.
  for (int id = 1; id < kEffectParameterCount; ++id) {
    const auto raw = PresetValue(document, section, NumberedKey("Param", id));
    // An empty value keeps the current one.
    preset.params[id] = raw && !raw->empty() ? FractionOr(raw, current.params[id]) : current.params[id];
  }
  return preset;
}

bool WritePresetSection(IniDocument& document, std::string_view name, const EffectPreset& preset) {
  const std::string section = SectionOf(name);
  bool ok = true;
  const auto set = [&](const std::string& key, const std::string& value) {
    // Set runs before `&& ok`, so a failed key does not stop the remaining keys from being
    // written; `ok` only remembers the failure.
    ok = document.Set(section, key, value) && ok;
  };
  for (int i = 0; i < kStreamEffectCount; ++i) {
    set(NumberedKey("StreamEnabled", i), preset.stream_enabled[i] ? "1" : "0");
  }
  set("Pitch", FormatFixed(preset.pitch, 4));
  set("Tempo", FormatFixed(preset.tempo, 4));
  set("Rate", FormatFixed(preset.rate, 4));
  set("ReverbAlgorithm", FormatInt(preset.reverb_algorithm));
  for (int i = 0; i < kDspEffectCount; ++i) {
    set(NumberedKey("DSPEnabled", i), preset.dsp_enabled[i] ? "1" : "0");
  }
  for (int id = 1; id < kEffectParameterCount; ++id) {
    set(NumberedKey("Param", id), FormatFixed(preset.params[id], 6));
  }
  return ok;
}

std::vector<std::string> ListPresets() { return ReadPresetNames(ReadIniFile(SettingsFilePath())); }

bool WritePresetList(const std::vector<std::string>& names) {
  return UpdateIniFile(SettingsFilePath(),
                       [&](IniDocument& document) { WritePresetNames(document, names); });
}

bool SavePreset(std::string_view name) {
  // The name becomes part of a section header and a list value, so it must be one the document can
  // hold as a value.
  if (name.empty() || !IniDocument::CanHoldValue(name)) return false;
  const EffectPreset preset = CurrentEffectPreset(TheSettings());
  bool section_written = false;
  const bool file_written = UpdateIniFile(SettingsFilePath(), [&](IniDocument& document) {
    section_written = WritePresetSection(document, name, preset);
    // A failed section write leaves the list untouched.
    if (!section_written) return;
    std::vector<std::string> names = ReadPresetNames(document);
    const auto same = std::find_if(names.begin(), names.end(),
                                   [&](const std::string& listed) { return SameName(listed, name); });
    // The list match ignores case. Saving "Warm" over a listed "warm" renames that entry in place
    // and keeps its position, while an exact match leaves the list as it is.
    if (same == names.end()) {
      names.emplace_back(name);
    } else if (*same == name) {
      return;  // already listed: the order stays
    } else {
      *same = std::string(name);
    }
    WritePresetNames(document, names);
  });
  // True only when the section was written and the file update succeeded.
  return file_written && section_written;
}

std::optional<EffectPreset> ReadPreset(std::string_view name) {
  return ReadPresetSection(ReadIniFile(SettingsFilePath()), name,
                           CurrentEffectPreset(TheSettings()));
}

bool DeletePreset(std::string_view name) {
  if (name.empty()) return false;
  bool was_listed = false;
  const bool file_written = UpdateIniFile(SettingsFilePath(), [&](IniDocument& document) {
    // The section goes by the exact name given, whatever the list holds, while the list entry is
    // matched ignoring case.
    document.DeleteSection(SectionOf(name));
    std::vector<std::string> names = ReadPresetNames(document);
    was_listed = std::erase_if(names, [&](const std::string& listed) {
                   return SameName(listed, name);
                 }) > 0;
    if (was_listed) WritePresetNames(document, names);
  });
  // False when the name was not listed, even though a section by that name was still deleted.
  return file_written && was_listed;
}

}  // namespace kestrel
