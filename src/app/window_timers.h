#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace kestrel {

// The main window's timers, by id: the status line's refresh, the hand-over batch, the schedule
// check and the rest. For tests they can stand still, as the null audio device's clock does:
// nothing ticks until the test hands out the next stretch of time, and then each timer fires
// exactly as often as it falls due in it, however loaded the machine is.
class WindowTimers {
 public:
  // `on_timeout(id)` runs on the user-interface thread each time timer `id` falls due.
  WindowTimers(QObject* owner, std::function<void(int id)> on_timeout);

  // (Re)starts timer `id`: it falls due `milliseconds` from now, then every `milliseconds`
  // unless `single_shot`.
  void Start(int id, int milliseconds, bool single_shot);
  void Stop(int id);
  void StopAll();
  bool IsActive(int id) const;

  // Stepped timers only: lets `milliseconds` pass, firing every timer due meanwhile in the
  // order they fall due (ties by id).
  void Advance(int milliseconds);

 private:
  struct Timer {
    QTimer* running = nullptr;  // unused when stepped
    int period = 0;
    bool single_shot = false;
    bool active = false;        // stepped: waiting to fall due
    std::int64_t due = 0;       // stepped: when, in milliseconds of stepped time
  };

  QObject* owner_;
  std::function<void(int)> on_timeout_;
  const bool stepped_;
  std::int64_t now_ = 0;  // stepped time handed out so far
  std::map<int, Timer> timers_;
};

// Tests: timers of windows made from now on stand still until stepped (WindowTimers::Advance),
// or run on the wall clock again. Off by default.
void SetWindowTimersSteppedForTesting(bool stepped);

}  // namespace kestrel
