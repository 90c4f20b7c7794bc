/*
 * Picks the screenshot folder from xdg-user-dir's answer. An empty or relative answer falls back
 * to $HOME/Pictures, or to /tmp/Pictures when HOME is unset or empty, and the folder is created
 * when missing.
 */
#include "video/pictures_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "base/xdg_user_dir.h"
#include "diag/logger.h"

namespace kestrel::video {

std::filesystem::path PicturesFolder() {
  std::filesystem::path folder = AskXdgUserDir("PICTURES");
  if (folder.empty() || !folder.is_absolute()) {
    const char* home = std::getenv("HOME");
    folder = std::filesystem::path(home && *home ? home : "/tmp") / "Pictures";
    LogFormat("MPV", "xdg-user-dir gave no Pictures folder; using %s", folder.c_str());
  }
  std::error_code ec;
  // Errors go into ec and are ignored, so the path is returned even when it could not be created.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace kestrel::video
