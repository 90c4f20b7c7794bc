#include "base/child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/wait_until.h"

namespace kestrel {
namespace {

// Each argument reaches the program as one word, whatever it holds: nothing is read by a shell.
TEST(ChildProcess, PassesTheArgumentVectorExactlyAndJoinsBothStreams) {
  const std::vector<std::string> words = {"two words", "\"quoted\"", "$(touch /tmp/x)", "a;b|c&d", "", "%(ext)s"};
  std::vector<std::string> arguments = {"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo err >&2", "sh"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  const ChildRunResult run = RunChildProcess("/bin/sh", arguments);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.output, "[two words][\"quoted\"][$(touch /tmp/x)][a;b|c&d][][%(ext)s]err\n");
}

TEST(ChildProcess, ReportsExitCodesAndAProgramThatCannotRun) {
  const ChildRunResult failed = RunChildProcess("/bin/sh", {"-c", "exit 3"});
  EXPECT_TRUE(failed.exited);
  EXPECT_EQ(failed.exit_code, 3);
  EXPECT_FALSE(failed.Succeeded());
  EXPECT_FALSE(RunChildProcess("/nonexistent/yt-dlp", {}).started);
}

TEST(ChildProcess, ReadsNothingFromItsInputAndDropsNulBytes) {
  const ChildRunResult run = RunChildProcess("/bin/sh", {"-c", "cat; printf 'a\\000b\\000\\000c'"});
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.output, "abc");
}

// A hung program, and the child it started holding the same output, are both ended at the
// deadline: the run returns instead of waiting for the grandchild to close the pipe.
TEST(ChildProcess, KillsTheWholeGroupAtTheDeadline) {
  ChildRunOptions options;
  options.deadline = std::chrono::milliseconds(300);
  const ChildRunResult run = RunChildProcess("/bin/sh", {"-c", "sleep 3600 & echo started; wait"}, options);
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(run.timed_out);
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.output, "started\n");
}

TEST(ChildProcess, EndsWhenCalledOff) {
  std::atomic<bool> called_off{true};
  ChildRunOptions options;
  options.called_off = &called_off;
  const ChildRunResult run = RunChildProcess("/bin/sh", {"-c", "sleep 3600"}, options);
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(run.called_off);
  EXPECT_FALSE(run.exited);
}

TEST(ChildProcess, StopsKeepingARunawayOutput) {
  ChildRunOptions options;
  options.max_output = 1000;
  const ChildRunResult run = RunChildProcess("/usr/bin/yes", {}, options);
  EXPECT_TRUE(run.too_much_output);
  EXPECT_EQ(run.output.size(), 1000u);
}

TEST(ChildProcess, KillAllEndsEveryRunningChild) {
  std::atomic<bool> ended{false};
  std::thread killer([&] {
    // Kills until the run has ended: the child may not be registered at the first attempt.
    test::WaitUntil([&] {
      KillAllChildProcesses();
      return ended.load();
    }, std::chrono::minutes(5));
  });
  const ChildRunResult run = RunChildProcess("/bin/sh", {"-c", "sleep 3600"});
  ended = true;
  killer.join();
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.exited);
}

}  // namespace
}  // namespace kestrel
