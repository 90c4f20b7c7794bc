/*
 * Joins a relative path to the current folder one part at a time, skipping empty and "." parts.
 */
#include "base/absolute_path.h"

#include <filesystem>
#include <system_error>

namespace kestrel {

std::string AbsolutePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  if (error || folder.empty()) return std::string(path);

  std::string whole = folder.string();
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty() && part != ".") {
      // In /home/u, "a//./b/" becomes /home/u/a/b. Testing the last character avoids "//" when the
      // current folder is "/".
      if (whole.back() != '/') whole.push_back('/');
      whole.append(part);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return whole;
}

}  // namespace kestrel
