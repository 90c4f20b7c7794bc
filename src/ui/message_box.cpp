// The message box as Qt shows it.
#include <QMessageBox>
#include <QString>

#include "ui/user_seams.h"

namespace kestrel {
namespace {

// An enum value not listed here falls out of the switch and also gets the information icon.
QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: break;
  }
  return QMessageBox::Information;
}

}  // namespace

MessageResult ShowQtMessageBox(const MessageBoxRequest& request) {
  const bool yes_no = request.buttons == MessageButtons::YesNo;
  QMessageBox box(ToQtIcon(request.icon), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text),
                  yes_no ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, OwnerWindow());
  // exec() blocks until the box closes and returns the button that was pressed.
  const int answer = box.exec();
  // An OK-only box reports Ok however it was closed; in a Yes/No box anything other than Yes
  // counts as No.
  if (!yes_no) return MessageResult::Ok;
  return answer == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
}

}  // namespace kestrel
