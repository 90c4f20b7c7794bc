// The desktop's own files Kestrel reads and edits: shared-mime-info globs2 lines, and the user's
// mimeapps.list. Any bytes parse; putting Kestrel first and taking it out again leaves no id of
// ours behind and keeps every other program's id.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "system/mime_types.h"
#include "system/mimeapps_list.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kOurs = "io.github.kestrelplayer.Kestrel.desktop";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const MimeGlob& glob : ParseMimeGlobs(text)) {
    Check(glob.extension.size() >= 2 && glob.extension.front() == '.');
    Check(glob.mime_type.find('/') != std::string::npos);
  }

  IniDocument list = IniDocument::Parse(text);
  const auto before = list.Find(kDefaultApplicationsSection, "audio/flac");
  PrependDesktopId(list, kDefaultApplicationsSection, "audio/flac", kOurs);
  Check(IsDefaultFor(list, "audio/flac", kOurs));
  RemoveDesktopId(list, kDefaultApplicationsSection, kOurs);
  const auto after = list.Find(kDefaultApplicationsSection, "audio/flac");
  // No id of ours is left (another program's id may hold ours as a part of its own).
  Check(!after || std::ranges::count(SplitDesktopIds(*after), kOurs) == 0);
  if (before) {
    for (const std::string& id : SplitDesktopIds(*before)) {
      if (id == kOurs) continue;
      Check(after && std::ranges::count(SplitDesktopIds(*after), id) > 0);
    }
  }
  return 0;
}
