#include "app/layout_audit_target.h"

#include "base/app_paths.h"
#include "ui/layout_audit.h"

namespace kestrel {

std::unique_ptr<QWidget> DialogForLayoutAudit() {
  // The Options dialog is not built yet: when it is, it is made here (with its usual set-up,
  // which translates its texts) and handed to the audit.
  return nullptr;
}

void CommandAuditLayout(int, std::int64_t) {
  RunLayoutAudit(DialogForLayoutAudit(), KestrelFolder(UserFolder::State) / "layout_audit.txt");
}

}  // namespace kestrel
