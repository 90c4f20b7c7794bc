/*
 * Carries out the radio-favorite commands against the database, the playlist and speech. Import
 * reads a picked file, up to kMostImportBytes, through the playlist readers and hands the names
 * and addresses to AddFavoriteStations. AddFavoriteStations skips addresses already stored or
 * already added in the same call by keeping its own growing list of known addresses. Export writes
 * the M3U text through WriteFileAtomically. MoveFavorite swaps two rows in a copy and replaces the
 * caller's list only once the new order is stored.
 */
#include "radio/favorite_commands.h"

#include <algorithm>
#include <utility>

#include "base/file_pickers.h"
#include "base/save_picker.h"
#include "base/url_schemes.h"
#include "base/utf8.h"
#include "i18n/translate.h"
#include "player/playlist.h"
#include "playlist/replace_playlist.h"
#include "radio/favorites_file.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "storage/file_io.h"

namespace kestrel {
namespace {

// Larger than any list of stations a person keeps; a bigger file is not a playlist.
constexpr std::size_t kMostImportBytes = 16 * 1024 * 1024;

void Say(const std::string& english) { Speak(Translate(english), true); }

void SayCount(const char* format, int count) { Speak(CountText(format, count), true); }

// "All Files" as the picker reads it: "*.*" would mean files with a dot, every file is "*".
std::string AllFilesFilter() {
  std::string all = Translate("All Files (*.*)");
  // rfind takes the last "(*.*)", so a translation that keeps the pattern gets "(*)" there, and
  // one that drops it is used unchanged; 5 is the length of "(*.*)".
  if (const auto at = all.rfind("(*.*)"); at != std::string::npos) all.replace(at, 5, "(*)");
  return all;
}

bool Contains(const std::vector<std::string>& urls, const std::string& url) {
  return std::any_of(urls.begin(), urls.end(),
                     [&url](const std::string& known) { return EqualsIgnoreAsciiCase(known, url); });
}

std::vector<std::string> StoredUrls() {
  std::vector<std::string> urls;
  for (const RadioFavorite& favorite : ListRadioFavorites()) urls.push_back(favorite.url);
  return urls;
}

}  // namespace

// Only the first "%d" is replaced, and a translation without one is spoken without the number;
// "Found %d stations" with 3 gives "Found 3 stations".
std::string CountText(const char* format, int count) {
  std::string text = Translate(format);
  const std::size_t slot = text.find("%d");
  if (slot != std::string::npos) text.replace(slot, 2, std::to_string(count));
  return text;
}

std::string CurrentStreamItem() {
  const Playlist& playlist = ThePlaylist();
  const int index = playlist.current_index;
  // current_index may be negative or past the end when nothing plays; both give an empty address.
  if (index < 0 || index >= static_cast<int>(playlist.items.size())) return {};
  const std::string& item = playlist.items[static_cast<std::size_t>(index)];
  return IsUrlItem(item) ? item : std::string();
}

std::optional<std::string> PlayingStreamToAdd() {
  const Playlist& playlist = ThePlaylist();
  const int index = playlist.current_index;
  if (index < 0 || index >= static_cast<int>(playlist.items.size())) {
    Say("No stream playing");
    return std::nullopt;
  }
  const std::string& item = playlist.items[static_cast<std::size_t>(index)];
  if (!IsUrlItem(item)) {
    Say("Not a stream");
    return std::nullopt;
  }
  if (Contains(StoredUrls(), item)) {
    Say("Stream already in favorites");
    return std::nullopt;
  }
  return item;
}

int AddFavoriteStations(const std::vector<std::string>& names, const std::vector<std::string>& urls) {
  std::vector<std::string> known = StoredUrls();
  int added = 0;
  // Pairs are taken by index up to the shorter list, so extra names or extra addresses are
  // ignored. Stored {a}, urls {a, b, B}: a is skipped as stored, b is added and remembered, B is
  // skipped as b's duplicate; the result is 1.
  for (std::size_t i = 0; i < urls.size() && i < names.size(); ++i) {
    if (Contains(known, urls[i])) continue;
    // A negative id counts as a failed store: the address is not remembered, so a later duplicate
    // of it in the list gets another try.
    if (AddRadioFavorite(names[i], urls[i]) < 0) continue;
    known.push_back(urls[i]);
    ++added;
  }
  return added;
}

int ImportFavoritesFile(const std::string& path) {
  std::string bytes;
  std::vector<std::string> names;
  std::vector<std::string> urls;
  // A file that is not read leaves both lists empty, so it ends in "No stations found to import"
  // like a playlist without internet stations.
  if (ReadFileBytes(path, bytes, kMostImportBytes) == FileReadResult::kRead) {
    for (FavoriteStation& station : ReadFavoritesPlaylist(path, bytes)) {
      names.push_back(std::move(station.name));
      urls.push_back(std::move(station.url));
    }
  }
  const int added = AddFavoriteStations(names, urls);
  if (added < 1) {
    Say("No stations found to import");
  } else {
    SayCount("Imported %d stations", added);
  }
  return added;
}

int ImportFavoritesFromPicker() {
  FilePickerRequest request;
  request.filters = {Translate("Playlist Files") + " (*.m3u *.m3u8 *.pls)",
                     Translate("M3U Playlists") + " (*.m3u *.m3u8)", Translate("PLS Playlists") + " (*.pls)",
                     AllFilesFilter()};
  const std::vector<std::string> chosen = PickFilesToOpen(request);
  // Cancel gives an empty selection and returns 0 without speaking; only the first chosen file is
  // imported.
  if (chosen.empty()) return 0;
  return ImportFavoritesFile(chosen.front());
}

bool ExportFavoritesFile(const std::string& path, const std::vector<RadioFavorite>& favorites) {
  if (!WriteFileAtomically(path, FavoritesM3uText(favorites))) {
    Say("Failed to write file");
    return false;
  }
  SayCount("Exported %d stations", static_cast<int>(favorites.size()));
  return true;
}

bool ExportFavoritesToPicker(const std::vector<RadioFavorite>& favorites) {
  if (favorites.empty()) {
    Say("No favorites to export");
    return false;
  }
  SavePickerRequest request;
  request.filters = {Translate("M3U Playlist (*.m3u)"), AllFilesFilter()};
  request.default_name = "radio_favorites.m3u";
  request.default_suffix = "m3u";
  const std::string path = PickFileToSave(request);
  if (path.empty()) return false;
  return ExportFavoritesFile(path, favorites);
}

bool MoveFavorite(std::vector<RadioFavorite>& favorites, int from, int to) {
  const int count = static_cast<int>(favorites.size());
  if (from < 0 || from >= count || to < 0 || to >= count) return false;
  // The swap is made on a copy, so a failed store leaves the caller's list untouched; any two
  // valid rows are swapped, not only neighbours.
  std::vector<RadioFavorite> reordered = favorites;
  std::swap(reordered[static_cast<std::size_t>(from)], reordered[static_cast<std::size_t>(to)]);
  if (!SetRadioFavoriteOrder(reordered)) return false;
  favorites = std::move(reordered);
  return true;
}

std::string MoveAnnouncement(const std::vector<RadioFavorite>& favorites, int to) {
  if (to < 0 || to >= static_cast<int>(favorites.size())) return {};
  const std::string& name = favorites[static_cast<std::size_t>(to)].name;
  if (to == 0) return name + Translate(" moved to top");
  // to is at least 1 here, so to - 1 is the row above; [A, B, C] with to 2 gives "C moved below
  // B".
  return name + Translate(" moved below ") + favorites[static_cast<std::size_t>(to) - 1].name;
}

bool PlayStationUrl(const std::string& url) { return ReplacePlaylist({url}); }

}  // namespace kestrel
