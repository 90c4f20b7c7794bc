#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "youtube/ytdlp_program.h"

// The audio cache: YouTube audio downloaded once and played from disk, in
// $XDG_CACHE_HOME/Kestrel/YouTubeCache. For a video id: the audio "yt-<id>.<ext>" (m4a, mp4, aac,
// mp3, webm, opus, looked for in that order), the marker "yt-<id>.v2" (the audio has its
// chapters, or was refreshed once), and a finished chapter refresh "yt-<id>.refresh.<ext>"
// waiting to replace the audio at the next play. Every file named "yt-*.*" counts for the size,
// the clearing and the limit. Callers pass only valid ids (IsValidVideoId); others find nothing.
namespace kestrel::youtube {

// The cache folder, created when missing.
std::filesystem::path CacheFolder();

// The first existing audio file of the id, or empty.
std::filesystem::path FindCachedAudio(const std::string& id);

// The id's audio in the cache: found there, or downloaded by yt-dlp (then the marker is written).
// Only one download of an id runs at a time: a second caller waits for the first and takes its
// file. Any thread. `run` (when given) receives how yt-dlp's run went, for the message.
std::optional<std::filesystem::path> EnsureCached(const std::string& id, const std::atomic<bool>* called_off = nullptr,
                                                  RunTrouble* trouble = nullptr);

// Moves a finished chapter refresh over the id's audio and writes the marker.
void ApplyPendingRefresh(const std::string& id);
// Starts a background re-download with chapters, unless the marker or a pending refresh exists
// or one is already running for the id.
void StartChapterRefresh(const std::string& id);
// Writes the id's marker.
void WriteMarker(const std::string& id);
bool HasMarker(const std::string& id);
// Whether a download of the id (the cache's or a chapter refresh) runs now.
bool DownloadRunning(const std::string& id);

std::uint64_t CacheSize();
// Deletes every cache file; how many deletions succeeded.
int ClearCache();
// Deletes the oldest files (by last write) until the cache is at most `megabytes`; how many
// were deleted. 0 or less: no limit.
int EnforceCacheLimit(int megabytes);

}  // namespace kestrel::youtube
