#pragma once

// WaitUntil for tests with windows: the event loop runs between the looks, so queued signals,
// posted messages and timers of the code under test go on while the test waits.
#include <QCoreApplication>
#include <QEventLoop>

#include "support/wait_until.h"

namespace kestrel::test {

template <typename Condition>
bool WaitPumpingEvents(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return WaitUntil(
      [&] {
        if (condition()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return false;
      },
      limit);
}

}  // namespace kestrel::test
