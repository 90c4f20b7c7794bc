#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/child_process.h"

// The yt-dlp program: where it is, the argument lists of each use, and running it. The path is
// located once (the updater's own copy first, as the settings locate it) and replaced by the
// updater from its worker; readers on any thread see the old or the new path whole.
namespace kestrel::youtube {

std::filesystem::path YtdlpPath();
// Publishes a new path (the updater, after a good download). Any thread.
void SetYtdlpPath(const std::filesystem::path& path);
// Locates yt-dlp afresh at the next YtdlpPath (tests, after changing PATH or the data folder).
void ForgetYtdlpPathForTesting();
// The path is set and names a runnable file.
bool IsYtdlpAvailable();

// How long each use may take before yt-dlp is ended.
struct YtdlpDeadlines {
  std::chrono::milliseconds listing{90000};      // a search or a playlist listing
  std::chrono::milliseconds download{1800000};   // fetching one video's audio
  std::chrono::milliseconds version{10000};      // --version
};
YtdlpDeadlines CurrentYtdlpDeadlines();
void SetYtdlpDeadlinesForTesting(const YtdlpDeadlines& deadlines);

// The audio format asked for: m4a, else any AAC, else YouTube's format 140.
inline constexpr const char* kAudioFormat = "bestaudio[ext=m4a]/bestaudio[acodec=aac]/140";

// The argument lists, token by token. `output_template` is given escaped for yt-dlp.
std::vector<std::string> CacheDownloadArguments(const std::string& output_template, const std::string& url);
std::vector<std::string> ChapterRefreshArguments(const std::string& output_template, const std::string& url);
std::vector<std::string> UserDownloadArguments(const std::string& output_template, const std::string& url);
std::vector<std::string> ListingArguments(const std::string& target);

// Runs yt-dlp with `arguments` within `deadline`; not started (`started` false) when yt-dlp is not
// available. The run and its outcome are logged under [YT].
ChildRunResult RunYtdlp(const std::vector<std::string>& arguments, std::chrono::milliseconds deadline,
                        const std::atomic<bool>* called_off = nullptr);

// What a failed run says to the user: the deadline, a run called off, or nothing usable.
enum class RunTrouble { None, NotFound, TimedOut, CalledOff, Failed };
RunTrouble TroubleOf(const ChildRunResult& run);

}  // namespace kestrel::youtube
