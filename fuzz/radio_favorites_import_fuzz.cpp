// Playlist files imported as radio favorites (M3U/M3U8 and PLS bytes): every station found has
// a name and an http or https address in valid UTF-8, and exports as one pair of lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/url_schemes.h"
#include "base/utf8.h"
#include "radio/favorites_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckStations(const std::vector<kestrel::FavoriteStation>& stations) {
  std::vector<kestrel::RadioFavorite> favorites;
  for (const kestrel::FavoriteStation& station : stations) {
    Check(!station.name.empty() && kestrel::IsHttpUrl(station.url));
    Check(kestrel::IsValidUtf8(station.name) && kestrel::IsValidUtf8(station.url));
    kestrel::RadioFavorite& favorite = favorites.emplace_back();
    favorite.name = station.name;
    favorite.url = station.url;
  }
  Check(kestrel::ReadFavoritesM3u(kestrel::FavoritesM3uText(favorites)).size() <= favorites.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckStations(kestrel::ReadFavoritesM3u(bytes));
  const auto pls = kestrel::ReadFavoritesPls(bytes);
  Check(pls.size() <= 1000);
  CheckStations(pls);
  return 0;
}
