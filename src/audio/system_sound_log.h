#pragma once

#include <string_view>

// The system's own sound library under SDL (ALSA on Linux) prints its errors to the terminal,
// for instance on a machine without a sound card. This sends them to `write` instead.
namespace kestrel::audio {

using LogLineWriter = void (*)(const char* category, std::string_view line);

// Does nothing where the library is not installed. Called once.
void RouteSystemSoundLog(LogLineWriter write);

}  // namespace kestrel::audio
