/*
 * Looks up effect parameter rows by id and gives each one's maximum and step, taking the volume's
 * from the settings.
 */
#include "effects/effect_parameter_table.h"

namespace kestrel {

std::span<const EffectParameter> EffectParameterTable() { return kEffectParameters; }

const EffectParameter* FindEffectParameter(int id) {
  // Ids index the table directly, so the row of `id` sits at position `id`.
  if (id < 0 || id >= kEffectParameterCount) return nullptr;
  return &kEffectParameters[id];
}

float ParameterMaximum(const EffectParameter& row) {
  if (row.id == kParamVolume) return VolumeMaximum(TheSettings());
  return row.maximum;
}

float ParameterStep(const EffectParameter& row) {
  if (row.id == kParamVolume) return TheSettings().volume_step;
  return row.step;
}

}  // namespace kestrel
