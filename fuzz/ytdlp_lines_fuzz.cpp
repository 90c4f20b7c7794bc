// yt-dlp's --dump-json output as the program reads it: every result has a valid id and a title,
// all valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "net/body_text.h"
#include "youtube/youtube_answers.h"
#include "youtube/youtube_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = kestrel::BodyToText({reinterpret_cast<const char*>(data), size});
  for (const kestrel::youtube::SearchResult& result : kestrel::youtube::ReadYtdlpLines(text)) {
    if (!kestrel::youtube::IsValidVideoId(result.id) || result.title.empty()) std::abort();
    for (const std::string* field : {&result.title, &result.channel, &result.duration}) {
      if (!kestrel::IsValidUtf8(*field)) std::abort();
    }
  }
  return 0;
}
