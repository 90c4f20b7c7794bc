// OPML files as chosen for import: every entry has an address, and its text is valid UTF-8.
// The exported document of what was read must read back to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "podcasts/opml.h"
#include "podcasts/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = kestrel::podcasts::DocumentText({reinterpret_cast<const char*>(data), size});
  const std::vector<kestrel::podcasts::OpmlEntry> entries = kestrel::podcasts::ScanOpml(text);
  std::vector<kestrel::PodcastSubscription> subscriptions;
  for (const kestrel::podcasts::OpmlEntry& entry : entries) {
    if (entry.url.empty() || !kestrel::IsValidUtf8(entry.url) || !kestrel::IsValidUtf8(entry.title)) std::abort();
    if (entry.title.empty()) continue;  // an import names these from their feeds first
    kestrel::PodcastSubscription& subscription = subscriptions.emplace_back();
    subscription.name = entry.title;
    subscription.feed_url = entry.url;
  }
  const std::vector<kestrel::podcasts::OpmlEntry> back =
      kestrel::podcasts::ScanOpml(kestrel::podcasts::DocumentText(kestrel::podcasts::OpmlDocument(subscriptions)));
  if (back.size() != subscriptions.size()) std::abort();
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (back[i].title != subscriptions[i].name || back[i].url != subscriptions[i].feed_url) std::abort();
  }
  return 0;
}
