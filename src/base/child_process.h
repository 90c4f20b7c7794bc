#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Running a helper program (yt-dlp) and collecting what it prints. The program gets exactly the
// argument vector given (never a shell, so no text can be read as a command), its standard input
// from /dev/null, standard output and standard error on one pipe, and a process group of its own,
// so a deadline or a call-off ends it and everything it started. The child is always reaped.
namespace kestrel {

struct ChildRunOptions {
  // Past this, the child's group is killed. Measured from the start.
  std::chrono::milliseconds deadline{30000};
  // Output beyond this many bytes is not kept, and the child is ended: a runaway program must not
  // fill the memory.
  std::size_t max_output = 64u << 20;
  // When set (any thread), the child's group is killed within a tenth of a second.
  const std::atomic<bool>* called_off = nullptr;
};

struct ChildRunResult {
  bool started = false;    // the program could be run
  bool exited = false;     // it ended by itself (not killed by us, not by a signal)
  int exit_code = -1;      // its exit status when it exited
  bool timed_out = false;  // killed at the deadline
  bool called_off = false; // killed because it was called off
  bool too_much_output = false;
  std::string output;      // what it printed on both streams, NUL bytes dropped

  bool Succeeded() const { return exited && exit_code == 0; }
};

// Runs `program` with `arguments` (argv[1]...; argv[0] is the program's path) and waits for it.
ChildRunResult RunChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                               const ChildRunOptions& options = {});

// Kills every child a RunChildProcess is waiting for (at exit: a download still running must not
// go on writing after the player has gone). Any thread.
void KillAllChildProcesses();

}  // namespace kestrel
