/*
 * Walks folders depth-first through ListFolder, keeping the current path in one string buffer that
 * grows and shrinks as it descends, and collects files whose extension is a folder-scan extension.
 * AddFolderTree sorts only the part of the list it appended, so items already in the list keep
 * their place. LoadFolderOf lists a single folder, also accepting links to regular files, and
 * returns the opened file's index after sorting.
 */
#include "playlist/folder_scan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/absolute_path.h"
#include "playlist/folder_listing.h"
#include "player/media_extensions.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Depth 0 is the given folder itself, so levels 0 through 32 are read.
constexpr int kDeepestLevel = 32;

bool IsScannedFileName(std::string_view name) {
  return IsFolderScanExtension(ExtensionOf(name));
}

// Appends the scanned files below `folder`, whose path is in `path` (ending with "/"); the
// buffer is grown and cut back in place so a deep tree costs no copying of its prefix.
void AddTreeLevel(std::string& path, int depth, std::vector<std::string>& list,
                  const std::atomic<bool>* stop) {
  // The stop flag is checked once per folder, so a call-off takes effect at the next folder, not
  // in the middle of a listing.
  if (depth > kDeepestLevel || (stop && stop->load())) return;
  const std::size_t length = path.size();
  std::vector<std::string> subfolders;
  ListFolder(path, [&](std::string_view name, FolderEntryKind kind) {
    if (kind == FolderEntryKind::kFolder) {
      subfolders.emplace_back(name);
    } else if (kind == FolderEntryKind::kFile && IsScannedFileName(name)) {
      path.append(name);
      list.push_back(path);
      // Cut back to the folder's own length so the next name is appended to the folder again.
      path.resize(length);
    }
  });
  // Sub-folders are walked only after the listing is done; their order does not matter because the
  // result is sorted afterwards.
  for (const std::string& subfolder : subfolders) {
    path.append(subfolder).push_back('/');
    AddTreeLevel(path, depth + 1, list, stop);
    path.resize(length);
  }
}

}  // namespace

void AddFolderTree(const std::string& folder, std::vector<std::string>& list,
                   const std::atomic<bool>* stop) {
  // Only entries from this position on are sorted, leaving items that were in the list before as
  // they were.
  const std::size_t first_new = list.size();
  if (folder.empty()) return;
  std::string path = folder;
  // Example: "/music" becomes "/music/", so names can be appended directly.
  if (path.back() != '/') path.push_back('/');
  AddTreeLevel(path, 0, list, stop);
  std::sort(list.begin() + static_cast<std::ptrdiff_t>(first_new), list.end());
}

int LoadFolderOf(const std::string& file, std::vector<std::string>& list) {
  list.clear();
  const std::string path = AbsolutePath(file);
  const std::size_t separator = path.rfind('/');
  // With no separator, or a type the scan does not take, the file alone is the list.
  if (separator == std::string::npos || !IsScannedFileName(file)) {
    list.push_back(file);
    return 0;
  }
  const std::string folder = path.substr(0, separator + 1);
  const std::string own_name = path.substr(separator + 1);

  std::vector<std::string> names;
  const bool listed = ListFolder(folder, [&](std::string_view name, FolderEntryKind kind) {
    if (!IsScannedFileName(name)) return;
    // A link to a file counts: the user may well have opened the link itself.
    std::error_code status_error;
    if (kind == FolderEntryKind::kFile ||
        (kind == FolderEntryKind::kLink &&
         fs::is_regular_file(folder + std::string(name), status_error))) {
      names.emplace_back(name);
    }
  });
  const auto own = std::find(names.begin(), names.end(), own_name);
  if (!listed || own == names.end()) {
    list.push_back(file);
    return 0;
  }
  std::sort(names.begin(), names.end());
  list.reserve(names.size());
  for (const std::string& name : names) list.push_back(folder + name);
  // The index is looked up again because sorting moved the own name. Example: names b.mp3 and
  // a.mp3 with own name b.mp3 sort to a.mp3, b.mp3 and give 1.
  return static_cast<int>(std::find(names.begin(), names.end(), own_name) - names.begin());
}

}  // namespace kestrel
