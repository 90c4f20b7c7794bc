/*
 * Timers keyed by id that either run on Qt's wall clock or, in stepped mode for tests, stand still
 * until Advance hands out time. Start records the period and kind in both modes. On the wall clock
 * one QTimer is made per id, parented to the owner, and reused on every restart. In stepped mode
 * the due time, the active flag and now_ alone decide what fires.
 */
#include "app/window_timers.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <utility>

namespace kestrel {
namespace {

std::atomic<bool> g_stepped{false};

}  // namespace

void SetWindowTimersSteppedForTesting(bool stepped) { g_stepped = stepped; }

WindowTimers::WindowTimers(QObject* owner, std::function<void(int id)> on_timeout)
    : owner_(owner), on_timeout_(std::move(on_timeout)), stepped_(g_stepped) {}

void WindowTimers::Start(int id, int milliseconds, bool single_shot) {
  Timer& timer = timers_[id];
  timer.period = milliseconds;
  timer.single_shot = single_shot;
  if (stepped_) {
    timer.active = true;
    timer.due = now_ + milliseconds;
    return;
  }
  if (!timer.running) {
    timer.running = new QTimer(owner_);
    // Connecting with owner_ as the context stops the slot from running once owner_ is destroyed.
    QObject::connect(timer.running, &QTimer::timeout, owner_, [this, id] { on_timeout_(id); });
  }
  timer.running->setSingleShot(single_shot);
  timer.running->start(milliseconds);
}

void WindowTimers::Stop(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second.active = false;
  if (it->second.running) it->second.running->stop();
}

void WindowTimers::StopAll() {
  for (auto& [id, timer] : timers_) Stop(id);
}

bool WindowTimers::IsActive(int id) const {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  // Stepped mode answers from the active flag. Otherwise the answer comes from the QTimer, and it
  // is false when no QTimer was ever made.
  return stepped_ ? it->second.active : it->second.running && it->second.running->isActive();
}

void WindowTimers::Advance(int milliseconds) {
  if (!stepped_) return;
  // Example: with a 100 ms repeating timer started at time 0, Advance(250) fires it at 100 and
  // 200, leaves it due at 300, and ends with now_ at 250.
  const std::int64_t until = now_ + milliseconds;
  for (;;) {
    // The next timer to fall due; a handler may start or stop timers, so it is looked up anew.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.active && it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    if (next == timers_.end()) break;
    Timer& timer = next->second;
    now_ = timer.due;
    if (timer.single_shot) {
      timer.active = false;
    } else {
      timer.due += std::max(timer.period, 1);  // a zero period still lets time pass
    }
    on_timeout_(next->first);
  }
  now_ = until;
}

}  // namespace kestrel
