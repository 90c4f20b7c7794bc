#pragma once

#include <string>
#include <vector>

namespace kestrel {

// An item the player accepts from a command line or another start: an existing file or folder,
// or an http(s) address.
bool IsAcceptableItem(const std::string& item);

// The acceptable arguments after the program name, in order, the others skipped. A relative path
// is made absolute against this process's folder: the running player it may be handed to, and
// the session and Recent Files, must find the same file from wherever they look.
std::vector<std::string> CommandLineItems(int argc, char** argv);

}  // namespace kestrel
