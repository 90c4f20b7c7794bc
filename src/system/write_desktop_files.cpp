// Build step: writes the desktop entry and the MIME package an installed Kestrel ships, from the
// same table of extensions and the same code the program uses when it registers itself, so the
// two never disagree. The MIME types come from this machine's shared-mime-info database.
//
// Usage: kestrel_write_desktop_files OUTPUT_FOLDER
#include <filesystem>
#include <iostream>
#include <string>

#include "storage/file_io.h"
#include "system/desktop_entry.h"
#include "system/install_layout.h"
#include "system/mime_types.h"

int main(int argc, char** argv) {
  using namespace kestrel;
  if (argc != 2) {
    std::cerr << "usage: kestrel_write_desktop_files OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const MimeDatabase database = MimeDatabase::Load({"/usr/share"});
  const std::vector<std::string> types = AssociatedMimeTypes(database);
  if (types.size() <= ExtraMimeGlobs().size()) {
    std::cerr << "kestrel_write_desktop_files: no shared-mime-info database in /usr/share/mime\n";
    return 1;
  }
  // An installed program is on the search path: the menu entry starts it by name.
  const std::string id(kDesktopAppId);
  if (!WriteFileAtomically(folder / (id + ".desktop"), DesktopEntryText("kestrel", types)) ||
      !WriteFileAtomically(folder / (id + ".xml"), MimePackageXml())) {
    std::cerr << "kestrel_write_desktop_files: could not write into " << folder << "\n";
    return 1;
  }
  return 0;
}
