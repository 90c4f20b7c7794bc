#pragma once

// Waiting in tests on a condition the code under test reports, never on a fixed time: the
// condition is asked again every few milliseconds until it holds or a generous limit passes
// (a loaded machine is slow, not wrong).
#include <chrono>
#include <thread>

namespace kestrel::test {

// True once `condition()` holds; false when `limit` passed first. The condition is asked once
// per turn, so it may take what it looks at.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(20),
               std::chrono::milliseconds every = std::chrono::milliseconds(2)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(every);
  }
}

}  // namespace kestrel::test
