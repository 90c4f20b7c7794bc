#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The desktop entry (.desktop file) that puts Kestrel in the desktop's menu and "Open With"
// lists. Its Exec line starts the program with the chosen files; the program's path is quoted
// and escaped the way the desktop entry standard asks, so a path with blanks, quotes, "$", "%"
// or backslashes reaches the program unchanged and never means anything to a shell.
namespace kestrel {

// The program's path as one argument of an Exec line, escaped for the file: quoted when it
// holds a reserved character, '"', '`', '$' and '\' escaped inside the quotes, '%' doubled, and
// every backslash then doubled again (Exec is a string value). nullopt for a path an Exec line
// cannot carry (control characters, or not absolute).
std::optional<std::string> ExecProgramArgument(const std::filesystem::path& program);

// The whole desktop entry: `exec_program` is the first word of the Exec line exactly as it is
// to be written (an escaped absolute path, or the bare "kestrel" of an installed copy), and
// `mime_types` the types it opens.
std::string DesktopEntryText(std::string_view exec_program, const std::vector<std::string>& mime_types);

// The program an entry's Exec line starts, read back the way a desktop reads it (both levels of
// escaping undone); empty when there is no Exec line.
std::string ExecProgramOfEntry(std::string_view entry_text);

}  // namespace kestrel
