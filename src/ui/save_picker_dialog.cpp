// The system's Save picker as Qt shows it.
#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "ui/user_seams.h"

namespace kestrel {

std::string QtPickFileToSave(const SavePickerRequest& request) {
  const QString caption = QString::fromStdString(request.caption);
  QFileDialog dialog(OwnerWindow(), caption);
  dialog.setObjectName(QStringLiteral("save_file_dialog"));
  dialog.setAccessibleName(caption);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);  // the folder must exist; the file need not
  dialog.setDefaultSuffix(QString::fromStdString(request.default_suffix));
  QStringList filters;
  for (const std::string& filter : request.filters) filters << QString::fromStdString(filter);
  dialog.setNameFilters(filters);
  dialog.selectFile(QString::fromStdString(request.default_name));
  // QFileDialog asks before replacing an existing file unless told otherwise.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

}  // namespace kestrel
