#include "audio/library_logs.h"

#include <SDL.h>

#include <cstdarg>
#include <mutex>
#include <string>
#include <string_view>

extern "C" {
#include <libavutil/log.h>
}

#include "audio/system_sound_log.h"
#include "base/text_scan.h"
#include "diag/logger.h"

namespace kestrel::audio {
namespace {

// A damaged file can make a decoder say the same thing for every packet: a line that repeats
// the one before is counted instead of written, and the count written with the next line.
class RepeatFilter {
 public:
  void Write(const char* category, std::string_view line) {
    std::lock_guard lock(mutex_);
    if (line == last_ && category == last_category_) {
      ++repeats_;
      return;
    }
    if (repeats_ > 0) {
      LogFormat(last_category_, "(the line before came %d more times)", repeats_);
    }
    repeats_ = 0;
    last_.assign(line);
    last_category_ = category;
    LogText(category, line);
  }

 private:
  std::mutex mutex_;
  std::string last_;
  const char* last_category_ = "";
  int repeats_ = 0;
};

RepeatFilter& Repeats() {
  static RepeatFilter filter;
  return filter;
}

void WriteLine(const char* category, std::string_view line) {
  line = TrimTrailing(line, "\r\n");
  if (!line.empty()) Repeats().Write(category, line);
}

// FFmpeg may deliver a line in pieces (one call per format piece, ending in a newline); the
// pieces are gathered per thread. Each line carries its source, as "[mp3 @ 0x...] ...".
void FfmpegLog(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_WARNING) return;
  thread_local std::string pending;
  thread_local int print_prefix = 1;
  char piece[1024];
  av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &print_prefix);
  pending += piece;
  if (!pending.empty() && pending.back() != '\n' && pending.size() < 4096) return;
  WriteLine("FFMPEG", pending);
  pending.clear();
}

void SdlLog(void*, int, SDL_LogPriority, const char* message) { WriteLine("SDL", message); }

}  // namespace

void FluidSynthLog(int, const char* message, void*) { WriteLine("FLUIDSYNTH", message); }

void RouteLibraryLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&FfmpegLog);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    SDL_LogSetOutputFunction(&SdlLog, nullptr);
    RouteSystemSoundLog(&WriteLine);
  });
}

}  // namespace kestrel::audio
