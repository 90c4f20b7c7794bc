#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

// The dialog the layout audit (command 120) measures: the Options dialog, built in the current
// language and never shown. Null while there is no such dialog; the audit then says so.
namespace kestrel {

std::unique_ptr<QWidget> DialogForLayoutAudit();

// Command 120: audits that dialog; the report goes to layout_audit.txt in the state folder.
void CommandAuditLayout(int, std::int64_t);

}  // namespace kestrel
