#pragma once

#include <cstddef>
#include <string_view>

#include "storage/settings.h"

// The 38 effect parameters the user turns with the arrow keys while listening: the four stream
// effects (volume, pitch, tempo, rate) and the parameters of the DSP effects. One row per
// parameter, in id order; that order is also the order of the cycle list.
//
// The rows live here, below the effects, because the settings file reads them too: the
// [DSPParams] keys, their defaults and clamps, and the clamps of the four playback values all
// come from these rows (settings_table.cpp). The effects read them through
// effects/effect_parameter_table.h.
namespace kestrel {

inline constexpr int kParamVolume = 0;
inline constexpr int kParamPitch = 1;
inline constexpr int kParamTempo = 2;
inline constexpr int kParamRate = 3;
inline constexpr int kParamSpatialRotation = 32;
inline constexpr int kParamSpatialMode = 33;
inline constexpr int kParamSpatialRearCenter = 34;

inline constexpr int kStreamEffectGroup = -1;  // the group of the four stream effects
inline constexpr int kReverbGroup = 0;         // the DSP effect index of the reverb

// How a value is spoken after the parameter's name.
enum class SpokenForm {
  kPercentOfFraction,   // "Volume 85%": the fraction × 100, rounded
  kSigned,              // "Pitch +2 semitones"
  kTwoDecimals,         // "Rate 1.25x"
  kWhole,               // "Tempo 25%", "Echo Delay 350ms"
  kSurroundOrBinaural,  // "3D Mode: 5.1 Surround" from 0.5 up, else "3D Mode: Binaural"
  kOnOff,               // "3D Rear Speaker: On" from 0.5 up, else "... Off"
};

// What a step past either end does.
enum class StepEnd {
  kClamp,   // stays at the end
  kWrap,    // goes round the circle (a rotation in degrees)
  kToggle,  // flips between the two values of a 0/1 choice
};

struct EffectParameter {
  int id;
  std::string_view name;  // spoken as it stands, never translated
  std::string_view unit;  // appended when speaking
  float minimum;
  float maximum;
  float step;
  float default_value;
  int group;        // kStreamEffectGroup, or the DSP effect index 0-7
  int reverb_kind;  // reverb rows: the reverb algorithm (1-3) they belong to; 0 otherwise
  // The switch that puts the row in the cycle list: the stream effect's switch or the DSP
  // effect's on-flag. Null for the reverb rows, which follow [Effects] ReverbAlgorithm.
  bool Settings::*switch_flag;
  // Where the live value is kept when it is not the effect_values array: the playback values.
  SharedFloat Settings::*live_value;
  SpokenForm spoken;
  StepEnd step_end;
  // The key of the value in [DSPParams]; empty for the stream effects, whose values are the
  // [Playback] keys Volume, Pitch, Tempo and Rate.
  std::string_view settings_key;
  int written_decimals;  // [DSPParams] writes the value with this many decimals
};

namespace effect_parameter_rows {

using S = Settings;
using enum SpokenForm;
using enum StepEnd;

// A stream effect: in the cycle list when its [Effects] switch is on; the value is a playback
// value of [Playback].
constexpr EffectParameter Stream(int id, std::string_view name, std::string_view unit, float min,
                                 float max, float step, float default_value,
                                 SharedFloat S::*live_value, SpokenForm spoken) {
  return {id,         name,   unit,   min, max, step, default_value, kStreamEffectGroup, 0,
          kStreamEffectSwitches[id], live_value, spoken, kClamp, {}, 0};
}

// A reverb parameter: in the cycle list while the reverb runs with the algorithm it belongs to.
constexpr EffectParameter Reverb(int id, std::string_view key, std::string_view name,
                                 std::string_view unit, float min, float max, float step,
                                 float default_value, int reverb_kind, int decimals = 2) {
  return {id,      name,    unit,   min,    max, step,    default_value, kReverbGroup, reverb_kind,
          nullptr, nullptr, kWhole, kClamp, key, decimals};
}

// A parameter of DSP effect `group` (1-7): in the cycle list while that effect is on.
constexpr EffectParameter Dsp(int id, std::string_view key, std::string_view name,
                              std::string_view unit, float min, float max, float step,
                              float default_value, int group, SpokenForm spoken = kWhole,
                              StepEnd step_end = kClamp) {
  return {id,      name,   unit,     min, max, step, default_value, group, 0,
          kDspEffectFlags[group], nullptr, spoken, step_end, key, 2};
}

// id, [DSPParams] key, name, unit, minimum, maximum, step, default, group (or reverb algorithm).
inline constexpr EffectParameter kRows[] = {
    // Stream effects.
    Stream(0, "Volume", "%", 0, 4, 0.02f, 1, &S::playback_volume, kPercentOfFraction),
    Stream(1, "Pitch", " semitones", -12, 12, 1, 0, &S::playback_pitch, kSigned),
    Stream(2, "Tempo", "%", -75, 200, 5, 0, &S::playback_tempo, kWhole),
    Stream(3, "Rate", "x", 0.25f, 4, 0.01f, 1, &S::playback_rate, kTwoDecimals),
    // Reverb: 4-6 Freeverb, 7-9 DX8, 10-13 I3DL2.
    Reverb(4, "ReverbMix", "Reverb Mix", "%", 0, 100, 5, 30, 1),
    Reverb(5, "ReverbRoom", "Reverb Room", "%", 0, 100, 5, 50, 1),
    Reverb(6, "ReverbDamp", "Reverb Damp", "%", 0, 100, 5, 50, 1),
    Reverb(7, "DX8ReverbTime", "DX8 Reverb Time", "ms", 1, 3000, 100, 1000, 2),
    Reverb(8, "DX8ReverbHFRatio", "DX8 HF Ratio", "", 0.001f, 0.999f, 0.1f, 0.5f, 2, 3),
    Reverb(9, "DX8ReverbMix", "DX8 Reverb Mix", "dB", -96, 0, 3, -10, 2),
    Reverb(10, "I3DL2Room", "I3DL2 Room", "mB", -10000, 0, 500, -1000, 3),
    Reverb(11, "I3DL2DecayTime", "I3DL2 Decay", "s", 0.1f, 20, 0.5f, 1.49f, 3),
    Reverb(12, "I3DL2Diffusion", "I3DL2 Diffusion", "%", 0, 100, 5, 100, 3),
    Reverb(13, "I3DL2Density", "I3DL2 Density", "%", 0, 100, 5, 100, 3),
    // Echo
    Dsp(14, "EchoDelay", "Echo Delay", "ms", 10, 2000, 50, 300, 1),
    Dsp(15, "EchoFeedback", "Echo Feedback", "%", 0, 90, 5, 40, 1),
    Dsp(16, "EchoMix", "Echo Mix", "%", 0, 100, 5, 30, 1),
    // EQ
    Dsp(17, "EQPreamp", "EQ Preamp", "dB", -15, 0, 1, 0, 2),
    Dsp(18, "EQBass", "EQ Bass", "dB", -15, 15, 1, 0, 2, kSigned),
    Dsp(19, "EQMid", "EQ Mid", "dB", -15, 15, 1, 0, 2, kSigned),
    Dsp(20, "EQTreble", "EQ Treble", "dB", -15, 15, 1, 0, 2, kSigned),
    // Compressor
    Dsp(21, "CompThreshold", "Comp Threshold", "dB", -60, 0, 3, -20, 3),
    Dsp(22, "CompRatio", "Comp Ratio", ":1", 1, 20, 1, 4, 3),
    Dsp(23, "CompAttack", "Comp Attack", "ms", 0.01f, 500, 10, 20, 3),
    Dsp(24, "CompRelease", "Comp Release", "ms", 10, 2000, 50, 200, 3),
    Dsp(25, "CompGain", "Comp Gain", "dB", -20, 20, 1, 0, 3),
    // Stereo width, center cancel
    Dsp(26, "StereoWidth", "Stereo Width", "%", 0, 200, 10, 100, 4),
    Dsp(27, "CenterCancel", "Center Cancel", "%", -100, 100, 10, 0, 5),
    // Convolution reverb
    Dsp(28, "ConvolutionMix", "Conv Mix", "%", 0, 100, 5, 50, 6),
    Dsp(29, "ConvolutionGain", "Conv Gain", "dB", -20, 20, 1, 0, 6),
    // 3D audio
    Dsp(30, "SpatialBlend", "3D Blend", "%", 0, 100, 5, 100, 7),
    Dsp(31, "SpatialWidth", "3D Width", " deg", 15, 90, 5, 45, 7),
    Dsp(32, "SpatialRotation", "3D Rotation", " deg", -180, 180, 5, 0, 7, kWhole, kWrap),
    Dsp(33, "SpatialMode", "3D Mode", "", 0, 1, 1, 0, 7, kSurroundOrBinaural, kToggle),
    Dsp(34, "SpatialRearCenter", "3D Rear Speaker", "", 0, 1, 1, 1, 7, kOnOff, kToggle),
    Dsp(35, "SpatialX", "3D Listener X", "", -50, 50, 1, 0, 7),
    Dsp(36, "SpatialY", "3D Listener Y", "", -50, 50, 1, 0, 7),
    Dsp(37, "SpatialZ", "3D Listener Z", "", -50, 50, 1, 0, 7),
};

}  // namespace effect_parameter_rows

inline constexpr const auto& kEffectParameters = effect_parameter_rows::kRows;

static_assert(std::size(kEffectParameters) == kEffectParameterCount);

// The id of every row is its position, so a row is found by indexing with its id; the stream
// effects come first, then the parameters kept in [DSPParams].
constexpr bool EffectParameterIdsArePositions() {
  for (int i = 0; i < kEffectParameterCount; ++i) {
    if (kEffectParameters[i].id != i) return false;
    if (kEffectParameters[i].settings_key.empty() != (i < kStreamEffectCount)) return false;
  }
  return true;
}
static_assert(EffectParameterIdsArePositions());

// The volume's maximum in force: the row's 4 (400 %) with [Playback] AllowAmplify, else 1.
constexpr float VolumeMaximum(const Settings& settings) {
  return settings.allow_amplify ? kEffectParameters[kParamVolume].maximum : 1.0f;
}

}  // namespace kestrel
