#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/database_records.h"

// What the user does with the radio favorites, apart from the windows: the checks before the
// playing stream is added, import and export through the file pickers, moving a station, and
// playing one. Every result is spoken. User-interface thread (database, playlist, speech).
namespace kestrel {

// The playing item when it may be added as a favorite; otherwise says why not ("No stream
// playing", "Not a stream", "Stream already in favorites") and gives nothing.
std::optional<std::string> PlayingStreamToAdd();

// The current playlist item when it is an internet address, else empty (the Add dialog's
// prefilled address).
std::string CurrentStreamItem();

// Stores the stations as favorites, skipping any whose address (ASCII case ignored) is stored
// already or came earlier in the list. The number stored.
int AddFavoriteStations(const std::vector<std::string>& names, const std::vector<std::string>& urls);

// Asks for a playlist file and stores its stations; says "Imported %d stations" or "No stations
// found to import". The number stored (0 also after Cancel, which says nothing).
int ImportFavoritesFromPicker();
// The same for a file already chosen.
int ImportFavoritesFile(const std::string& path);

// Asks where to save the favorites and writes them as M3U; says "Exported %d stations", "Failed
// to write file" or "No favorites to export". True when the file was written.
bool ExportFavoritesToPicker(const std::vector<RadioFavorite>& favorites);
bool ExportFavoritesFile(const std::string& path, const std::vector<RadioFavorite>& favorites);

// Swaps station `from` with its neighbour `to` in `favorites` and stores the new order. False
// (nothing changed, nothing said) when either row is outside the list or the store fails.
bool MoveFavorite(std::vector<RadioFavorite>& favorites, int from, int to);
// What is said after a move to row `to` of the reordered list: "name moved to top" or
// "name moved below other".
std::string MoveAnnouncement(const std::vector<RadioFavorite>& favorites, int to);

// A translated count sentence ("Found %d stations") with the number put in.
std::string CountText(const char* format, int count);

// Replaces the playlist with the one address and plays it.
bool PlayStationUrl(const std::string& url);

}  // namespace kestrel
