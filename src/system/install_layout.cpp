#include "system/install_layout.h"

#include <string>
#include <system_error>

#include "base/app_paths.h"

namespace kestrel {
namespace fs = std::filesystem;

std::string_view DesktopFileName() {
  static const std::string name = std::string(kDesktopAppId) + ".desktop";
  return name;
}

fs::path DocsFolderFor(const fs::path& executable_dir) {
  std::error_code ec;
  const fs::path beside = executable_dir / "docs";
  if (fs::is_directory(beside, ec)) return beside;
  if (fs::path installed = InstalledDocsFolder(executable_dir); !installed.empty()) return installed;
  return beside;  // the message that the docs are missing names the portable place
}

fs::path DocsFolder() { return DocsFolderFor(ExecutableDir()); }

}  // namespace kestrel
