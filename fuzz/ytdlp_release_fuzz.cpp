// GitHub's latest-release answer as received: the tag is empty or short and made only of the
// characters a release tag uses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "youtube/youtube_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tag = kestrel::youtube::ReadReleaseTag({reinterpret_cast<const char*>(data), size});
  if (tag.size() > 63) std::abort();
  for (char c : tag) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '_' || c == '-' || c == '+';
    if (!allowed) std::abort();
  }
  return 0;
}
