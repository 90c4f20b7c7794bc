#pragma once

#include <chrono>
#include <filesystem>
#include <string>

// Keeping yt-dlp current: at each start a worker asks GitHub for the latest yt-dlp release and,
// when its tag differs from the one last downloaded ([YouTube] YtdlpVersion) or our copy is
// missing, downloads the Linux release (the single-file program "yt-dlp", run by python3) into
// the data folder. The new file is downloaded whole beside the copy, made executable and run
// once (--version) before it replaces anything, so a truncated or broken download never takes
// the place of a working yt-dlp. Silent: every failure leaves everything as it was.
namespace kestrel::youtube {

inline constexpr const char* kGitHubApiHost = "api.github.com";
inline constexpr const char* kGitHubWebHost = "github.com";
inline constexpr const char* kLatestReleasePath = "/repos/yt-dlp/yt-dlp/releases/latest";
inline constexpr const char* kLatestDownloadPath = "/yt-dlp/yt-dlp/releases/latest/download/yt-dlp";

// <data folder>/Kestrel/yt-dlp
std::filesystem::path OwnYtdlpCopy();

enum class UpdateOutcome { NoAnswer, NoTag, UpToDate, Updated, DownloadFailed, BrokenDownload };

// One check, on the calling thread: the steps above. Publishes the new path (SetYtdlpPath) and
// writes the tag on success.
UpdateOutcome UpdateYtdlpNow();

// Starts the check on a detached worker after `delay` (5 s at start). Returns at once.
void StartYtdlpUpdate(std::chrono::milliseconds delay = std::chrono::milliseconds(5000));
// Ends the wait of a worker not started yet (at exit).
void StopYtdlpUpdate();

}  // namespace kestrel::youtube
