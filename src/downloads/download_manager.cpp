/*
 * Queues background downloads and runs at most kMaxActiveDownloads of them at once, one thread
 * each. Enqueue calls filter requests under the manager's lock and append them to pending.
 * StartPendingDownloads moves them from the front of pending into active and starts a worker for
 * each, with its own copy of the download and a shared WorkerLink. A worker posts
 * kMsgDownloadFinished when it ends, and OnDownloadFinished joins it, counts the outcome,
 * announces the batch once nothing remains and fills the free slots. CancelAllDownloads sets every
 * cancel flag and waits for the workers outside the lock.
 */
#include "downloads/download_manager.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "i18n/translate.h"
#include "net/http.h"
#include "net/network_work.h"
#include "speech/speech.h"

namespace kestrel {
namespace {

// What a worker and the manager share: the cancel flag the manager sets and the worker reads
// between pieces, and the worker's "ended" mark the manager waits on at exit. It lives as long as
// either of them holds it.
struct WorkerLink {
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  std::condition_variable ended_changed;
  bool ended = false;
};

// The link is made with the entry, so the worker started from it and the manager share one. worker
// stays unjoinable if the thread could not be started.
struct DownloadEntry {
  int id = 0;
  PlannedDownload planned;
  std::shared_ptr<WorkerLink> link = std::make_shared<WorkerLink>();
  std::thread worker;
};

// Every field is read and written only under lock. pending keeps arrival order; active maps ids to
// started entries; the three counters describe the batch since the last Enqueue call.
struct DownloadManager {
  std::mutex lock;
  std::vector<DownloadEntry> pending;
  std::map<int, DownloadEntry> active;
  int next_id = 1;
  int batch_total = 0;
  int completed = 0;
  int failed = 0;
  // Empty means DownloadToFile (see Transfer). Each worker copies it when it starts, so replacing
  // it affects only later workers.
  DownloadTransfer transfer;
};

DownloadManager& Manager() {
  static DownloadManager manager;
  return manager;
}

bool Transfer(const DownloadTransfer& replacement, const PlannedDownload& download, const std::atomic<bool>& cancel) {
  if (replacement) return replacement(download, cancel);
  return DownloadToFile(download.url, download.path, cancel, download.user, download.password);
}

// Under the lock: whether the request may join the queue.
bool Acceptable(const DownloadManager& manager, const std::string& url, const std::filesystem::path& path) {
  for (const DownloadEntry& entry : manager.pending) {
    if (entry.planned.url == url) return false;
  }
  for (const auto& [id, entry] : manager.active) {
    if (entry.planned.url == url) return false;
  }
  // An error while checking the path counts as nothing there, so the download is still accepted.
  std::error_code ignored;
  return !std::filesystem::exists(path, ignored);
}

void Append(DownloadManager& manager, PlannedDownload planned) {
  DownloadEntry entry;
  // Ids start at 1 and are not reused until ResetDownloadManagerForTesting.
  entry.id = manager.next_id++;
  entry.planned = std::move(planned);
  manager.pending.push_back(std::move(entry));
}

// Under the lock: starts the entry's worker, or reports the failure to start it as a failed
// download through the same message.
void StartWorker(DownloadManager& manager, DownloadEntry& entry) {
  auto link = entry.link;
  try {
    // The lambda captures copies of the id, the download and the transfer, plus the shared link,
    // so the worker touches no manager state and the link outlives whichever side ends first.
    entry.worker = std::thread([id = entry.id, planned = entry.planned, link, transfer = manager.transfer] {
      const NetworkWork network;  // a worker let go at exit still counts until it ends
      const bool success = Transfer(transfer, planned, link->cancel);
      {
        std::lock_guard<std::mutex> ended(link->mutex);
        link->ended = true;
      }
      link->ended_changed.notify_all();
      PostToUi(kMsgDownloadFinished, static_cast<std::uint64_t>(id), success ? 1 : 0);
    });
  } catch (const std::system_error&) {
    // The entry still goes into active with an unjoinable worker; when this message arrives,
    // Release returns at once and the entry is erased.
    PostToUi(kMsgDownloadFinished, static_cast<std::uint64_t>(entry.id), 0);
  }
}

void StartPendingDownloads() {
  DownloadManager& manager = Manager();
  std::lock_guard<std::mutex> guard(manager.lock);
  // For example, with 2 active and 5 pending, one more is started and 4 stay queued.
  while (static_cast<int>(manager.active.size()) < kMaxActiveDownloads && !manager.pending.empty()) {
    DownloadEntry entry = std::move(manager.pending.front());
    manager.pending.erase(manager.pending.begin());
    StartWorker(manager, entry);
    const int id = entry.id;
    // The id is read before the entry is moved into the map.
    manager.active.emplace(id, std::move(entry));
  }
}

// A single-download batch reports last_success; larger batches report counts, e.g. 5 accepted with
// one failure gives "4 complete, 1 failed".
void Announce(int total, int completed, int failed, bool last_success) {
  char text[128];
  if (total == 1) {
    Speak(Translate(last_success ? "Download complete" : "Download failed"), true);
  } else if (failed > 0) {
    std::snprintf(text, sizeof text, Translate("%d complete, %d failed").c_str(), completed, failed);
    Speak(text, true);
  } else {
    std::snprintf(text, sizeof text, Translate("%d downloads complete").c_str(), completed);
    Speak(text, true);
  }
}

// A worker that has ended is joined; one still running after the wait runs on alone (it owns
// everything it touches) and its thread is let go.
void Release(std::thread& worker, const std::shared_ptr<WorkerLink>& link, bool wait) {
  // Not joinable when the thread never started or was already moved out.
  if (!worker.joinable()) return;
  bool ended = false;
  {
    std::unique_lock<std::mutex> lock(link->mutex);
    // With wait, blocks at most kNetworkPatienceAtExit for ended; without, reads the flag once.
    ended = wait ? link->ended_changed.wait_for(lock, kNetworkPatienceAtExit, [&] { return link->ended; })
                 : link->ended;
  }
  if (ended) {
    worker.join();
  } else {
    worker.detach();
  }
}

}  // namespace

void EnqueueDownload(const std::string& url, const std::filesystem::path& path, const std::string& title,
                     const std::string& user, const std::string& password) {
  {
    DownloadManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    if (!Acceptable(manager, url, path)) return;
    Append(manager, {title, path, url, user, password});
    manager.batch_total = 1;
    manager.completed = 0;
    manager.failed = 0;
  }
  StartPendingDownloads();
}

void EnqueueDownloads(const std::vector<PlannedDownload>& downloads) {
  int accepted = 0;
  {
    DownloadManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    // If none is accepted, batch_total stays 0, so OnDownloadFinished never announces this batch.
    manager.batch_total = 0;
    manager.completed = 0;
    manager.failed = 0;
    for (const PlannedDownload& download : downloads) {
      if (!Acceptable(manager, download.url, download.path)) continue;
      Append(manager, download);
      ++accepted;
    }
    manager.batch_total = accepted;
  }
  if (accepted > 0) StartPendingDownloads();
}

void OnDownloadFinished(int id, bool success) {
  bool all_done = false;
  int total = 0, completed = 0, failed = 0;
  {
    DownloadManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    // An id no longer in active, such as after CancelAllDownloads, still has its outcome counted.
    if (auto found = manager.active.find(id); found != manager.active.end()) {
      // The worker posts only after it has ended, so this join does not wait.
      Release(found->second.worker, found->second.link, true);
      manager.active.erase(found);
    }
    ++(success ? manager.completed : manager.failed);
    all_done = manager.active.empty() && manager.pending.empty();
    total = manager.batch_total;
    completed = manager.completed;
    failed = manager.failed;
  }
  // Spoken after the lock is released. For a lone download last_success is its own result.
  if (all_done && total > 0) Announce(total, completed, failed, success);
  StartPendingDownloads();
}

void CancelAllDownloads() {
  DownloadManager& manager = Manager();
  std::vector<std::pair<std::thread, std::shared_ptr<WorkerLink>>> workers;
  {
    std::lock_guard<std::mutex> guard(manager.lock);
    for (auto& [id, entry] : manager.active) {
      // Threads are moved out here and released after the lock is dropped, so the waits do not
      // hold the lock; the emptied entries stay in active until the clear below.
      entry.link->cancel = true;
      workers.emplace_back(std::move(entry.worker), entry.link);
    }
    manager.pending.clear();
  }
  for (auto& [worker, link] : workers) Release(worker, link, true);
  std::lock_guard<std::mutex> guard(manager.lock);
  manager.active.clear();
}

// A snapshot taken under the lock, in DownloadCounts field order.
DownloadCounts CurrentDownloadCounts() {
  DownloadManager& manager = Manager();
  std::lock_guard<std::mutex> guard(manager.lock);
  return {static_cast<int>(manager.pending.size()), static_cast<int>(manager.active.size()), manager.batch_total,
          manager.completed, manager.failed};
}

void SetDownloadTransferForTesting(DownloadTransfer transfer) {
  DownloadManager& manager = Manager();
  std::lock_guard<std::mutex> guard(manager.lock);
  manager.transfer = std::move(transfer);
}

void ResetDownloadManagerForTesting() {
  CancelAllDownloads();
  DownloadManager& manager = Manager();
  std::lock_guard<std::mutex> guard(manager.lock);
  // next_id restarts only after every worker has been cancelled and released.
  manager.next_id = 1;
  manager.batch_total = 0;
  manager.completed = 0;
  manager.failed = 0;
}

}  // namespace kestrel
