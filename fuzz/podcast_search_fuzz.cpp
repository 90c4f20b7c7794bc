// iTunes search answers as received: every result has a name and a feed address, all valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "net/body_text.h"
#include "podcasts/podcast_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = kestrel::BodyToText({reinterpret_cast<const char*>(data), size});
  for (const kestrel::podcasts::PodcastSearchResult& result : kestrel::podcasts::ScanSearchAnswer(text)) {
    if (result.name.empty() || result.feed_url.empty()) std::abort();
    if (!kestrel::IsValidUtf8(result.name) || !kestrel::IsValidUtf8(result.feed_url) ||
        !kestrel::IsValidUtf8(result.artist)) {
      std::abort();
    }
  }
  return 0;
}
