// Feeds arbitrary bytes to the naming of downloaded episodes (a feed's episode title and its
// enclosure address, both written by anyone): the file name never holds a separator or a
// control character, never starts hidden, never names "." or "..", stays within its length and
// keeps valid UTF-8 valid; the extension is a dot and a few letters and digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "podcasts/episode_downloads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The title, then the address after the first NUL.
  const std::size_t cut = input.find('\0');
  const std::string_view title = input.substr(0, cut);
  const std::string_view url = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  const std::string name = kestrel::podcasts::SanitizeFileName(title);
  if (name.size() > kestrel::podcasts::kMaxBaseNameBytes) std::abort();
  if (name == "." || name == "..") std::abort();
  if (!name.empty() && (name.front() == '.' || name.front() == ' ' || name.back() == '.' || name.back() == ' ')) {
    std::abort();
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) std::abort();
  }
  if (kestrel::IsValidUtf8(title) && !kestrel::IsValidUtf8(name)) std::abort();

  const std::string extension = kestrel::podcasts::EpisodeExtension(url);
  if (extension.size() < 2 || extension.size() > 1 + kestrel::podcasts::kMaxExtensionLength) std::abort();
  if (extension.front() != '.') std::abort();
  for (const char c : std::string_view(extension).substr(1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) std::abort();
  }
  return 0;
}
