/*
 * Keeps YouTube audio in a cache folder, each file named from its video id, and coordinates the
 * yt-dlp runs that fill it. A process-wide set of claimed output names, guarded by a mutex and a
 * condition variable, keeps two runs from writing the same file. EnsureCached and
 * StartChapterRefresh claim a name before running yt-dlp and release it after, and DownloadRunning
 * reads the same set. A chapter refresh is written beside the audio under a ".refresh" name and
 * waits there until ApplyPendingRefresh renames it over the audio. Size, clearing and the limit
 * all walk the same listing of "yt-" files.
 */
#include "youtube/audio_cache.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "base/app_paths.h"
#include "base/thread_name.h"
#include "diag/logger.h"
#include "youtube/youtube_names.h"

namespace kestrel::youtube {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 6> kAudioExtensions = {".m4a", ".mp4", ".aac", ".mp3", ".webm", ".opus"};
// Only these are looked for as finished refreshes, so a refresh saved in another format is not
// applied.
constexpr std::array<const char*, 4> kRefreshExtensions = {".m4a", ".mp4", ".aac", ".mp3"};

// Downloads running now, by the file they write ("<id>" or "<id>.refresh"): two yt-dlp runs must
// never write the same file.
struct InFlight {
  std::mutex mutex;
  std::condition_variable finished;
  std::set<std::string> names;
};
InFlight& Downloads() {
  // Allocated and never deleted, so no static destructor can run while a detached refresh thread
  // still locks it.
  static auto* in_flight = new InFlight;  // used by detached workers until the very end
  return *in_flight;
}

// Claims `name` for this caller; when another holds it, waits until it is released (false: the
// caller was called off while waiting, or `wait` is false).
bool Claim(const std::string& name, bool wait, const std::atomic<bool>* called_off) {
  InFlight& in_flight = Downloads();
  std::unique_lock lock(in_flight.mutex);
  bool waited = false;
  // Waits in 100 ms slices rather than indefinitely, so a called_off flag raised without any
  // notify is still seen within that time.
  while (in_flight.names.count(name) != 0) {
    if (!wait || (called_off && called_off->load())) return false;
    waited = true;
    in_flight.finished.wait_for(lock, std::chrono::milliseconds(100));
  }
  if (waited) return false;  // the other download has ended: its file is the answer
  in_flight.names.insert(name);
  return true;
}

void Release(const std::string& name) {
  {
    std::lock_guard lock(Downloads().mutex);
    Downloads().names.erase(name);
  }
  // Notified after the lock is dropped, so woken waiters can take it at once; each waiter checks
  // the set again, so a name that was released and claimed again keeps it waiting.
  Downloads().finished.notify_all();
}

fs::path CacheFile(const std::string& id, std::string_view suffix) {
  return CacheFolder() / ("yt-" + id + std::string(suffix));
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::string OutputTemplate(const std::string& id, std::string_view middle) {
  // The escaped path plus yt-dlp's "%(ext)s" field, so yt-dlp chooses the extension; middle
  // ".refresh" yields files such as "yt-<id>.refresh.m4a".
  return EscapeOutputTemplate((CacheFolder() / ("yt-" + id + std::string(middle))).string()) + ".%(ext)s";
}

struct CacheEntry {
  fs::path path;
  std::uint64_t size = 0;
  fs::file_time_type written;
};

std::vector<CacheEntry> CacheEntries() {
  std::vector<CacheEntry> entries;
  std::error_code error;
  // Errors end the walk quietly: a missing or unreadable folder gives no entries.
  for (fs::directory_iterator it(CacheFolder(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Counts only names that start with "yt-" and have a dot after that prefix, so other files in
    // the folder are never sized or deleted.
    if (name.rfind("yt-", 0) != 0 || name.find('.', 3) == std::string::npos) continue;
    std::error_code entry_error;
    if (!it->is_regular_file(entry_error)) continue;
    CacheEntry entry;
    entry.path = it->path();
    entry.size = it->file_size(entry_error);
    // An entry whose size cannot be read is left out of the totals and out of deletion.
    if (entry_error) continue;
    entry.written = it->last_write_time(entry_error);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

fs::path CacheFolder() {
  const fs::path folder = KestrelFolder(UserFolder::Cache) / "YouTubeCache";
  std::error_code error;
  // Errors are ignored: the path is returned even when the folder could not be made, and lookups
  // in it then find nothing.
  fs::create_directories(folder, error);
  return folder;
}

fs::path FindCachedAudio(const std::string& id) {
  if (!IsValidVideoId(id)) return {};
  for (const char* extension : kAudioExtensions) {
    fs::path candidate = CacheFile(id, extension);
    if (Exists(candidate)) return candidate;
  }
  return {};
}

void WriteMarker(const std::string& id) {
  if (!IsValidVideoId(id)) return;
  // "wb" creates an empty file or truncates an existing one; only the marker's existence is ever
  // checked.
  std::FILE* marker = std::fopen(CacheFile(id, ".v2").c_str(), "wb");
  if (marker) std::fclose(marker);
}

bool HasMarker(const std::string& id) { return IsValidVideoId(id) && Exists(CacheFile(id, ".v2")); }

bool DownloadRunning(const std::string& id) {
  std::lock_guard lock(Downloads().mutex);
  // Both claim names are checked: the cache download under the bare id and a chapter refresh under
  // "<id>.refresh".
  return Downloads().names.count(id) != 0 || Downloads().names.count(id + ".refresh") != 0;
}

std::optional<fs::path> EnsureCached(const std::string& id, const std::atomic<bool>* called_off, RunTrouble* trouble) {
  if (trouble) *trouble = RunTrouble::None;
  if (!IsValidVideoId(id)) {
    if (trouble) *trouble = RunTrouble::Failed;
    return std::nullopt;
  }
  // A cached file answers at once, with no claim and no yt-dlp run.
  if (fs::path found = FindCachedAudio(id); !found.empty()) return found;
  if (!IsYtdlpAvailable()) {
    if (trouble) *trouble = RunTrouble::NotFound;
    return std::nullopt;
  }
  // A false Claim without a call-off means another caller's download of this id has just ended, so
  // control falls through to look for the file it left.
  if (Claim(id, true, called_off)) {
    const ChildRunResult run =
        RunYtdlp(CacheDownloadArguments(OutputTemplate(id, ""), WatchUrl(id)), CurrentYtdlpDeadlines().download, called_off);
    Release(id);
    if (trouble) *trouble = TroubleOf(run);
  } else if (called_off && called_off->load()) {
    if (trouble) *trouble = RunTrouble::CalledOff;
    return std::nullopt;
  }
  fs::path found = FindCachedAudio(id);
  if (found.empty()) {
    // Keeps the specific trouble the run reported, such as a timeout, and falls back to Failed
    // only when the run reported none.
    if (trouble && *trouble == RunTrouble::None) *trouble = RunTrouble::Failed;
    return std::nullopt;
  }
  if (trouble) *trouble = RunTrouble::None;  // a file came, whatever yt-dlp said after
  WriteMarker(id);
  return found;
}

void ApplyPendingRefresh(const std::string& id) {
  if (!IsValidVideoId(id)) return;
  for (const char* extension : kRefreshExtensions) {
    const fs::path pending = CacheFile(id, std::string(".refresh") + extension);
    if (!Exists(pending)) continue;
    const fs::path target = CacheFile(id, extension);
    std::error_code error;
    // When the refresh has a different extension, the old audio is removed first, so an earlier
    // extension in the lookup order cannot keep winning; for example, a cached yt-X.mp4 with a
    // pending yt-X.refresh.mp3 leaves only yt-X.mp3.
    if (const fs::path current = FindCachedAudio(id); !current.empty() && current != target) fs::remove(current, error);
    fs::rename(pending, target, error);  // replaces the old audio in one step
    if (!error) {
      WriteMarker(id);
    } else {
      LogText("YT", "a refreshed download could not replace the cached audio: " + error.message());
    }
    // Only the first pending refresh found is applied on each call.
    return;
  }
}

void StartChapterRefresh(const std::string& id) {
  // A marked id already has chapters or was refreshed once, so no second download is started.
  if (!IsValidVideoId(id) || HasMarker(id)) return;
  for (const char* extension : kRefreshExtensions) {
    if (Exists(CacheFile(id, std::string(".refresh") + extension))) return;
  }
  const std::string claim = id + ".refresh";
  // Claim does not wait here: if a refresh of this id is already running, nothing new starts.
  if (!Claim(claim, false, nullptr)) return;  // one is already running
  std::thread([id, claim] {
    NameThisThread("kestrel-ytdlp");
    // The result is not inspected: success shows up only as a "yt-<id>.refresh.<ext>" file, which
    // is applied at the next play.
    RunYtdlp(ChapterRefreshArguments(OutputTemplate(id, ".refresh"), WatchUrl(id)), CurrentYtdlpDeadlines().download);
    // Released on the worker itself, so DownloadRunning reports the refresh for its whole run.
    Release(claim);
  }).detach();
}

std::uint64_t CacheSize() {
  std::uint64_t total = 0;
  for (const CacheEntry& entry : CacheEntries()) total += entry.size;
  return total;
}

int ClearCache() {
  int deleted = 0;
  for (const CacheEntry& entry : CacheEntries()) {
    std::error_code error;
    // Only successful removals are counted; files that fail to delete stay and are not counted.
    if (fs::remove(entry.path, error)) ++deleted;
  }
  return deleted;
}

int EnforceCacheLimit(int megabytes) {
  if (megabytes <= 0) return 0;
  // For example, 100 MB is 104,857,600 bytes.
  const std::uint64_t limit = static_cast<std::uint64_t>(megabytes) * 1048576u;
  std::vector<CacheEntry> entries = CacheEntries();
  std::uint64_t size = 0;
  for (const CacheEntry& entry : entries) size += entry.size;
  if (size <= limit) return 0;
  // Sorts oldest last write first; stable_sort keeps the listing order among equal times.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CacheEntry& a, const CacheEntry& b) { return a.written < b.written; });
  int deleted = 0;
  for (const CacheEntry& entry : entries) {
    if (size <= limit) break;
    std::error_code error;
    if (!fs::remove(entry.path, error)) continue;
    // The min keeps the running total from wrapping below zero.
    size -= std::min(size, entry.size);
    ++deleted;
  }
  return deleted;
}

}  // namespace kestrel::youtube
