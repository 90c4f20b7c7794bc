/*
 * Brings the private copy of yt-dlp up to the latest release. One check reads the release tag and
 * stops when it matches the recorded version and the copy exists. Otherwise it downloads into a
 * ".download" file beside the copy, makes it executable and runs --version on it. Only then does
 * it rename the file over the copy, publish the path and record the tag. StartYtdlpUpdate runs
 * this check on a detached thread after a delay. StopYtdlpUpdate sets a flag and wakes that wait,
 * so a worker still waiting returns without touching the network.
 */
#include "youtube/ytdlp_updater.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <string_view>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "base/app_paths.h"
#include "base/child_process.h"
#include "base/thread_name.h"
#include "diag/logger.h"
#include "net/http.h"
#include "net/network_work.h"
#include "storage/settings.h"
#include "youtube/youtube_answers.h"
#include "youtube/ytdlp_program.h"

namespace kestrel::youtube {
namespace {

namespace fs = std::filesystem;

// `stopping` is the condition the worker waits on, read and written only under `mutex`.
struct UpdateWait {
  std::mutex mutex;
  std::condition_variable stop;
  bool stopping = false;
};
UpdateWait& TheWait() {
  static auto* wait = new UpdateWait;
  return *wait;
}

// The downloaded program answers --version with one short line and ends well.
bool Runs(const fs::path& program) {
  ChildRunOptions options;
  options.deadline = CurrentYtdlpDeadlines().version;
  const ChildRunResult run = RunChildProcess(program, {"--version"}, options);
  // Requiring under 200 characters rejects a file that runs but prints something other than a
  // short version line.
  return run.Succeeded() && !run.output.empty() && run.output.size() < 200;
}

}  // namespace

fs::path OwnYtdlpCopy() { return KestrelFolder(UserFolder::Data) / "yt-dlp"; }

UpdateOutcome UpdateYtdlpNow() {
  std::string answer;
  if (!HttpsGetBytes(kGitHubApiHost, kLatestReleasePath, answer)) {
    LogText("YT", "yt-dlp update: no answer from the release query");
    return UpdateOutcome::NoAnswer;
  }
  const std::string tag = ReadReleaseTag(answer);
  if (tag.empty()) {
    LogText("YT", "yt-dlp update: the release answer has no usable tag");
    return UpdateOutcome::NoTag;
  }
  const fs::path target = OwnYtdlpCopy();
  std::error_code error;
  // Both conditions must hold, so a deleted copy is downloaded again even when the tag is
  // unchanged.
  if (ReadYtdlpVersion() == tag && fs::is_regular_file(target, error)) return UpdateOutcome::UpToDate;

  // For example <data folder>/Kestrel/yt-dlp.download, in the same folder as the target.
  const fs::path staged = fs::path(target).concat(".download");
  if (!DownloadReplacing(kGitHubWebHost, kLatestDownloadPath, staged, 3)) {
    LogText("YT", "yt-dlp update: the download failed");
    fs::remove(staged, error);
    return UpdateOutcome::DownloadFailed;
  }
  chmod(staged.c_str(), 0755);
  if (!Runs(staged)) {
    LogText("YT", "yt-dlp update: the downloaded program does not run; the old one stays");
    fs::remove(staged, error);
    return UpdateOutcome::BrokenDownload;
  }
  // The staged file sits in the target's folder, so the rename replaces the old copy in a single
  // step.
  fs::rename(staged, target, error);
  if (error) {
    LogText("YT", "yt-dlp update: the new program could not be put in place: " + error.message());
    fs::remove(staged, error);
    return UpdateOutcome::DownloadFailed;
  }
  // Publishing the path lets later RunYtdlp calls on any thread use the new copy.
  SetYtdlpPath(target);
  WriteYtdlpVersion(tag);
  LogText("YT", "yt-dlp updated to " + tag);
  return UpdateOutcome::Updated;
}

void StartYtdlpUpdate(std::chrono::milliseconds delay) {
  // KESTREL_YTDLP_UPDATE=off keeps a run from asking GitHub at all (test runs, offline use).
  if (const char* setting = std::getenv("KESTREL_YTDLP_UPDATE"); setting && std::string_view(setting) == "off") {
    LogText("YT", "yt-dlp update check turned off by KESTREL_YTDLP_UPDATE");
    return;
  }
  {
    std::lock_guard lock(TheWait().mutex);
    // Clears the flag, so a start after an earlier stop still waits and runs.
    TheWait().stopping = false;
  }
  std::thread([delay] {
    NameThisThread("kestrel-ytdlp-up");
    {
      std::unique_lock lock(TheWait().mutex);
      // The predicate makes wait_for return true only when StopYtdlpUpdate set the flag before the
      // delay ended. It also covers spurious wakeups.
      if (TheWait().stop.wait_for(lock, delay, [] { return TheWait().stopping; })) return;
    }
    const NetworkWork network;  // the exit calls the transfer off and waits for it, a bounded while
    UpdateYtdlpNow();
  }).detach();
}

void StopYtdlpUpdate() {
  {
    std::lock_guard lock(TheWait().mutex);
    TheWait().stopping = true;
  }
  // Notifies after releasing the lock, so the woken worker can take it at once.
  TheWait().stop.notify_all();
}

}  // namespace kestrel::youtube
