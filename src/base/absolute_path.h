#pragma once

#include <string>
#include <string_view>

// Local paths as the player keeps them: whole, so that they name the same file whichever folder
// the player, a later start or the next session runs in.
namespace kestrel {

// `path` made absolute against this process's current folder; an absolute or empty path comes
// back as it is. "." parts and doubled or final "/" are dropped; ".." parts are kept, since a symbolic
// link may stand before one and only the system knows where it leads. When the current folder
// cannot be found (it was removed), the path comes back unchanged.
std::string AbsolutePath(std::string_view path);

}  // namespace kestrel
