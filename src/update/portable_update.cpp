/*
 * Installs an update from a tar archive. UnpackUpdate checks every entry name, unpacks the archive
 * into a staging folder with any single common top folder dropped, and requires a regular file
 * named kestrel there. ReplaceProgramFiles then renames each staged file into the program folder.
 * RequestRestart records a program path under a mutex, and RestartIfRequested later replaces the
 * process with it, passing on the original arguments. Each refusal logs its reason and hands the
 * user a fixed text through `problem`.
 */
#include "update/portable_update.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "diag/logger.h"

namespace kestrel::update {
namespace fs = std::filesystem;

namespace {

// The user's texts for a refused archive; the log says which entry and why.
constexpr const char* kFilesNotReplaced = "Could not install the update: Kestrel's files could not be replaced.";
constexpr const char* kUnsafeArchive = "The update archive is damaged or unsafe. It was not installed.";

// Always returns false, so callers can write return Refuse(...); the detail goes only to the log.
bool Refuse(std::string& problem, const std::string& why) {
  LogFormat("UPDATE", "archive refused: %s", why.c_str());
  problem = kUnsafeArchive;
  return false;
}

// The entry's path made relative and checked: no absolute path, no "..", nothing empty.
std::optional<fs::path> SafeRelativePath(const char* name) {
  if (!name || !*name) return std::nullopt;
  // Normalising first folds "a/./b" and "a/x/../b" into "a/b", so the only ".." left to find below
  // is one that climbs above the archive's root.
  const fs::path path = fs::path(name).lexically_normal();
  if (path.is_absolute() || path.empty()) return std::nullopt;
  for (const fs::path& part : path) {
    if (part == "..") return std::nullopt;
  }
  return path;
}

// The single folder every entry sits in ("kestrel-1.2/..."), or empty when there is none.
fs::path CommonTopFolder(const std::vector<fs::path>& paths) {
  // Needs a non-empty list. Takes the first component of the first path, e.g. "kestrel-1.2" from
  // "kestrel-1.2/bin/kestrel".
  const fs::path top = *paths.front().begin();
  bool deeper = false;
  for (const fs::path& path : paths) {
    if (*path.begin() != top) return {};
    if (path != top) deeper = true;
  }
  // A lone top entry with nothing below it is not a wrapper: {"kestrel-1.2",
  // "kestrel-1.2/kestrel"} gives "kestrel-1.2", but {"kestrel"} gives empty.
  return deeper ? top : fs::path();
}

struct RestartRequest {
  std::mutex mutex;
  fs::path program;
};
RestartRequest& TheRestart() {
  static auto* request = new RestartRequest;
  return *request;
}

}  // namespace

bool UnpackUpdate(const fs::path& archive_path, const fs::path& staging, std::string& problem) {
  // First pass: read the names, so a single top folder can be stripped.
  std::vector<fs::path> names;
  {
    archive* reader = archive_read_new();
    archive_read_support_filter_all(reader);
    archive_read_support_format_tar(reader);
    archive_read_support_format_gnutar(reader);
    if (archive_read_open_filename(reader, archive_path.c_str(), 65536) != ARCHIVE_OK) {
      const std::string why = archive_error_string(reader) ? archive_error_string(reader) : "cannot open";
      archive_read_free(reader);
      return Refuse(problem, why);
    }
    archive_entry* entry = nullptr;
    int result = ARCHIVE_OK;
    while ((result = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
      const std::optional<fs::path> path = SafeRelativePath(archive_entry_pathname(entry));
      if (!path) {
        const char* name = archive_entry_pathname(entry);
        const std::string why = std::string("unsafe name ") + (name ? name : "(none)");
        archive_read_free(reader);
        return Refuse(problem, why);
      }
      names.push_back(*path);
    }
    // The header loop also stops on ARCHIVE_WARN or a truncated archive, and anything other than
    // ARCHIVE_EOF is refused. The error text is read before the reader is freed.
    const bool whole = result == ARCHIVE_EOF;
    const std::string why = archive_error_string(reader) ? archive_error_string(reader) : "damaged";
    archive_read_free(reader);
    if (!whole) return Refuse(problem, why);
  }
  if (names.empty()) return Refuse(problem, "empty archive");
  const fs::path top = CommonTopFolder(names);

  archive* reader = archive_read_new();
  archive_read_support_filter_all(reader);
  archive_read_support_format_tar(reader);
  archive_read_support_format_gnutar(reader);
  archive* writer = archive_write_disk_new();
  // Only plain files, folders and links staying inside; never owners, never through a link. Each
  // entry's name was checked above and is written as an absolute path inside `staging`.
  archive_write_disk_set_options(writer, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                             ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);
  bool ok = archive_read_open_filename(reader, archive_path.c_str(), 65536) == ARCHIVE_OK;
  std::string why;
  archive_entry* entry = nullptr;
  while (ok) {
    const int next = archive_read_next_header(reader, &entry);
    if (next == ARCHIVE_EOF) break;
    if (next != ARCHIVE_OK) {
      why = archive_error_string(reader) ? archive_error_string(reader) : "damaged";
      ok = false;
      break;
    }
    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
      why = std::string("not a file or folder: ") + archive_entry_pathname(entry);
      ok = false;
      break;
    }
    // The first pass already accepted this name, which is why the optional is dereferenced without
    // a check.
    fs::path relative = *SafeRelativePath(archive_entry_pathname(entry));
    // With top "kestrel-1.2", the entry "kestrel-1.2/lib/x.so" becomes "lib/x.so", and the top
    // folder's own entry becomes ".".
    if (!top.empty()) relative = relative.lexically_relative(top);
    if (relative.empty() || relative == ".") continue;  // the top folder itself
    if (type == AE_IFLNK) {
      // A link must point inside the update, by a relative path.
      const char* target = archive_entry_symlink(entry);
      // Any ".." left after normalising is refused, so "../lib/x" fails even from a subfolder.
      // Absolute and empty targets fail as well.
      const std::optional<fs::path> link = SafeRelativePath(target);
      if (!link) {
        why = std::string("link leading out: ") + archive_entry_pathname(entry);
        ok = false;
        break;
      }
    }
    if (archive_entry_hardlink(entry)) {
      why = std::string("hard link: ") + archive_entry_pathname(entry);
      ok = false;
      break;
    }
    // The entry is renamed to an absolute path under staging, so the writer places it there
    // whatever the process's current folder is.
    const std::string destination = (staging / relative).string();
    archive_entry_set_pathname(entry, destination.c_str());
    // Masking with 0755 clears the group and other write bits and the setuid, setgid and sticky
    // bits, e.g. 04777 becomes 0755.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    if (archive_write_header(writer, entry) != ARCHIVE_OK) {
      why = archive_error_string(writer) ? archive_error_string(writer) : "cannot write";
      ok = false;
      break;
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int data = ARCHIVE_OK;
    while ((data = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
        data = ARCHIVE_FATAL;
        break;
      }
    }
    if (data != ARCHIVE_EOF) {
      why = std::string("cannot unpack ") + relative.string();
      ok = false;
      break;
    }
    if (archive_write_finish_entry(writer) != ARCHIVE_OK) {
      why = std::string("cannot finish ") + relative.string();
      ok = false;
    }
  }
  archive_write_close(writer);
  archive_write_free(writer);
  archive_read_free(reader);
  if (!ok) return Refuse(problem, why);
  std::error_code ec;
  // symlink_status does not follow links, so a link named kestrel does not count as the program;
  // ec absorbs a missing file.
  if (!fs::is_regular_file(fs::symlink_status(staging / "kestrel", ec))) {
    return Refuse(problem, "no program called kestrel at the top of the archive");
  }
  return true;
}

bool ReplaceProgramFiles(const fs::path& staging, const fs::path& program_dir, std::string& problem) {
  std::error_code ec;
  std::vector<fs::path> files;
  // All paths are collected before any rename, so moving files out of staging cannot disturb the
  // iteration. Folders are left out and recreated as each file's parent.
  for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_directory(ec)) files.push_back(it->path().lexically_relative(staging));
  }
  if (ec) {
    LogFormat("UPDATE", "cannot list %s: %s", staging.c_str(), ec.message().c_str());
    problem = kFilesNotReplaced;
    return false;
  }
  for (const fs::path& file : files) {
    const fs::path target = program_dir / file;
    // A folder that is still missing makes the rename below fail and ends the update.
    fs::create_directories(target.parent_path(), ec);
    // rename() replaces the old file at once: the running program keeps its open copy.
    if (std::rename((staging / file).c_str(), target.c_str()) != 0) {
      problem = kFilesNotReplaced;
      LogFormat("UPDATE", "could not move %s into place", target.c_str());
      // Returning here leaves the files renamed so far in the program folder and the rest in
      // staging.
      return false;
    }
  }
  // Staging is removed only after every file has moved; a failure to remove it is ignored.
  fs::remove_all(staging, ec);
  LogFormat("UPDATE", "%zu files replaced in %s", files.size(), program_dir.c_str());
  return true;
}

// This only records the path; RestartIfRequested replaces the process later, and an empty path
// means no restart.
void RequestRestart(const fs::path& program) {
  RestartRequest& request = TheRestart();
  std::lock_guard lock(request.mutex);
  request.program = program;
}

void RestartIfRequested(char** argv) {
  fs::path program;
  {
    RestartRequest& request = TheRestart();
    std::lock_guard lock(request.mutex);
    program = request.program;
  }
  if (program.empty()) return;
  std::vector<char*> arguments;
  std::string name = program.string();
  // The new program's path becomes argv[0], argv[1] onward are passed on unchanged, and the list
  // ends in the null that execv needs.
  arguments.push_back(name.data());
  for (int i = 1; argv && argv[i]; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  // execv returns only on failure, so the log line runs only then and the current process carries
  // on.
  execv(name.c_str(), arguments.data());
  LogFormat("UPDATE", "could not start %s again", name.c_str());
}

}  // namespace kestrel::update
