#pragma once

#include <string>
#include <vector>

// Runs one of the desktop's helper programs (update-mime-database, update-desktop-database) with
// an argument vector, never through a shell, its output discarded, waiting at most a few seconds.
namespace kestrel {

enum class HelperOutcome { kDone, kMissing, kFailed };

HelperOutcome RunHelperProgram(const std::vector<std::string>& arguments);

}  // namespace kestrel
