#include "system/file_type_options.h"

#include <string_view>

#include "system/file_types.h"

namespace kestrel {

std::optional<int> AnswerFileTypeOptions(int argc, char** argv, std::ostream& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool on = option == "--register-file-types";
    if (!on && option != "--unregister-file-types") continue;
    const FileTypeOutcome outcome = on ? RegisterAllFileTypes() : UnregisterAllFileTypes();
    if (!outcome.done) {
      out << "kestrel: " << outcome.problem << "\n";
      return 1;
    }
    out << (on ? "Kestrel now opens its media files.\n"
               : "Kestrel no longer opens media files; the programs chosen before it do again.\n");
    return 0;
  }
  return std::nullopt;
}

}  // namespace kestrel
