#include "base/off_ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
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

TEST(RunUnlessCalledOff, InputRunsOnlyOnceTheWaitOutlastsThePatience) {
  bool input_ran = false;
  UiWaitLoop loop;
  loop.run = [&input_ran](const std::function<bool()>& finished) {
    input_ran = true;
    CallOffSlowWork();
    while (!finished()) std::this_thread::sleep_for(1ms);
  };
  // Work that ends within the patience (a file opening as usual): no key runs in its middle.
  loop.patience = 60s;
  SetUiWaitLoop(loop);
  EXPECT_TRUE(RunUnlessCalledOff([](const std::atomic<bool>&) {}));
  EXPECT_FALSE(input_ran);
  // Work that outlasts it (a share that does not answer): input runs, and may call it off.
  loop.patience = 1ms;
  SetUiWaitLoop(loop);
  EXPECT_FALSE(RunUnlessCalledOff([](const std::atomic<bool>& called_off) {
    while (!called_off) std::this_thread::sleep_for(1ms);
  }));
  EXPECT_TRUE(input_ran);
  SetUiWaitLoop({});
}

TEST(ComputeUnlessCalledOff, WhatWorkCalledOffMakesIsDiscardedNeverHandedToTheCaller) {
  struct Discarded {
    std::atomic<int> value{0};
    std::atomic<bool> on_worker{false};
  };
  const std::thread::id caller = std::this_thread::get_id();
  auto discard_into = [caller](std::shared_ptr<Discarded> discarded) {
    return [caller, discarded](int made) {
      discarded->on_worker = std::this_thread::get_id() != caller;
      discarded->value = made;
    };
  };

  // Finished: the caller has what the work made, and nothing is discarded.
  auto none = std::make_shared<Discarded>();
  SetUiWaitLoop(LoopThatPresses(nullptr));
  EXPECT_EQ(ComputeUnlessCalledOff<int>([](const std::atomic<bool>&) { return 7; }, discard_into(none)), 7);
  EXPECT_EQ(none->value, 0);

  // Stuck when called off: what it makes once the file system answers is discarded where it was
  // made.
  auto stalled = std::make_shared<std::promise<void>>();
  auto answered = stalled->get_future().share();
  auto late = std::make_shared<Discarded>();
  SetUiWaitLoop(LoopThatPresses([] { CallOffSlowWork(); }));
  EXPECT_EQ(ComputeUnlessCalledOff<int>([answered](const std::atomic<bool>&) { answered.wait(); return 8; },
                                        discard_into(late)),
            std::nullopt);
  EXPECT_EQ(late->value, 0) << "nothing made yet";
  stalled->set_value();
  for (int i = 0; i < 2000 && late->value == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(late->value, 8);
  EXPECT_TRUE(late->on_worker);

  // Finished just as it was called off: the caller discards it, as it does not take it.
  auto raced = std::make_shared<Discarded>();
  UiWaitLoop loop;
  loop.run = [](const std::function<bool()>& finished) {
    while (!finished()) std::this_thread::sleep_for(1ms);
    CallOffSlowWork();
  };
  SetUiWaitLoop(loop);
  EXPECT_EQ(ComputeUnlessCalledOff<int>([](const std::atomic<bool>&) { return 9; }, discard_into(raced)),
            std::nullopt);
  EXPECT_EQ(raced->value, 9);
  EXPECT_FALSE(raced->on_worker);
  SetUiWaitLoop({});
}

}  // namespace
}  // namespace kestrel
