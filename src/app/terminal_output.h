#pragma once

#include <optional>
#include <ostream>

// What the program writes to the terminal it was started from. Everything else it has to say
// goes to the user by speech and windows, and to the log.
namespace kestrel {

// --help (-h) prints the usage, --version the version; either ends the process before any
// player starts. Returns the exit code when one of them was given.
std::optional<int> AnswerInformationOptions(int argc, char** argv, std::ostream& out);

// On the first start (no settings file yet), says where the settings and the log are, so a new
// user knows where to look. Call before the settings are loaded, once the logger runs.
void NoteWhereFilesAreOnFirstStart(std::ostream& out);

}  // namespace kestrel
