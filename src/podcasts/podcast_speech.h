#pragma once

#include <cstdio>
#include <string>

#include "i18n/translate.h"
#include "speech/speech.h"

// How the podcast commands answer: a translated text spoken at once, interrupting, or a
// translated format filled with numbers ("Downloading %d episodes, %d skipped").
namespace kestrel::podcasts {

inline void Say(const std::string& key) { Speak(Translate(key), true); }

template <typename... Numbers>
void SayCount(const char* key, Numbers... numbers) {
  char text[256];
  std::snprintf(text, sizeof text, Translate(key).c_str(), numbers...);
  Speak(text, true);
}

}  // namespace kestrel::podcasts
