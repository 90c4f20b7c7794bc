#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "radio/station_directories.h"

// Turning a chosen station into an address the player can open: remote M3U and PLS playlists
// are read for their streams (HLS playlists are left whole, for the stream player reads them
// itself), and TuneIn and iHeartRadio stations are asked for their streams. Synchronous, any
// thread, no shared state.
namespace kestrel {

struct StreamChoice {
  std::string url;
  std::string label;  // shown in the choice menu
};

// Fetches at most this many playlists for one address, so a playlist naming another playlist
// (or itself) cannot keep the player fetching.
inline constexpr int kMostPlaylistFetches = 3;
// PLS entries File1..File20 are offered as choices.
inline constexpr int kMostPlsChoices = 20;

// True for an address whose path (before any "?") ends ".m3u", ".m3u8" or ".pls", any case.
bool IsPlaylistUrl(std::string_view url);

// True for an HTTP Live Streaming playlist: its segments are played by the stream player, not
// taken one by one as stations.
bool IsHlsPlaylist(std::string_view answer);

// The first stream a playlist's text names, or empty.
std::string FirstStreamInPlaylist(std::string_view answer);

// Every stream of a playlist's text with its label ("Stream 1" when it has no title).
std::vector<StreamChoice> PlaylistStreamChoices(std::string_view answer);

// The streams an iHeartRadio station answer offers, labelled by kind, duplicates dropped.
std::vector<StreamChoice> ReadIHeartStreamChoices(std::string_view answer);

// The first stream of a remote playlist, following playlists that name playlists for at most
// kMostPlaylistFetches fetches in all (the last playlist address is then given back as it is).
// An HLS playlist is its own stream. Empty when nothing was found.
std::string ResolvePlaylistUrl(const std::string& url);

// A radio-browser station's stream: its address, or the first stream of the playlist it names.
std::string ResolveStationUrl(const StationResult& result);

// The streams a station offers (TuneIn and iHeartRadio ask their directory; other results offer
// their own address), playlists resolved to their first stream.
std::vector<StreamChoice> ListStationStreams(const StationResult& result);

}  // namespace kestrel
