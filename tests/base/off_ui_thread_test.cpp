#include "base/off_ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace kestrel {
namespace {

using namespace std::chrono_literals;

// A wait loop that, once, does what a key press would do while the work runs.
UiWaitLoop LoopThatPresses(std::function<void()> press) {
  UiWaitLoop loop;
  loop.run = [press](const std::function<bool()>& finished) {
    if (press) press();
    while (!finished()) std::this_thread::sleep_for(1ms);
  };
  return loop;
}

TEST(RunUnlessCalledOff, FinishedWorkIsWaitedForAndReported) {
  SetUiWaitLoop(LoopThatPresses([] { EXPECT_TRUE(SlowWorkPending()); }));
  int result = 0;
  EXPECT_TRUE(RunUnlessCalledOff([&result](const std::atomic<bool>&) { result = 42; }));
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(SlowWorkPending());
  EXPECT_FALSE(CallOffSlowWork()) << "nothing left to call off";
  SetUiWaitLoop({});
}

TEST(RunUnlessCalledOff, WorkStuckWhereNothingCanInterruptItIsAbandoned) {
  // The work waits for a file system that answers only after the caller has moved on.
  auto stalled = std::make_shared<std::promise<void>>();
  auto answered = stalled->get_future().share();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  SetUiWaitLoop(LoopThatPresses([] { EXPECT_TRUE(CallOffSlowWork()); }));
  EXPECT_FALSE(RunUnlessCalledOff([answered, ended](const std::atomic<bool>& called_off) {
    answered.wait();
    EXPECT_TRUE(called_off.load());
    *ended = true;
  }));
  EXPECT_FALSE(SlowWorkPending());
  EXPECT_FALSE(*ended) << "returned without waiting for the stuck work";
  stalled->set_value();
  for (int i = 0; i < 2000 && !*ended; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(*ended) << "the abandoned work still runs to its end";
  SetUiWaitLoop({});
}

}  // namespace
}  // namespace kestrel
