#include "base/off_ui_thread.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/thread_name.h"

namespace kestrel {
namespace {

UiWaitLoop& InstalledLoop() {
  static UiWaitLoop loop;
  return loop;
}

// What a waiting user-interface thread and its worker share.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> done{false};
  std::atomic<bool> called_off{false};
  bool waiting = true;  // under `mutex`: the worker wakes the loop only while someone waits
  std::function<void()> wake;

  bool Finished() const { return done.load() || called_off.load(); }

  // Any thread: marks the change and wakes the waiter, if there still is one.
  void Signal(std::atomic<bool>& flag) {
    std::lock_guard<std::mutex> lock(mutex);
    flag = true;
    changed.notify_all();
    if (waiting && wake) wake();
  }

  // User-interface thread: waits, handling input through the installed loop once the loop's
  // patience has run out, until finished.
  void Wait(const UiWaitLoop& loop) {
    std::unique_lock<std::mutex> lock(mutex);
    const bool ended_within_patience =
        loop.patience.count() > 0 && changed.wait_for(lock, loop.patience, [this] { return Finished(); });
    if (!ended_within_patience && loop.run) {
      lock.unlock();
      loop.run([this] { return Finished(); });
      lock.lock();
    }
    changed.wait(lock, [this] { return Finished(); });
    waiting = false;
  }
};

// The call-off-able work being waited for now, innermost last (user-interface thread only).
std::vector<std::shared_ptr<Shared>>& PendingWork() {
  static std::vector<std::shared_ptr<Shared>> pending;
  return pending;
}

}  // namespace

void SetUiWaitLoop(UiWaitLoop loop) { InstalledLoop() = std::move(loop); }

void RunWhileUiAnswers(std::function<void()> work) {
  auto shared = std::make_shared<Shared>();
  const UiWaitLoop loop = InstalledLoop();  // a copy: the loop may be replaced while we wait
  shared->wake = loop.wake;
  std::thread worker([shared, work = std::move(work)] {
    NameThisThread("kestrel-work");
    work();
    shared->Signal(shared->done);
  });
  shared->Wait(loop);
  worker.join();
}

bool RunUnlessCalledOff(std::function<void(const std::atomic<bool>& called_off)> work) {
  auto shared = std::make_shared<Shared>();
  const UiWaitLoop loop = InstalledLoop();
  shared->wake = loop.wake;
  PendingWork().push_back(shared);
  std::thread([shared, work = std::move(work)] {
    NameThisThread("kestrel-work");
    work(shared->called_off);
    shared->Signal(shared->done);
  }).detach();
  shared->Wait(loop);
  auto& pending = PendingWork();
  pending.erase(std::remove(pending.begin(), pending.end(), shared), pending.end());
  return !shared->called_off.load();
}

bool CallOffSlowWork() {
  const std::vector<std::shared_ptr<Shared>> pending = PendingWork();
  for (const auto& shared : pending) shared->Signal(shared->called_off);
  return !pending.empty();
}

bool SlowWorkPending() { return !PendingWork().empty(); }

}  // namespace kestrel
