// Feeds as received: decoded by what they declare, then scanned for the channel title and the
// episodes, and each episode's texts made. The results must always be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "podcasts/episode_text.h"
#include "podcasts/feed.h"
#include "podcasts/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the charset a server might name.
  const std::string_view charsets[] = {"", "iso-8859-1", "utf-8", "windows-1252"};
  const std::string_view charset = size > 0 ? charsets[data[0] % 4] : "";
  const std::string text = kestrel::podcasts::DocumentText(bytes, charset);
  if (!kestrel::IsValidUtf8(text)) std::abort();
  const kestrel::podcasts::FeedContent feed = kestrel::podcasts::ScanFeed(text);
  if (!kestrel::IsValidUtf8(feed.channel_title)) std::abort();
  for (const kestrel::podcasts::Episode& episode : feed.episodes) {
    if (episode.title.empty() || episode.url.empty()) std::abort();
    if (!kestrel::IsValidUtf8(kestrel::podcasts::EpisodeLine(episode))) std::abort();
    if (!kestrel::IsValidUtf8(kestrel::podcasts::HtmlToText(episode.description))) std::abort();
  }
  return 0;
}
