#pragma once

#include <span>

#include "storage/effect_parameter_rows.h"

// The effect parameters as the effects use them: the rows (storage/effect_parameter_rows.h, shared
// with the settings file) and the limits in force for each.
namespace kestrel {

std::span<const EffectParameter> EffectParameterTable();
// The row of `id`, or null for an id outside 0-37.
const EffectParameter* FindEffectParameter(int id);

// The limits and step in force, which for the volume depend on the settings: its maximum is 4
// with [Playback] AllowAmplify and 1 otherwise, its step is [Playback] VolumeStep.
float ParameterMaximum(const EffectParameter& row);
float ParameterStep(const EffectParameter& row);

}  // namespace kestrel
