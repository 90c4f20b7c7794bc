#include "app/command_line_items.h"

#include <filesystem>

#include "base/absolute_path.h"
#include "base/url_schemes.h"
#include "base/utf8.h"
#include "diag/logger.h"

namespace kestrel {
bool IsAcceptableItem(const std::string& item) {
  if (IsHttpUrl(item)) return true;
  std::error_code ec;
  return !item.empty() && std::filesystem::exists(item, ec);
}

std::vector<std::string> CommandLineItems(int argc, char** argv) {
  std::vector<std::string> items;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (!IsValidUtf8(argument)) {
      // Names are UTF-8 everywhere in the player; one that is not cannot be shown or spoken.
      LogText("START", "skipped a command-line argument that is not UTF-8");
      continue;
    }
    if (!IsAcceptableItem(argument)) continue;
    items.push_back(IsHttpUrl(argument) ? std::move(argument) : AbsolutePath(argument));
  }
  return items;
}

}  // namespace kestrel
