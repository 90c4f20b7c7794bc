#pragma once

#include <optional>
#include <ostream>

// The command-line options of the desktop integration, for scripts and for users who want the
// association without opening the Options dialog:
//   kestrel --register-file-types     make Kestrel the default for its media types
//   kestrel --unregister-file-types   take it out again, the previous programs restored
// Either does its work and ends the process before any player starts or is looked for.
namespace kestrel {

// Returns the exit code (0 done, 1 a file could not be written, said on `out`) when one of the
// options was given.
std::optional<int> AnswerFileTypeOptions(int argc, char** argv, std::ostream& out);

}  // namespace kestrel
