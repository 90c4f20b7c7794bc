#pragma once

#include <filesystem>

// The user's Pictures folder, where screenshots go.
namespace kestrel::video {

// What `xdg-user-dir PICTURES` answers (the desktop's own setting, in the user's language);
// $HOME/Pictures when the program is missing or says nothing. Created when missing.
std::filesystem::path PicturesFolder();

}  // namespace kestrel::video
