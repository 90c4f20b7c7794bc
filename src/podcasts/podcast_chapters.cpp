#include "podcasts/podcast_chapters.h"

#include <charconv>

#include "net/http.h"
#include "podcasts/json_objects.h"

namespace kestrel::podcasts {
namespace {

// Seconds written as a JSON number (or, by some publishers, as a string holding one); 0 when
// there is none. Read without the locale, so a French desktop reads "12.5" as twelve and a half.
double Seconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !(value >= 0) || value > 1e9) return 0;
  return value;
}

}  // namespace

ChapterList ScanChaptersJson(std::string_view text) {
  ChapterList chapters;
  ForEachObjectInArray(text, "chapters", [&](std::string_view object) {
    Chapter chapter;
    chapter.start = Seconds(ObjectValue(object, "startTime"));
    chapter.title = ObjectValue(object, "title");
    chapters.push_back(std::move(chapter));
  });
  return chapters;
}

bool LoadPodcastChapters(const std::string& url, ChapterList& chapters) {
  chapters.clear();
  if (url.empty()) return false;
  const std::string body = HttpGet(url, "", "", nullptr);
  if (body.size() <= 9) return false;
  chapters = ScanChaptersJson(body);
  return !chapters.empty();
}

}  // namespace kestrel::podcasts
