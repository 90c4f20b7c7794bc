// The YouTube Data API's search answer as received: every result has a valid id and a title, all
// valid UTF-8.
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
  const kestrel::youtube::ApiPage page = kestrel::youtube::ReadApiAnswer(text);
  if (!kestrel::IsValidUtf8(page.next_page_token)) std::abort();
  for (const kestrel::youtube::SearchResult& result : page.results) {
    if (!kestrel::youtube::IsValidVideoId(result.id) || result.title.empty()) std::abort();
    if (!kestrel::IsValidUtf8(result.title) || !kestrel::IsValidUtf8(result.channel)) std::abort();
  }
  return 0;
}
