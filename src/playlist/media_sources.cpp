/*
 * Turns opened files and clipboard contents into playlist items. ChoiceForOpenedFiles either loads
 * the whole folder of a single opened file or reads the files as ReadGivenItems does.
 * MediaFromClipboard prefers the clipboard's file list and reads its text, line by line, only when
 * the files gave nothing.
 */
#include "playlist/media_sources.h"

#include <filesystem>
#include <system_error>

#include "base/absolute_path.h"
#include "base/text_scan.h"
#include "playlist/folder_scan.h"
#include "playlist/given_items.h"
#include "player/media_extensions.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

fs::file_type TypeOf(const std::string& path) {
  std::error_code error;
  // A failed status gives a type other than directory or regular, so the callers skip such a path.
  return fs::status(path, error).type();
}

bool IsTextUrl(std::string_view line) {
  for (const std::string_view scheme : {"http://", "https://", "mms://", "rtsp://"}) {
    if (line.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

void AddClipboardFile(const std::string& file, std::vector<std::string>& items) {
  // Empty names and names with an embedded NUL are skipped.
  if (file.empty() || file.find('\0') != std::string::npos) return;
  const fs::file_type type = TypeOf(file);
  if (type == fs::file_type::directory) {
    AddFolderTree(file, items);
    return;
  }
  if (type != fs::file_type::regular) return;
  const std::string extension = ExtensionOf(file);
  // Clipboard files take video types as well, unlike text lines, which take only folder-scan
  // audio.
  if (IsFolderScanExtension(extension) || IsVideoDropExtension(extension)) items.push_back(file);
}

void AddClipboardTextLine(std::string_view line, std::vector<std::string>& items) {
  if (line.empty() || line.find('\0') != std::string_view::npos) return;
  if (IsTextUrl(line)) {
    items.push_back(std::string(line));
    return;
  }
  // A name relative to the player's folder is kept whole: it must name the same file later.
  const std::string item = AbsolutePath(line);
  const fs::file_type type = TypeOf(item);
  if (type == fs::file_type::directory) {
    AddFolderTree(item, items);
  } else if (type == fs::file_type::regular && IsFolderScanExtension(ExtensionOf(item))) {
    items.push_back(item);
  }
}

}  // namespace

PlaylistChoice ChoiceForOpenedFiles(const std::vector<std::string>& files, bool load_folder) {
  PlaylistChoice choice;
  // Folder loading applies only to a single file that is not a playlist; in every other case the
  // files are read as given items, so refused playlists get reported.
  if (files.size() == 1 && !IsPlaylistFile(files.front()) && load_folder) {
    choice.start_index = LoadFolderOf(files.front(), choice.items);
    return choice;
  }
  GivenItemsRead read = ReadGivenItems(files);
  choice.items = std::move(read.items);
  choice.not_playlists = std::move(read.not_playlists);
  return choice;
}

std::vector<std::string> MediaFromClipboard(const std::vector<std::string>& files,
                                            std::string_view text) {
  std::vector<std::string> items;
  for (const std::string& file : files) AddClipboardFile(file, items);
  // Files on the clipboard win: the text is not read when they gave at least one item.
  if (!items.empty()) return items;
  while (!text.empty()) {
    // Splits on either CR or LF, so a CRLF pair leaves an empty line, which AddClipboardTextLine
    // ignores.
    const std::size_t end = text.find_first_of("\r\n");
    AddClipboardTextLine(Trim(text.substr(0, end)), items);
    // The last line has no terminator, so npos ends the loop after it.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

}  // namespace kestrel
