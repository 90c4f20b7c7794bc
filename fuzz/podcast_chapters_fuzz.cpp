// JSON chapters files as received: every entry's title must be valid UTF-8 and its start a
// finite, non-negative number of seconds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "net/body_text.h"
#include "podcasts/podcast_chapters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = kestrel::BodyToText({reinterpret_cast<const char*>(data), size});
  for (const kestrel::Chapter& chapter : kestrel::podcasts::ScanChaptersJson(text)) {
    if (!kestrel::IsValidUtf8(chapter.title) || !std::isfinite(chapter.start) || chapter.start < 0) std::abort();
  }
  return 0;
}
