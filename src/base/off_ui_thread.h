#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// Slow work (connecting to an internet stream, reading the files the player was given) runs on a
// thread of its own while the user-interface thread keeps answering keys and messages. The
// application installs how the user-interface thread waits (a nested event loop); without one,
// the wait simply blocks.
namespace kestrel {

struct UiWaitLoop {
  // Runs on the user-interface thread until `finished()` is true, handling input meanwhile.
  std::function<void(const std::function<bool()>& finished)> run;
  // Any thread: makes a running `run` look at `finished()` again.
  std::function<void()> wake;
  // How long the user-interface thread simply waits before it runs the loop (none: it runs the
  // loop at once). Work that ends sooner (a local file opening as usual) leaves the thread as it
  // always was: no key, menu or dialog runs in the middle of it, and nobody notices the wait.
  std::chrono::milliseconds patience{0};
};

// Installed by the application; an empty loop restores the blocking wait.
void SetUiWaitLoop(UiWaitLoop loop);

// Runs `work` on a new thread and returns when it has finished. Called on the user-interface
// thread; what the loop handles meanwhile must not assume the caller has returned.
void RunWhileUiAnswers(std::function<void()> work);

// The same for work the user may call off (Stop, Escape, a newer choice, closing the window):
// returns true when `work` has finished, false as soon as it is called off. Work called off is
// abandoned, not waited for: its thread runs on to its end alone (it may be stuck on a file
// system that does not answer), so `work` must own everything it touches; it may look at
// `called_off` to end early.
bool RunUnlessCalledOff(std::function<void(const std::atomic<bool>& called_off)> work);
// RunUnlessCalledOff for work that makes something: what `work` made, or nullopt when it was
// called off. What work called off makes never reaches the caller: it goes to `discard` (when
// given), on the worker's thread when the work ends after the caller has moved on, on the
// caller's when it had ended just as it was called off.
template <typename Result>
std::optional<Result> ComputeUnlessCalledOff(std::function<Result(const std::atomic<bool>& called_off)> work,
                                             std::function<void(Result)> discard = {}) {
  struct Handover {
    std::mutex mutex;
    std::optional<Result> made;
    bool abandoned = false;
  };
  auto handover = std::make_shared<Handover>();
  const bool finished =
      RunUnlessCalledOff([handover, work = std::move(work), discard](const std::atomic<bool>& called_off) {
        Result made = work(called_off);
        std::unique_lock<std::mutex> lock(handover->mutex);
        if (!handover->abandoned) {
          handover->made = std::move(made);
          return;
        }
        lock.unlock();
        if (discard) discard(std::move(made));
      });
  std::unique_lock<std::mutex> lock(handover->mutex);
  if (finished) return std::move(handover->made);
  handover->abandoned = true;
  std::optional<Result> late = std::exchange(handover->made, std::nullopt);
  lock.unlock();
  if (late && discard) discard(std::move(*late));
  return std::nullopt;
}

// Calls off every RunUnlessCalledOff waiting now; true when there was one. User-interface thread.
bool CallOffSlowWork();
// Whether a RunUnlessCalledOff is waiting now.
bool SlowWorkPending();

}  // namespace kestrel
