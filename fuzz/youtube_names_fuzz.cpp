// Feeds arbitrary text to the YouTube names made from what users paste and what titles hold: a
// recognised video or playlist link names only a valid id, and a file name made from a title is
// never empty, hidden, longer than 150 bytes or holding a separator or control character; the
// cleaned search text and the escaped output template keep their promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "youtube/youtube_names.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace yt = kestrel::youtube;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const yt::YouTubeLink link = yt::ParseYouTubeLink(text);
  if (link.kind == yt::LinkKind::None) Check(link.id.empty());
  if (link.kind == yt::LinkKind::Video || link.kind == yt::LinkKind::Playlist) Check(yt::IsValidVideoId(link.id));
  if (link.kind == yt::LinkKind::Channel) Check(!link.id.empty());

  const std::string name = yt::SafeFileName(text);
  Check(!name.empty() && name.size() <= 150 && name.front() != '.');
  for (const char c : name) {
    Check(static_cast<unsigned char>(c) >= 32 && c != 127);
    Check(std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos);
  }
  // A cut never leaves half a character: valid text gives a valid name.
  if (kestrel::IsValidUtf8(text)) Check(kestrel::IsValidUtf8(name));

  for (const char c : yt::SanitizeArgument(text)) Check(std::string_view("\"%&<>^|").find(c) == std::string_view::npos);

  // Undoing the doubling gives the text back.
  const std::string escaped = yt::EscapeOutputTemplate(text);
  std::string undone;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    undone.push_back(escaped[i]);
    if (escaped[i] == '%') {
      Check(i + 1 < escaped.size() && escaped[i + 1] == '%');
      ++i;
    }
  }
  Check(undone == text);
  return 0;
}
