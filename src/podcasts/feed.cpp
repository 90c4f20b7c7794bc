#include "podcasts/feed.h"

#include "podcasts/xml_text.h"

namespace kestrel::podcasts {
namespace {

// The start tag that opens at `at`, up to its ">" (or to the end of the text).
std::string_view StartTag(std::string_view text, std::size_t at) {
  const std::size_t end = text.find('>', at);
  return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// The channel title is read only from the text before the channel's first item, so an item's
// title is never taken for it.
void ReadChannelTitle(std::string_view text, FeedContent& feed) {
  const std::size_t channel = text.find("<channel");
  if (channel == std::string_view::npos) return;
  const std::size_t channel_end = text.find("</channel>", channel);
  if (channel_end == std::string_view::npos) return;
  const std::string_view inside = text.substr(channel, channel_end - channel);
  const std::size_t first_item = inside.find("<item");
  if (first_item == std::string_view::npos) return;
  feed.has_channel_title = true;
  feed.channel_title = ElementText(inside.substr(0, first_item), "title");
}

std::string ChaptersUrl(std::string_view item) {
  if (item.size() <= 16) return {};
  const std::size_t element = item.find("<podcast:chapters");
  if (element == std::string_view::npos) return {};
  // Only the element's own start tag: a url of a later element is not this one's.
  return AttributeValue(StartTag(item, element), "url");
}

}  // namespace

std::string EnclosureUrl(std::string_view item) {
  const std::size_t enclosure = item.find("<enclosure");
  if (enclosure == std::string_view::npos) return {};
  // Only the enclosure's own start tag: a url="..." of a later element (a transcript, a
  // chapters file) is never taken for the audio.
  return AttributeValue(StartTag(item, enclosure), "url");
}

FeedContent ScanFeed(std::string_view text) {
  FeedContent feed;
  ReadChannelTitle(text, feed);
  std::size_t from = 0;
  while (true) {
    const std::size_t start = text.find("<item", from);
    if (start == std::string_view::npos) break;
    ++feed.item_tags;
    const std::size_t end = text.find("</item>", start);
    if (end == std::string_view::npos) break;
    const std::string_view item = text.substr(start, end + 7 - start);
    from = end;

    Episode episode;
    episode.title = ElementText(item, "title");
    episode.url = EnclosureUrl(item);
    if (episode.title.empty() || episode.url.empty()) continue;
    episode.description = ElementText(item, "description");
    episode.pub_date = ElementText(item, "pubDate");
    episode.chapters_url = ChaptersUrl(item);
    feed.episodes.push_back(std::move(episode));
  }
  return feed;
}

bool FetchFeed(const std::string& url, const std::string& user, const std::string& password,
               FetchReport* report, std::string& channel_title, std::vector<Episode>& episodes) {
  episodes.clear();
  const HttpBody body = HttpGetBody(url, user, password, report);
  if (body.bytes.empty()) return false;
  FeedContent feed = ScanFeed(DocumentText(body.bytes, body.charset));
  if (feed.has_channel_title) channel_title = std::move(feed.channel_title);
  episodes = std::move(feed.episodes);
  if (report) {
    report->item_tags = feed.item_tags;
    report->episodes_extracted = static_cast<int>(episodes.size());
  }
  return !episodes.empty();
}

}  // namespace kestrel::podcasts
