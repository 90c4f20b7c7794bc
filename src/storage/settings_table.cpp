#include "storage/settings_table.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "i18n/translate.h"
#include "storage/effect_parameter_rows.h"
#include "storage/ini_values.h"
#include "storage/seek_unit_rows.h"

namespace kestrel {
namespace {

using S = Settings;

// ---- Written forms that are not simply the field.

// The file keeps the language in use, also when it was detected from the system.
std::string ActiveLanguageCode(const S&) { return LanguageCode(); }

// Whether a reverb runs is decided by the algorithm alone; the flag follows it into the file.
std::string ReverbFlagFromAlgorithm(const S& s) { return WriteBoolSetting(s.reverb_algorithm != 0); }

// ---- Load rules that depend on a row loaded before.

// The volume may exceed 100 % only with amplification allowed ([Playback] AllowAmplify comes first).
void LimitVolumeToAmplification(S& s) {
  s.playback_volume = std::clamp(s.playback_volume.load(), 0.0f, VolumeMaximum(s));
}

// `index` when it lies in [0, count) and names a switch that is on; otherwise the first switch
// that is on among `all`, or `none_on` when every one is off.
int FirstSwitchOnUnless(const S& s, int index, int count, std::span<bool S::*const> all,
                        int none_on) {
  if (index >= 0 && index < count && s.*all[index]) return index;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (s.*all[i]) return static_cast<int>(i);
  }
  return none_on;
}

// The seek units' switches by index.
constexpr auto kSeekUnitSwitches = [] {
  std::array<bool S::*, kSeekUnitCount> switches{};
  for (int unit = 0; unit < kSeekUnitCount; ++unit) switches[unit] = kSeekUnits[unit].enabled;
  return switches;
}();

// [Effects] CurrentEffect names one of the four stream effects that is in the cycle list.
void ValidateCurrentEffect(S& s) {
  s.current_effect =
      FirstSwitchOnUnless(s, s.current_effect, kStreamEffectCount, kStreamEffectSwitches, 0);
}

// [Movement] CurrentSeek names a unit that is on. The chapter unit is not restored: there is no
// media with chapters at start, so it falls back like any other invalid index.
void ValidateCurrentSeek(S& s) {
  s.current_seek = FirstSwitchOnUnless(s, s.current_seek, kChapterSeekUnit, kSeekUnitSwitches,
                                       kDefaultSeekUnit);
}

// ---- The effect parameter values, kept by id in one array.

float EffectValueAt(const S& s, std::size_t id) { return s.effect_values[id]; }
void SetEffectValueAt(S& s, std::size_t id, float value) { s.effect_values[id] = value; }

// The clamp and default of a playback value, as the effect parameter of the same value has them.
constexpr SettingLimits RangeOf(int id) {
  return ClampTo(kEffectParameters[id].minimum, kEffectParameters[id].maximum);
}
constexpr double DefaultOf(int id) { return kEffectParameters[id].default_value; }

// The [DSPParams] key of an effect parameter: its key, default, range and written decimals come
// from the parameter's row.
constexpr SettingRow<S> DspParam(const EffectParameter& parameter) {
  const FloatSlot<S> slot{&EffectValueAt, &SetEffectValueAt,
                          static_cast<std::size_t>(parameter.id)};
  return EmptyKeepsDefault(FloatSlotRow<S>("DSPParams", parameter.settings_key, slot,
                                           parameter.default_value,
                                           ClampTo(parameter.minimum, parameter.maximum),
                                           parameter.written_decimals));
}

constexpr SettingRow<S> kRowsBeforeMovement[] = {
    // [General]
    WrittenAs(TextRow("General", "Language", &S::language, 7), &ActiveLanguageCode),

    // [Playback]
    TextRow("Playback", "DeviceName", &S::device_name, 255),
    IntRow("Playback", "RewindOnPauseMs", &S::rewind_on_pause_ms, 0, AtLeast(0)),
    BoolRow("Playback", "AllowAmplify", &S::allow_amplify, false),
    BoolRow("Playback", "RememberState", &S::remember_state, false),
    IntRow("Playback", "RememberPosMinutes", &S::remember_pos_minutes, 0),
    BoolRow("Playback", "BringToFront", &S::bring_to_front, true),
    BoolRow("Playback", "MinimizeToTray", &S::minimize_to_tray, true),
    BoolRow("Playback", "LoadFolder", &S::load_folder, false),
    BoolRow("Playback", "RegisterFileTypes", &S::register_file_types, false),
    PercentRow("Playback", "VolumeStep", &S::volume_step, 2, ClampTo(0.01, 0.25)),
    BoolRow("Playback", "ShowTitleInWindow", &S::show_title_in_window, true),
    // The four playback values are effect parameters 0-3: their clamps and defaults are the
    // parameters'.
    AfterLoad(PercentRow("Playback", "Volume", &S::playback_volume,
                         static_cast<int>(DefaultOf(kParamVolume) * 100), RangeOf(kParamVolume)),
              &LimitVolumeToAmplification),
    FloatRow("Playback", "Pitch", &S::playback_pitch, DefaultOf(kParamPitch),
             RangeOf(kParamPitch), 1),
    FloatRow("Playback", "Tempo", &S::playback_tempo, DefaultOf(kParamTempo),
             RangeOf(kParamTempo), 1),
    FloatRow("Playback", "Rate", &S::playback_rate, DefaultOf(kParamRate), RangeOf(kParamRate), 2),
    BoolRow("Playback", "Shuffle", &S::shuffle, false),
    BoolRow("Playback", "AutoAdvance", &S::auto_advance, true),
    IntRow("Playback", "RepeatMode", &S::repeat_mode, 0, ElseDefault(0, 2)),
    BoolRow("Playback", "PlaylistFollow", &S::playlist_follow, true),
    BoolRow("Playback", "CheckForUpdates", &S::check_for_updates, true),
    BoolRow("Playback", "AllowMultipleInstances", &S::allow_multiple_instances, false),

    // [Advanced]
    IntRow("Advanced", "BufferSize", &S::buffer_size, 500, ClampTo(100, 5000)),
    IntRow("Advanced", "UpdatePeriod", &S::update_period, 100, ClampTo(5, 500)),
    IntRow("Advanced", "TempoAlgorithm", &S::tempo_algorithm, 0, ElseDefault(0, 2)),
    BoolRow("Advanced", "LegacyVolume", &S::legacy_volume, false),
    BoolRow("Advanced", "DisableBatchDelay", &S::disable_batch_delay, false),
    FloatRow("Advanced", "EQBassFreq", &S::eq_bass_freq, 50, NotClamped(), 1),
    FloatRow("Advanced", "EQMidFreq", &S::eq_mid_freq, 1000, NotClamped(), 1),
    FloatRow("Advanced", "EQTrebleFreq", &S::eq_treble_freq, 12000, NotClamped(), 1),

    // [SoundTouch]
    BoolRow("SoundTouch", "AntiAliasFilter", &S::anti_alias_filter, true),
    IntRow("SoundTouch", "AAFilterLength", &S::aa_filter_length, 32, ClampTo(8, 128)),
    BoolRow("SoundTouch", "QuickAlgorithm", &S::quick_algorithm, false),
    IntRow("SoundTouch", "SequenceMs", &S::sequence_ms, 82, ClampTo(0, 200)),
    IntRow("SoundTouch", "SeekWindowMs", &S::seek_window_ms, 28, ClampTo(0, 100)),
    IntRow("SoundTouch", "OverlapMs", &S::overlap_ms, 8, ClampTo(0, 50)),
    BoolRow("SoundTouch", "PreventClick", &S::prevent_click, false),
    IntRow("SoundTouch", "Algorithm", &S::soundtouch_algorithm, 1, ClampTo(0, 2)),

    // [Speedy], [Signalsmith]
    BoolRow("Speedy", "NonlinearSpeedup", &S::nonlinear_speedup, true),
    IntRow("Signalsmith", "Preset", &S::signalsmith_preset, 0, ClampTo(0, 1)),
    IntRow("Signalsmith", "TonalityLimit", &S::tonality_limit, 0, ClampTo(0, 20000)),

    // [Effects]; CurrentEffect comes after the four switches it is checked against.
    IntRow("Effects", "ReverbAlgorithm", &S::reverb_algorithm, 0,
           ClampTo(0, kLastReverbAlgorithm)),
    BoolRow("Effects", "Volume", &S::effects_volume, true),
    BoolRow("Effects", "Pitch", &S::effects_pitch, false),
    BoolRow("Effects", "Tempo", &S::effects_tempo, false),
    BoolRow("Effects", "Rate", &S::effects_rate, false),
    IntRow("Effects", "RateStepMode", &S::rate_step_mode, 0, ElseDefault(0, 1)),
    AfterLoad(IntRow("Effects", "CurrentEffect", &S::current_effect, 0), &ValidateCurrentEffect),

};

// [Movement]: one switch per seek unit, in unit order, then CurrentSeek, which comes after the
// units it is checked against.
constexpr SettingRow<S> SeekUnitRow(const SeekUnit& unit) {
  return BoolRow("Movement", unit.settings_key, unit.enabled, unit.on_by_default);
}
template <std::size_t... Unit>
constexpr auto MovementRows(std::index_sequence<Unit...>) {
  return std::array{SeekUnitRow(kSeekUnits[Unit])...,
                    AfterLoad(IntRow("Movement", "CurrentSeek", &S::current_seek, kDefaultSeekUnit),
                              &ValidateCurrentSeek)};
}

constexpr SettingRow<S> kRowsAfterMovement[] = {
    // [Speech]
    BoolRow("Speech", "TrackChange", &S::track_change, false),
    BoolRow("Speech", "Volume", &S::speech_volume, true),
    BoolRow("Speech", "Effect", &S::speech_effect, true),
    BoolRow("Speech", "YTHybrid", &S::yt_hybrid, true),

    // [Recording], [Downloads], [MIDI], [Video], [YouTube]
    TextRow("Recording", "Path", &S::recording_path, kLongestStoredPath),
    TextRow("Recording", "Template", &S::recording_template, 511, "%Y-%m-%d_%H-%M-%S"),
    IntRow("Recording", "Format", &S::recording_format, 0, ClampTo(0, 3)),
    IntRow("Recording", "Bitrate", &S::recording_bitrate, 192),
    TextRow("Downloads", "Path", &S::downloads_path, kLongestStoredPath),
    BoolRow("Downloads", "OrganizeByFeed", &S::organize_by_feed, false),
    TextRow("MIDI", "SoundFont", &S::sound_font, kLongestStoredPath),
    IntRow("MIDI", "MaxVoices", &S::max_voices, 128, ClampTo(1, 1000)),
    BoolRow("MIDI", "SincInterp", &S::sinc_interp, false),
    BoolRow("Video", "HardwareDecoding", &S::hardware_decoding, true),
    TextRow("Video", "VideoOutput", &S::video_output, 63, "gpu"),
    // Read only to be replaced: LoadSettings locates yt-dlp afresh and saves the path in use.
    TextRow("YouTube", "YtdlpPath", &S::ytdlp_path, kLongestStoredPath),
    TextRow("YouTube", "ApiKey", &S::api_key, 511),
    BoolRow("YouTube", "VideoMode", &S::video_mode, false),
    BoolRow("YouTube", "ClearCacheOnExit", &S::clear_cache_on_exit, false),
    IntRow("YouTube", "CacheLimitMB", &S::cache_limit_mb, 0, AtLeast(0)),
};

// Every key of LoadSettings in load order.
constexpr auto kSettingsRows =
    JoinRows(JoinRows(std::to_array(kRowsBeforeMovement),
                      MovementRows(std::make_index_sequence<kSeekUnitCount>())),
             std::to_array(kRowsAfterMovement));

// [DSPEffects], effects 0-7 in order, and the impulse response.
constexpr SettingRow<S> kDspEffectRows[] = {
    WrittenAs(BoolRow("DSPEffects", "Reverb", &S::dsp_reverb, false), &ReverbFlagFromAlgorithm),
    BoolRow("DSPEffects", "Echo", &S::dsp_echo, false),
    BoolRow("DSPEffects", "EQ", &S::dsp_eq, false),
    BoolRow("DSPEffects", "Compressor", &S::dsp_compressor, false),
    BoolRow("DSPEffects", "StereoWidth", &S::dsp_stereo_width, false),
    BoolRow("DSPEffects", "CenterCancel", &S::dsp_center_cancel, false),
    BoolRow("DSPEffects", "Convolution", &S::dsp_convolution, false),
    BoolRow("DSPEffects", "SpatialAudio", &S::dsp_spatial_audio, false),
    TextRow("DSPEffects", "ConvolutionIR", &S::convolution_ir, kLongestStoredPath),
    TextRow("DSPEffects", "HrtfFile", &S::hrtf_file, kLongestStoredPath),
};

// [DSPEffects], then [DSPParams]: one key per effect parameter after the four stream effects,
// in parameter order.
template <std::size_t... Param>
constexpr auto DspParamRows(std::index_sequence<Param...>) {
  return std::array{DspParam(kEffectParameters[kStreamEffectCount + Param])...};
}

constexpr auto kEffectSettingsRows =
    JoinRows(std::to_array(kDspEffectRows),
             DspParamRows(std::make_index_sequence<kEffectParameterCount - kStreamEffectCount>()));

}  // namespace

std::span<const SettingRow<Settings>> SettingsTable() { return kSettingsRows; }

std::span<const SettingRow<Settings>> EffectSettingsTable() { return kEffectSettingsRows; }

std::size_t StoredTextLength(std::string Settings::*field) {
  for (const auto table : {SettingsTable(), EffectSettingsTable()}) {
    for (const SettingRow<Settings>& row : table) {
      const auto* text = std::get_if<std::string Settings::*>(&row.field);
      if (text && *text == field) return row.rule.max_length;
    }
  }
  return 0;
}

EffectValues DefaultEffectValues() {
  EffectValues values;
  for (const EffectParameter& parameter : kEffectParameters) {
    values[parameter.id] = parameter.default_value;
  }
  return values;
}

}  // namespace kestrel
