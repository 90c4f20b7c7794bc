#pragma once

#include <filesystem>
#include <string>

// Where the program and the user's folders are. The platform-specific answers live in
// app_paths_linux.cpp.
namespace kestrel {

// Full path of the running executable; empty when the system cannot tell.
std::filesystem::path ExecutablePath();
// Folder of the running executable (where "docs" and "installed.txt" lie).
std::filesystem::path ExecutableDir();

// The manuals' folder of a copy installed under a prefix (the program in <prefix>/bin, the
// manuals in <prefix>/share/doc/kestrel); empty when `executable_dir` is not laid out so. Such a
// copy counts as installed even where its folder may be written (a prefix in the home folder).
std::filesystem::path InstalledDocsFolder(const std::filesystem::path& executable_dir);

enum class UserFolder { Config, Data, State, Cache };

// The user's base folder of that kind (XDG variables, or their documented defaults under $HOME).
std::filesystem::path UserBaseFolder(UserFolder kind);

// The folder for this user's sockets: $XDG_RUNTIME_DIR, which the session made private, or else
// <temporary folder>/kestrel-<user id>, created with mode 0700 when missing. Any local user can
// make that name first, so an existing one is used only when it is a folder (not a link) owned
// by this user and closed to everyone else; otherwise the result is empty and `refusal` says why.
std::filesystem::path PrivateRuntimeFolder(std::string* refusal = nullptr);

// <base>/Kestrel for the kind, created when missing (a failure to create is left to the caller's
// first write to report).
std::filesystem::path KestrelFolder(UserFolder kind);

// A per-user key: the numeric user id, used in names shared between this user's processes.
std::string UserKey();

}  // namespace kestrel
