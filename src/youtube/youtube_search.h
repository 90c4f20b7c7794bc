#pragma once

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "youtube/youtube_answers.h"
#include "youtube/ytdlp_program.h"

// Searching YouTube and listing playlists, page by page, and downloading a result into the
// user's Downloads folder. Searches use the YouTube Data API when an API key is set (falling back
// to yt-dlp for a first page the API does not answer) and yt-dlp's search otherwise. Everything
// here that goes to the network or runs yt-dlp is meant for a worker thread: it works on a
// request copied on the user-interface thread and returns what it found.
namespace kestrel::youtube {

// The page token meaning "more results from yt-dlp".
inline constexpr const char* kYtdlpPageToken = "ytdlp";
// How many results one yt-dlp page adds.
inline constexpr int kYtdlpPageSize = 50;

struct SearchRequest {
  std::string query;
  std::string token_in;           // empty for the first page
  int requested_before = 0;       // results already asked of yt-dlp (50, 100, ...)
  std::set<std::string> known_ids;  // ids already listed: a further yt-dlp page adds only others
  std::string api_key;
};

struct SearchPage {
  bool ok = false;                  // a method answered (a yt-dlp page adding nothing is ok)
  std::vector<SearchResult> results;
  std::string token_out;            // empty: no more pages
  int requested_now = 0;            // the new requested count (yt-dlp)
  RunTrouble trouble = RunTrouble::None;  // why yt-dlp gave nothing, when it did
};

// One page of a search. Any thread.
SearchPage YouTubeSearch(const SearchRequest& request, const std::atomic<bool>* called_off = nullptr);

// The Data API request for a page: https://www.googleapis.com/youtube/v3/search?...
std::string ApiSearchUrl(const std::string& query, const std::string& api_key, const std::string& page_token);
// Percent-encoding of UTF-8 bytes, keeping A-Z a-z 0-9 - . _ ~.
std::string EncodeQueryValue(std::string_view text);

// Every video of a playlist (one piece: no further pages). Any thread.
SearchPage LoadYouTubePlaylist(const std::string& playlist_id, const std::atomic<bool>* called_off = nullptr);

// The folder downloads go to: the desktop's Downloads folder (xdg-user-dir DOWNLOAD, else
// ~/Downloads, also when it names the home folder itself) + Kestrel/YouTube, created.
std::filesystem::path UserDownloadFolder();

struct UserDownload {
  std::filesystem::path file;  // empty when no file of the expected names exists after the run
  bool newly_written = false;  // false when the file was already there (yt-dlp wrote nothing)
  RunTrouble trouble = RunTrouble::None;
};
// Downloads the video's audio as "<SafeFileName(title)>.<ext>", never overwriting. Any thread.
UserDownload DownloadForUser(const std::string& id, const std::string& title,
                             const std::atomic<bool>* called_off = nullptr);

}  // namespace kestrel::youtube
