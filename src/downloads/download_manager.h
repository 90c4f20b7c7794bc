#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Episode downloads in the background: at most three transfers at once, each on a worker thread
// of its own. A worker reports its end to the main window by message 1125 (kMsgDownloadFinished:
// wparam the id, lparam 1 or 0), and the main window hands it to OnDownloadFinished, which starts
// the next one and, when the last of a batch has ended, says how it went. Every transfer writes
// "<file>.part" and renames it only when whole, so a cancelled, failed or cut transfer never
// leaves a file a later run would take for a finished episode.
//
// Everything here is called on the user-interface thread; the workers touch only their own copy
// of what they download and the shared cancel flag.
namespace kestrel {

struct PlannedDownload {
  std::string title;
  std::filesystem::path path;
  std::string url;
  // A feed behind a login: its episodes are fetched with the same credentials.
  std::string user;
  std::string password;
};

inline constexpr int kMaxActiveDownloads = 3;

// Accepts one download and starts it when a slot is free. Dropped without a word when its URL is
// already queued or running, or when something exists at its path. Resets the batch to this one.
void EnqueueDownload(const std::string& url, const std::filesystem::path& path, const std::string& title,
                     const std::string& user = {}, const std::string& password = {});

// Accepts a batch (the same rules per element) and starts as many as slots allow. The batch
// counters then describe this batch alone.
void EnqueueDownloads(const std::vector<PlannedDownload>& downloads);

// The main window's answer to message 1125. Counts the outcome, announces the batch once nothing
// is queued or running, and starts the next download.
void OnDownloadFinished(int id, bool success);

// At exit: cancels every transfer (their part files are deleted), drops the queue and waits at
// most three seconds for each worker.
void CancelAllDownloads();

// What the manager holds now, for the podcast window and the tests.
struct DownloadCounts {
  int pending = 0;
  int active = 0;
  int batch_total = 0;
  int completed = 0;
  int failed = 0;
};
DownloadCounts CurrentDownloadCounts();

// Tests replace the transfer (nullptr restores DownloadToFile) and start from a fresh manager.
using DownloadTransfer = std::function<bool(const PlannedDownload& download, const std::atomic<bool>& cancel)>;
void SetDownloadTransferForTesting(DownloadTransfer transfer);
void ResetDownloadManagerForTesting();

}  // namespace kestrel
