/*
 * Finds out whether one user's processes include a named program by walking the numeric folders
 * under a proc root. Each candidate folder is filtered by owner with stat. Its comm and cmdline
 * files are read, up to 8192 bytes each. ProcessRunsProgram then matches the short name, the file
 * name of the first argument, or a Python interpreter's script or "-m" module. A process that
 * cannot be read gives empty text and does not match.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "speech/process_scan.h"
#include "base/text_scan.h"

namespace kestrel {
namespace {

// Reading stops here: the program and its script always lie within the first few arguments.
constexpr std::size_t kMaxReadBytes = 8192;

// Returns the part after the last slash, or the whole text when there is none: "/usr/bin/orca"
// gives "orca". A trailing slash gives an empty name.
std::string_view FileNameOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The argument at `index` of a NUL-separated command line, or empty.
std::string_view Argument(std::string_view cmdline, std::size_t index) {
  // Moves past `index` NUL terminators to reach the argument. For "python3\0/usr/bin/orca\0",
  // index 1 gives "/usr/bin/orca", and index 2 starts at the end and gives empty. A last argument
  // cut off without its NUL is returned up to the end of the text.
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t end = cmdline.find('\0', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  if (start >= cmdline.size()) return {};
  std::size_t end = cmdline.find('\0', start);
  return cmdline.substr(start,
                        end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool IsPythonInterpreter(std::string_view program) {
  // Matches by prefix, so "python", "python3" and "python3.12" all count.
  return FileNameOf(program).starts_with("python");
}

std::string ReadSmallFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string content;
  if (!in) return content;
  content.resize(kMaxReadBytes);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // Shrinks the buffer to the bytes actually read. Anything past 8192 bytes is dropped.
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content;
}

bool IsAllDigits(const std::string& text) {
  // Empty names and names such as "self" are not process folders.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A process folder belongs to the user the process runs as.
bool OwnedBy(const std::filesystem::path& folder, unsigned uid) {
  struct stat info {};
  // A failed stat, for example when the process has just ended, counts as not owned.
  return ::stat(folder.c_str(), &info) == 0 && info.st_uid == uid;
}

}  // namespace

bool ProcessRunsProgram(std::string_view comm, std::string_view cmdline, std::string_view name) {
  if (name.empty()) return false;
  // Strips the trailing line feed, and any NULs, before comparing.
  comm = TrimTrailing(comm, std::string_view("\n\0", 2));
  if (comm == name) return true;
  std::string_view program = Argument(cmdline, 0);
  if (FileNameOf(program) == name) return true;
  if (!IsPythonInterpreter(program)) return false;
  // The script is the first argument that is not an interpreter option; "-m module" names it too.
  for (std::size_t index = 1;; ++index) {
    std::string_view argument = Argument(cmdline, index);
    // An empty result means the arguments ran out, or an argument was itself empty. Either way no
    // script is found.
    if (argument.empty()) return false;
    // "-c" runs code given on the command line, so there is no script file to match.
    if (argument == "-c") return false;
    // "python3 -m fenrir" matches the name "fenrir".
    if (argument == "-m") return Argument(cmdline, index + 1) == name;
    // Other options are skipped: in "python3 -u /usr/bin/orca", "-u" is passed over and "orca"
    // matches.
    if (argument.front() != '-') return FileNameOf(argument) == name;
  }
}

unsigned CurrentUserId() { return static_cast<unsigned>(::getuid()); }

bool IsProgramRunning(std::string_view name, const std::filesystem::path& proc_root, unsigned uid) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(proc_root, ec);
  if (ec) return false;
  // An error while moving to the next entry ends the scan with false.
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const std::filesystem::path& folder = it->path();
    if (!IsAllDigits(folder.filename().string()) || !OwnedBy(folder, uid)) continue;
    if (ProcessRunsProgram(ReadSmallFile(folder / "comm"), ReadSmallFile(folder / "cmdline"),
                           name)) {
      return true;
    }
  }
  return false;
}

}  // namespace kestrel
