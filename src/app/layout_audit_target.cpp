#include "app/layout_audit_target.h"

#include "base/app_paths.h"
#include "options/options_dialog.h"
#include "ui/layout_audit.h"

namespace kestrel {

std::unique_ptr<QWidget> DialogForLayoutAudit() {
  // Built as command 103 builds it, in the current language, with every page filled; never shown.
  return CreateOptionsDialog(nullptr);
}

void CommandAuditLayout(int, std::int64_t) {
  RunLayoutAudit(DialogForLayoutAudit(), KestrelFolder(UserFolder::State) / "layout_audit.txt");
}

}  // namespace kestrel
