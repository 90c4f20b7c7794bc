/*
 * Builds a button row parented to the dialog. OK, the default button, calls the confirm callback
 * in the dialog's context, and Cancel rejects the dialog; only the callback decides whether OK
 * closes anything.
 */
#include "ui/ok_cancel_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <utility>

namespace kestrel {

QDialogButtonBox* OkCancelButtons(QDialog& dialog, std::function<void()> confirm) {
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("id_1"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("id_2"));
  QObject::connect(ok, &QPushButton::clicked, &dialog, std::move(confirm));
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace kestrel
