#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Runs another program from an argument vector (posix_spawnp, never a shell), timing it or
// sampling its resident memory.
namespace kestrel::bench {

struct TimedRun {
  bool ok = false;  // started and exited with status 0
  double wall_seconds = 0;
  double cpu_seconds = 0;  // user + system of the child
  long context_switches = 0;  // voluntary: each time one of its threads went to sleep
};

// Starts the program with `extra_env` entries ("NAME=value") added to this process's
// environment; its standard output and error go to `output_fd` (/dev/null when -1), its input
// is /dev/null. The child's pid, or -1.
pid_t SpawnProgram(const std::vector<std::string>& argv,
                   const std::vector<std::string>& extra_env = {}, int output_fd = -1);
// The same with the whole environment given, and standard input and output on the given
// descriptors (-1: /dev/null); standard error goes to /dev/null.
pid_t SpawnWithStreams(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, int input_fd, int output_fd);
// Waits for the child to end: its exit status, or -1 when it did not exit normally.
int WaitForExit(pid_t child);

// Runs the program to its end with its standard streams on /dev/null.
TimedRun RunTimed(const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment = {});

// Runs `first | second` (the first one's output into the second one's input, no shell) to the
// end of both: wall time from the first start to the last exit, CPU time of both.
TimedRun RunPipelineTimed(const std::vector<std::string>& first,
                          const std::vector<std::string>& second);

struct MemoryFigures {
  bool ok = false;
  double peak_rss_mib = 0;  // largest VmRSS seen
  double hwm_mib = 0;       // VmHWM at the last sample
  double cpu_seconds = 0;   // user + system over the sampled time
  long wakeups = 0;         // voluntary context switches of all its threads over that time
};

// Starts the program (in `environment` when given: the whole environment), lets it settle for
// `settle_seconds`, then samples /proc/<pid>/status every 20 ms for `seconds`, then ends it with
// SIGTERM. CPU time and wake-ups count from the end of the settling. Not ok when the program
// exits before the time is up.
MemoryFigures SampleMemory(const std::vector<std::string>& argv, double seconds,
                           const std::vector<std::string>& environment = {},
                           double settle_seconds = 0);

// VmRSS and VmHWM of a process ("self" or a pid), in MiB; false when unreadable.
bool ReadMemory(const std::string& pid, double* rss_mib, double* hwm_mib);

// True when the program can be found on PATH.
bool ProgramExists(const std::string& name);

}  // namespace kestrel::bench
