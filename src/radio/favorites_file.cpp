/*
 * Turns playlist bytes into named internet stations, and favorites into M3U text. Both readers
 * skip a leading UTF-8 byte-order mark and pass each value through AsUtf8, which keeps valid UTF-8
 * and converts anything else from Windows-1252. Only entries that IsHttpUrl accepts become
 * stations, and a station without a title is named by its own address. ReadFavoritesPlaylist picks
 * the reader from the path's extension, and FavoritesM3uText writes the form ReadFavoritesM3u
 * reads back.
 */
#include "radio/favorites_file.h"

#include "base/text_scan.h"
#include "base/url_schemes.h"
#include "base/utf8.h"
#include "storage/ini_document.h"
#include "tags/windows_1252.h"

namespace kestrel {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr int kMostPlsEntries = 1000;

std::string_view WithoutBom(std::string_view bytes) {
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  return bytes;
}

// Text that is usually UTF-8 but may have been written in the Windows code page.
std::string AsUtf8(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

}  // namespace

std::vector<FavoriteStation> ReadFavoritesM3u(std::string_view bytes) {
  std::vector<FavoriteStation> stations;
  std::string title;
  std::string_view rest = WithoutBom(bytes);
  while (!rest.empty()) {
    // Splitting at either CR or LF leaves an empty piece between the two bytes of a CR LF pair;
    // the empty-line check below skips it.
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::string_view trimmed = TrimTrailing(TrimLeading(raw), " \t");
    if (trimmed.empty()) continue;
    // UTF-8 validity is judged line by line, so a file mixing UTF-8 and Windows-1252 lines decodes
    // each line on its own.
    const std::string line = AsUtf8(trimmed);
    if (StartsWithIgnoreAsciiCase(line, "#EXTINF:")) {
      // The search starts at 8, just past "#EXTINF:", for the comma after the duration:
      // "#EXTINF:-1,Jazz FM" names the next station "Jazz FM". Without a comma the earlier title
      // stays pending.
      const std::size_t comma = line.find(',', 8);
      if (comma != std::string::npos) title = TrimLeading(std::string_view(line).substr(comma + 1));
    } else if (line.front() == '#') {
      // other directives leave the pending title as it is
    } else if (IsHttpUrl(line)) {
      // The title is cleared so that it names only the address right after it.
      stations.push_back({title.empty() ? line : title, line});
      title.clear();
    } else {
      title.clear();  // a local file between a title and an address takes the title with it
    }
  }
  return stations;
}

std::vector<FavoriteStation> ReadFavoritesPls(std::string_view bytes) {
  std::vector<FavoriteStation> stations;
  const IniDocument document = IniDocument::Parse(WithoutBom(bytes));
  for (int n = 1; n <= kMostPlsEntries; ++n) {
    const auto file = document.Find("playlist", "File" + std::to_string(n));
    // Numbering stops at the first missing or empty FileN, so with File1 and File3 only File1 is
    // read; a non-http entry is skipped without stopping.
    if (!file || file->empty()) break;
    const std::string url = AsUtf8(*file);
    if (!IsHttpUrl(url)) continue;
    const auto title = document.Find("playlist", "Title" + std::to_string(n));
    const std::string name = title ? AsUtf8(*title) : std::string();
    stations.push_back({name.empty() ? url : name, url});
  }
  return stations;
}

std::vector<FavoriteStation> ReadFavoritesPlaylist(std::string_view path, std::string_view bytes) {
  const std::size_t dot = path.rfind('.');
  // The extension is lowercased first, so ".PLS" counts; any other extension, or none, is read as
  // M3U.
  const bool pls = dot != std::string_view::npos && AsciiLower(path.substr(dot)) == ".pls";
  return pls ? ReadFavoritesPls(bytes) : ReadFavoritesM3u(bytes);
}

std::string FavoritesM3uText(const std::vector<RadioFavorite>& favorites) {
  std::string text(kBom);
  text += "#EXTM3U\r\n";
  for (const RadioFavorite& favorite : favorites) {
    text += "#EXTINF:-1,";
    text += OneLine(favorite.name);
    text += "\r\n";
    text += OneLine(favorite.url);
    text += "\r\n";
  }
  return text;
}

}  // namespace kestrel
