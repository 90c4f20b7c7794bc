// SDL loads ALSA at run time; loading it here first (the same copy SDL gets) lets its error
// handler be replaced without the program linking ALSA.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/system_sound_log.h"

namespace kestrel::audio {
namespace {

// ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

LogLineWriter alsa_writer = nullptr;

__attribute__((format(printf, 5, 6))) void AlsaError(const char* file, int line, const char* function,
                                                      int error, const char* format, ...) {
  char message[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  std::string text = std::string(file ? file : "?") + ":" + std::to_string(line) + ":(" +
                     (function ? function : "?") + ") " + message;
  if (error != 0) text += std::string(": ") + std::strerror(error < 0 ? -error : error);
  alsa_writer("ALSA", text);
}

}  // namespace

void RouteSystemSoundLog(LogLineWriter write) {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;  // SDL will not find it either; nothing of it can print
  auto set_handler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (!set_handler) return;
  alsa_writer = write;
  set_handler(&AlsaError);
  // The library stays loaded for the life of the process, as it would under SDL.
}

}  // namespace kestrel::audio
