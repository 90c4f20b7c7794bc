/*
 * Answers the app_paths questions on Linux from /proc/self/exe, from XDG variables with defaults
 * under $HOME, and from the temporary folder. PrivateRuntimeFolder makes or vets a per-user folder
 * with mkdir, then lstat checks in a fixed order: it must be a real folder, owned by this user,
 * with no group or other permission bits. KestrelFolder adds "Kestrel" to UserBaseFolder and tries
 * to create it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "base/app_paths.h"

namespace kestrel {
namespace fs = std::filesystem;

fs::path ExecutablePath() {
  std::error_code ec;
  // /proc/self/exe is a link to the running executable. When it cannot be read, ec is set and the
  // result is empty.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

fs::path ExecutableDir() { return ExecutablePath().parent_path(); }

fs::path InstalledDocsFolder(const fs::path& executable_dir) {
  // Only a folder named exactly "bin" counts: /opt/k/bin leads to /opt/k/share/doc/kestrel,
  // provided that folder exists.
  if (executable_dir.filename() != "bin") return {};
  const fs::path docs = executable_dir.parent_path() / "share" / "doc" / "kestrel";
  std::error_code ec;
  return fs::is_directory(docs, ec) ? docs : fs::path();
}

namespace {

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to /tmp.
  return home && *home ? fs::path(home) : fs::path("/tmp");
}

fs::path FromEnvOr(const char* variable, const fs::path& fallback) {
  const char* value = std::getenv(variable);
  // XDG says relative values are invalid and must be ignored.
  if (value && *value == '/') return fs::path(value);
  return fallback;
}

}  // namespace

std::string UserKey() { return std::to_string(static_cast<unsigned long>(getuid())); }

fs::path UserBaseFolder(UserFolder kind) {
  switch (kind) {
    case UserFolder::Config:
      return FromEnvOr("XDG_CONFIG_HOME", HomeFolder() / ".config");
    case UserFolder::Data:
      return FromEnvOr("XDG_DATA_HOME", HomeFolder() / ".local/share");
    case UserFolder::State:
      return FromEnvOr("XDG_STATE_HOME", HomeFolder() / ".local/state");
    case UserFolder::Cache:
      return FromEnvOr("XDG_CACHE_HOME", HomeFolder() / ".cache");
  }
  return {};
}

fs::path PrivateRuntimeFolder(std::string* refusal) {
  // An unset or relative XDG_RUNTIME_DIR comes back from FromEnvOr empty, so the temporary-folder
  // route is taken.
  if (fs::path session = FromEnvOr("XDG_RUNTIME_DIR", {}); !session.empty()) return session;
  std::error_code ec;
  fs::path temporary = fs::temp_directory_path(ec);
  if (ec) temporary = "/tmp";  // TMPDIR names no folder
  const fs::path folder = temporary / ("kestrel-" + UserKey());
  const auto refuse = [&](const std::string& why) {
    if (refusal) *refusal = folder.string() + ": " + why;
    return fs::path();
  };
  // EEXIST is accepted because the folder may survive from an earlier run; the checks below vet
  // it. The umask can only narrow the 0700 mode.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return refuse(std::strerror(errno));
  // lstat: a link is judged as itself, never by the folder it points to.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return refuse(std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return refuse("it is not a folder of its own (a link or a file)");
  if (info.st_uid != ::getuid()) {
    return refuse("it belongs to another user (user id " + std::to_string(info.st_uid) + ")");
  }
  // 077 covers the group and other bits: a folder with mode 0755 is refused with "(mode 0755)".
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return refuse(std::string("other users may use it (mode ") + mode + ")");
  }
  return folder;
}

fs::path KestrelFolder(UserFolder kind) {
  fs::path folder = UserBaseFolder(kind) / "Kestrel";
  std::error_code ec;
  // Errors are ignored on purpose; the folder is returned either way.
  fs::create_directories(folder, ec);
  return folder;
}

}  // namespace kestrel
