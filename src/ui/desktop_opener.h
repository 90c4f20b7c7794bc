#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Opens a document with the program the desktop associates with it (the readme, the manuals).
namespace kestrel {

// The answer comes later, on the user-interface thread: `failed` gets the reason when the file
// is missing, the desktop has no opener, or the opener found no program for the file. An opener
// still running after a few seconds is showing the file itself, which counts as opened.
using OpenFailed = std::function<void(const std::string& reason)>;
void OpenWithDesktop(const std::filesystem::path& file, OpenFailed failed);

// Tests see the request instead of a program starting; a false answer fails the opening at
// once. nullptr restores the real opener.
using DesktopOpener = std::function<bool(const std::filesystem::path&)>;
void SetDesktopOpenerForTesting(DesktopOpener opener);

// How many openings still wait for the desktop's answer: tests wait for none to be left before
// they look for the failure that would have come.
int DesktopAnswersAwaited();

}  // namespace kestrel
