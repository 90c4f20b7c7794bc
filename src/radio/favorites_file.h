#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/database_records.h"

// The files the radio favorites are exchanged in: M3U, M3U8 and PLS playlists read for their
// internet stations, and the M3U file the favorites are exported as. Outside input: any bytes
// give a list, never a failure.
namespace kestrel {

struct FavoriteStation {
  std::string name;
  std::string url;
};

// The "http://" and "https://" entries of an M3U or M3U8 playlist, each named by the "#EXTINF:"
// title just before it, or by its own address. A UTF-8 byte-order mark is skipped; a line that
// is not UTF-8 is read as Windows-1252.
std::vector<FavoriteStation> ReadFavoritesM3u(std::string_view bytes);

// The "http://" and "https://" entries File1, File2, ... (up to File1000, stopping at the first
// one missing) of a PLS playlist's [playlist] section, named by their Title entries.
std::vector<FavoriteStation> ReadFavoritesPls(std::string_view bytes);

// The stations of a playlist file's bytes; `path` decides the format (".pls" or M3U).
std::vector<FavoriteStation> ReadFavoritesPlaylist(std::string_view path, std::string_view bytes);

// The favorites as an M3U file: the UTF-8 byte-order mark, "#EXTM3U", then "#EXTINF:-1,name"
// and the address for each station, every line ended by CR LF. A line break inside a name
// becomes a space, so every station reads back as one pair of lines.
std::string FavoritesM3uText(const std::vector<RadioFavorite>& favorites);

}  // namespace kestrel
