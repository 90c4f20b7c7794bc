#pragma once

#include <filesystem>
#include <string_view>

// Where an installed Kestrel keeps its files, and the names it is known by on the desktop.
//
// A portable copy keeps everything in its own folder ("docs" beside the program). An installed
// copy follows the file system hierarchy under its prefix: the program in <prefix>/bin, the
// manuals in <prefix>/share/doc/kestrel, the desktop files under <prefix>/share. The program
// finds its prefix from where it runs, so a copy installed under /usr/local or a scratch root
// finds its files as well as one under /usr.
namespace kestrel {

// The desktop file id, also the AppStream component id and the icon name (reverse domain name,
// as both standards ask).
inline constexpr std::string_view kDesktopAppId = "io.github.kestrelplayer.Kestrel";
// The file name of the desktop entry: kDesktopAppId + ".desktop".
std::string_view DesktopFileName();

// The folder holding readme.txt and the manuals: "docs" beside the program when it is there (a
// portable copy, the build folder), otherwise <prefix>/share/doc/kestrel for a program in
// <prefix>/bin. `executable_dir` is the running program's folder.
std::filesystem::path DocsFolderFor(const std::filesystem::path& executable_dir);
// The same for the running program.
std::filesystem::path DocsFolder();

}  // namespace kestrel
