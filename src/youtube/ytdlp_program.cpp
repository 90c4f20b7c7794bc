/*
 * Keeps one process-wide record of where yt-dlp is and of its deadlines, guarded by a single
 * mutex, and runs the program. The path is located lazily on the first YtdlpPath call, and
 * SetYtdlpPath can replace it at any time. All three download argument lists come from one builder
 * and differ only in whether and where --no-overwrites appears. RunYtdlp checks that the program
 * is runnable, runs it as a child process under a deadline and an optional call-off flag, and logs
 * the outcome. TroubleOf then turns that outcome into a RunTrouble.
 */
#include "youtube/ytdlp_program.h"

#include <mutex>
#include <optional>

#include "diag/logger.h"
#include "storage/file_io.h"
#include "storage/ytdlp_location.h"

namespace kestrel::youtube {
namespace {

// The mutex guards both the path and the deadlines. An empty optional means yt-dlp has not been
// located yet.
struct Program {
  std::mutex mutex;
  std::optional<std::filesystem::path> path;
  YtdlpDeadlines deadlines;
};
Program& TheProgram() {
  // The object is allocated once and never deleted, so no static destructor runs at exit.
  static auto* program = new Program;  // read by detached workers until the very end
  return *program;
}

// UserDownloadArguments("t", "u") yields -f kAudioFormat --no-playlist --no-progress --no-warnings
// --quiet --no-overwrites --embed-chapters -o t u. ChapterRefreshArguments moves --no-overwrites
// after --embed-chapters, and CacheDownloadArguments leaves it out.
std::vector<std::string> DownloadArguments(const std::string& output_template, const std::string& url,
                                           bool no_overwrites_before, bool no_overwrites_after) {
  std::vector<std::string> arguments{"-f", kAudioFormat, "--no-playlist", "--no-progress", "--no-warnings", "--quiet"};
  if (no_overwrites_before) arguments.push_back("--no-overwrites");
  arguments.push_back("--embed-chapters");
  if (no_overwrites_after) arguments.push_back("--no-overwrites");
  arguments.insert(arguments.end(), {"-o", output_template, url});
  return arguments;
}

// Joins the words with single spaces and no quoting, so {"-o", "a b"} logs as "-o a b". The result
// is for reading only, and an empty vector gives "".
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace

std::filesystem::path YtdlpPath() {
  Program& program = TheProgram();
  std::lock_guard lock(program.mutex);
  // A failed search that yields an empty path is still stored, so it is not retried until
  // SetYtdlpPath or ForgetYtdlpPathForTesting.
  if (!program.path) program.path = LocateYtDlp(YtDlpPlacesOfThisProcess());
  return *program.path;
}

void SetYtdlpPath(const std::filesystem::path& path) {
  std::lock_guard lock(TheProgram().mutex);
  TheProgram().path = path;
}

void ForgetYtdlpPathForTesting() {
  std::lock_guard lock(TheProgram().mutex);
  TheProgram().path.reset();
}

bool IsYtdlpAvailable() {
  const std::filesystem::path path = YtdlpPath();
  // An empty path means nothing was found.
  return !path.empty() && IsRunnableFile(path);
}

YtdlpDeadlines CurrentYtdlpDeadlines() {
  std::lock_guard lock(TheProgram().mutex);
  return TheProgram().deadlines;
}

void SetYtdlpDeadlinesForTesting(const YtdlpDeadlines& deadlines) {
  std::lock_guard lock(TheProgram().mutex);
  TheProgram().deadlines = deadlines;
}

std::vector<std::string> CacheDownloadArguments(const std::string& output_template, const std::string& url) {
  return DownloadArguments(output_template, url, false, false);
}

std::vector<std::string> ChapterRefreshArguments(const std::string& output_template, const std::string& url) {
  return DownloadArguments(output_template, url, false, true);
}

std::vector<std::string> UserDownloadArguments(const std::string& output_template, const std::string& url) {
  return DownloadArguments(output_template, url, true, false);
}

std::vector<std::string> ListingArguments(const std::string& target) {
  return {"--flat-playlist", "--dump-json", target};
}

ChildRunResult RunYtdlp(const std::vector<std::string>& arguments, std::chrono::milliseconds deadline,
                        const std::atomic<bool>* called_off) {
  const std::filesystem::path program = YtdlpPath();
  // Returns a default-built result, which TroubleOf reports as NotFound because its `started` is
  // false.
  if (program.empty() || !IsRunnableFile(program)) {
    LogText("YT", "yt-dlp is not available");
    return {};
  }
  LogText("YT", "Running: " + program.string() + " " + Joined(arguments));
  ChildRunOptions options;
  options.deadline = deadline;
  options.called_off = called_off;
  ChildRunResult run = RunChildProcess(program, arguments, options);
  if (!run.started) {
    LogText("YT", "yt-dlp could not be started");
  } else if (run.timed_out) {
    LogText("YT", "yt-dlp did not finish in time and was ended");
  } else if (run.called_off) {
    LogText("YT", "yt-dlp was called off");
  } else {
    LogFormat("YT", "yt-dlp ended with %d, output length %zu", run.exit_code, run.output.size());
    // Only the first 500 characters of the output of a failed run are logged.
    if (!run.Succeeded() && !run.output.empty()) LogText("YT", "Output: " + run.output.substr(0, 500));
  }
  return run;
}

// The checks run in a fixed order, so each run gets exactly one trouble. A run that timed out
// reports TimedOut, even though it also did not succeed.
RunTrouble TroubleOf(const ChildRunResult& run) {
  if (!run.started) return RunTrouble::NotFound;
  if (run.timed_out) return RunTrouble::TimedOut;
  if (run.called_off) return RunTrouble::CalledOff;
  if (!run.Succeeded()) return RunTrouble::Failed;
  return RunTrouble::None;
}

}  // namespace kestrel::youtube
