/*
 * Finds the Music folder: the XDG answer for MUSIC when it is not empty, otherwise $HOME/Music, or
 * ./Music when HOME is unset or empty.
 */
#include <cstdlib>
#include <string>

#include "base/xdg_user_dir.h"
#include "recording/recording_name.h"

namespace kestrel {

std::filesystem::path MusicFolder() {
  const std::string answer = AskXdgUserDir("MUSIC");
  if (!answer.empty()) return std::filesystem::path(answer);
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / "Music";
}

}  // namespace kestrel
