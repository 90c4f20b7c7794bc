#pragma once

#include <string>

namespace kestrel {

// The folder the desktop names for `kind` ("MUSIC", "PICTURES", ...), as the first line
// `xdg-user-dir KIND` prints (run directly, never through a shell). Empty when the program is
// missing, fails, prints nothing within two seconds, or names no absolute folder.
std::string AskXdgUserDir(const char* kind);

}  // namespace kestrel
