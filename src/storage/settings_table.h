#pragma once

#include <span>

#include "storage/setting_rows.h"
#include "storage/settings.h"

namespace kestrel {

// Every key of LoadSettings, section by section in load order ([General] to [YouTube]).
std::span<const SettingRow<Settings>> SettingsTable();

// Every key of LoadEffectSettings: [DSPEffects], then [DSPParams] in parameter order.
std::span<const SettingRow<Settings>> EffectSettingsTable();

// The most characters the settings file keeps of the text `field` (its row's length), for the
// places that take the text from the user; 0 for a field no row fills.
std::size_t StoredTextLength(std::string Settings::*field);

}  // namespace kestrel
