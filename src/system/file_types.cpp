#include "system/file_types.h"

#include <cstdlib>
#include <system_error>

#include "base/app_paths.h"
#include "diag/logger.h"
#include "player/media_extensions.h"
#include "storage/file_io.h"
#include "storage/ini_document.h"
#include "system/desktop_entry.h"
#include "system/helper_program.h"
#include "system/install_layout.h"
#include "system/mime_types.h"
#include "system/mimeapps_list.h"

namespace kestrel {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxListBytes = 4u << 20;

fs::path DesktopEntryPath(const DesktopPlaces& places) {
  return places.data_home / "applications" / std::string(DesktopFileName());
}
fs::path MimePackagePath(const DesktopPlaces& places) {
  return places.data_home / "mime" / "packages" / (std::string(kDesktopAppId) + ".xml");
}
fs::path MimeAppsListPath(const DesktopPlaces& places) { return places.config_home / "mimeapps.list"; }

FileTypeOutcome Failure(std::string problem) {
  LogFormat("FILETYPES", "%s", problem.c_str());
  return {false, std::move(problem)};
}

// Writes the file when its content differs; creates its folder.
bool WriteIfChanged(const fs::path& file, const std::string& content, FileTypeOutcome& outcome) {
  std::string old;
  if (ReadFileBytes(file, old, kMaxListBytes) == FileReadResult::kRead && old == content) return false;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (!WriteFileAtomically(file, content)) {
    outcome = Failure("could not write " + file.string());
    return false;
  }
  return true;
}

// Reads mimeapps.list; a missing file is an empty list. False when it exists but cannot be read
// (then it must not be replaced by a list that lost the user's entries).
bool ReadMimeAppsList(const DesktopPlaces& places, IniDocument& list) {
  std::string bytes;
  switch (ReadFileBytes(MimeAppsListPath(places), bytes, kMaxListBytes)) {
    case FileReadResult::kRead:
      list = IniDocument::Parse(bytes);
      return true;
    case FileReadResult::kMissing:
      list = IniDocument();
      return true;
    case FileReadResult::kFailed:
      return false;
  }
  return false;
}

FileTypeOutcome WriteMimeAppsList(const DesktopPlaces& places, const IniDocument& list) {
  std::error_code ec;
  fs::create_directories(places.config_home, ec);
  if (!WriteFileAtomically(MimeAppsListPath(places), list.Serialize())) {
    return Failure("could not write " + MimeAppsListPath(places).string());
  }
  return {};
}

// The desktop entry and the MIME package; the desktop's caches rebuilt when they changed.
FileTypeOutcome WriteDesktopFiles(const DesktopPlaces& places, const MimeDatabase& database) {
  const std::optional<std::string> exec = ExecProgramArgument(places.program);
  if (!exec) return Failure("the program's path cannot be written in a desktop entry: " + places.program.string());
  FileTypeOutcome outcome;
  if (WriteIfChanged(MimePackagePath(places), MimePackageXml(), outcome)) {
    RunHelperProgram({"update-mime-database", (places.data_home / "mime").string()});
  }
  if (!outcome.done) return outcome;
  const std::string entry = DesktopEntryText(*exec, AssociatedMimeTypes(database));
  if (WriteIfChanged(DesktopEntryPath(places), entry, outcome)) {
    RunHelperProgram({"update-desktop-database", (places.data_home / "applications").string()});
  }
  return outcome;
}

MimeDatabase LoadDatabase(const DesktopPlaces& places) { return MimeDatabase::Load(places.data_folders); }

// Puts Kestrel first for the types of the extensions; writes the list when it changed.
FileTypeOutcome ClaimTypes(const DesktopPlaces& places, const std::vector<std::string>& types) {
  IniDocument list;
  if (!ReadMimeAppsList(places, list)) return Failure("could not read " + MimeAppsListPath(places).string());
  bool changed = false;
  for (const std::string& type : types) {
    changed |= PrependDesktopId(list, kDefaultApplicationsSection, type, DesktopFileName());
    changed |= PrependDesktopId(list, kAddedAssociationsSection, type, DesktopFileName());
  }
  return changed ? WriteMimeAppsList(places, list) : FileTypeOutcome{};
}

std::vector<fs::path> DataFolders() {
  std::vector<fs::path> folders{UserBaseFolder(UserFolder::Data)};
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') folders.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

}  // namespace

DesktopPlaces CurrentDesktopPlaces() {
  DesktopPlaces places;
  places.program = ExecutablePath();
  places.data_home = UserBaseFolder(UserFolder::Data);
  places.config_home = UserBaseFolder(UserFolder::Config);
  places.data_folders = DataFolders();
  return places;
}

bool IsExtensionRegistered(std::string_view extension, const DesktopPlaces& places) {
  const std::vector<std::string> types = LoadDatabase(places).TypesOf(extension);
  IniDocument list;
  if (types.empty() || !ReadMimeAppsList(places, list)) return false;
  for (const std::string& type : types) {
    if (!IsDefaultFor(list, type, DesktopFileName())) return false;
  }
  return true;
}

FileTypeOutcome RegisterFileType(std::string_view extension, bool on, const DesktopPlaces& places) {
  const MimeDatabase database = LoadDatabase(places);
  const std::vector<std::string> types = database.TypesOf(extension);
  if (on) {
    if (FileTypeOutcome written = WriteDesktopFiles(places, database); !written.done) return written;
    return ClaimTypes(places, types);
  }
  IniDocument list;
  if (!ReadMimeAppsList(places, list)) return Failure("could not read " + MimeAppsListPath(places).string());
  bool changed = false;
  for (const std::string& type : types) {
    changed |= RemoveDesktopIdFor(list, kDefaultApplicationsSection, type, DesktopFileName());
    changed |= RemoveDesktopIdFor(list, kAddedAssociationsSection, type, DesktopFileName());
  }
  return changed ? WriteMimeAppsList(places, list) : FileTypeOutcome{};
}

FileTypeOutcome RegisterAllFileTypes(const DesktopPlaces& places) {
  const MimeDatabase database = LoadDatabase(places);
  if (FileTypeOutcome written = WriteDesktopFiles(places, database); !written.done) return written;
  return ClaimTypes(places, AssociatedMimeTypes(database));
}

FileTypeOutcome UnregisterAllFileTypes(const DesktopPlaces& places) {
  IniDocument list;
  if (!ReadMimeAppsList(places, list)) return Failure("could not read " + MimeAppsListPath(places).string());
  bool changed = RemoveDesktopId(list, kDefaultApplicationsSection, DesktopFileName());
  changed |= RemoveDesktopId(list, kAddedAssociationsSection, DesktopFileName());
  if (changed) {
    if (FileTypeOutcome written = WriteMimeAppsList(places, list); !written.done) return written;
  }
  std::error_code ec;
  if (fs::remove(DesktopEntryPath(places), ec)) {
    RunHelperProgram({"update-desktop-database", (places.data_home / "applications").string()});
  }
  if (fs::remove(MimePackagePath(places), ec)) {
    RunHelperProgram({"update-mime-database", (places.data_home / "mime").string()});
  }
  return {};
}

FileTypeOutcome RegisterFileTypesAtStart(bool register_file_types, const DesktopPlaces& places) {
  if (register_file_types) return RegisterAllFileTypes(places);
  std::error_code ec;
  if (!fs::exists(DesktopEntryPath(places), ec)) return {};
  return WriteDesktopFiles(places, LoadDatabase(places));  // rewritten only when it differs
}

}  // namespace kestrel
