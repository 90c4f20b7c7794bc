#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/download_manager.h"
#include "podcasts/feed.h"

// Where downloaded episodes go and what their files are called. Titles and addresses come from
// feeds anyone can write, so a file name is made safe before it touches the disk: it never
// leaves the downloads folder, never hides itself, never holds a line break. Whether an episode
// is already on disk is decided by its address (the files it produced are kept in the database),
// never by its title alone.
namespace kestrel::podcasts {

// A longer title is cut (at a character boundary) so that the name, a number, the extension and
// the part file's suffix stay within the 255 bytes a Linux file name may have.
inline constexpr std::size_t kMaxBaseNameBytes = 180;
inline constexpr std::size_t kMaxExtensionLength = 8;  // letters and digits after the dot

// A title as a file name: slashes, backslashes, colons, asterisks, question marks, double quotes,
// less-than and greater-than signs and vertical bars become underscores; control characters
// (line feeds, carriage returns, tabs, ...) are removed; blanks and full stops are removed from
// both ends (so "." and ".." come back empty and no name starts hidden); cut to
// kMaxBaseNameBytes. Empty when nothing is left.
std::string SanitizeFileName(std::string_view name);

// The extension an episode's address gives its file, with the dot: taken from the last segment
// of the address's path (query and fragment cut off, never from the host name) when it is 1 to
// kMaxExtensionLength ASCII letters and digits; ".mp3" otherwise.
std::string EpisodeExtension(std::string_view url);

// The folder episodes download into: the downloads folder, and with `organize_by_feed` a folder
// named after the feed inside it (when the feed's name leaves anything once sanitised). The
// folders are created when missing (a failure shows later as a failed download). Nothing when
// no downloads folder is set.
std::optional<std::filesystem::path> EpisodeDownloadFolder(const std::string& downloads_path, bool organize_by_feed,
                                                           const std::string* feed_name);

struct EpisodeDownloadPlan {
  std::vector<PlannedDownload> planned;
  int skipped = 0;  // without an address, or already downloaded
};

// Plans the downloads of `episodes` (in their order) into `folder`, logging in with the feed's
// credentials. An episode is skipped without an address, when a file it produced is still in the
// folder, or when a file of unknown origin already has its name. A name that another episode's
// file has (or that another episode of this batch gets) is numbered: "Title (2).mp3". Each
// planned file is recorded with its address.
EpisodeDownloadPlan PlanEpisodeDownloads(const std::vector<Episode>& episodes, const std::filesystem::path& folder,
                                         const std::string& user = {}, const std::string& password = {});

// The file a finished download of `url` left, when it is still on disk; empty otherwise.
std::string DownloadedEpisodeFile(const std::string& url);

}  // namespace kestrel::podcasts
