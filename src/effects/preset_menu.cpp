/*
 * Builds the preset pop-up menu from the stored list, and the dialog that names a new preset. The
 * menu does no preset work itself: it only posts the chosen item's command id for the main window
 * to handle. The dialog hands the typed text to SaveTypedPreset once OK has closed it.
 */
#include "effects/preset_menu.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "base/post_to_ui.h"
#include "effects/preset_loading.h"
#include "i18n/translate.h"
#include "storage/preset_store.h"
#include "ui/line_entry_dialog.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

// Load ids run from here and delete ids from kDeleteFirst, one per listed preset, so both ranges
// need kMenuPresetCount free ids before the next constant.
constexpr int kLoadFirst = 7000;
constexpr int kDeleteFirst = 7100;
constexpr int kSave = 7200;
constexpr int kSaveDialogId = 7300;
constexpr int kNameFieldId = 7301;

QString Text(std::string_view key) { return QString::fromStdString(Translate(key)); }

void AddCommand(QMenu& menu, const QString& text, int id) {
  QAction* item = menu.addAction(text);
  // The object name carries the command id, for example "id_7003" for the fourth preset's load
  // item.
  item->setObjectName(QStringLiteral("id_%1").arg(id));
  item->setData(id);
}

}  // namespace

void BuildPresetMenu(QMenu& menu) {
  std::vector<std::string> names = ListPresets();
  // Only the first kMenuPresetCount names get items, which keeps load ids within 7000-7099 and
  // delete ids within 7100-7199, below kSave.
  if (names.size() > static_cast<std::size_t>(kMenuPresetCount)) names.resize(kMenuPresetCount);
  if (names.empty()) {
    menu.addAction(Text("(No presets saved)"))->setEnabled(false);
  } else {
    for (std::size_t i = 0; i < names.size(); ++i) {
      AddCommand(menu, QString::fromStdString(names[i]), kLoadFirst + static_cast<int>(i));
    }
    menu.addSeparator();
    QMenu* remove = menu.addMenu(Text("&Delete preset"));
    for (std::size_t i = 0; i < names.size(); ++i) {
      AddCommand(*remove, QString::fromStdString(names[i]), kDeleteFirst + static_cast<int>(i));
    }
  }
  menu.addSeparator();
  AddCommand(menu, Text("&Save current as new preset..."), kSave);
}

void ShowPresetMenu(QWidget* main_window) {
  QMenu menu(main_window);
  BuildPresetMenu(menu);
  QPoint where = QCursor::pos();
  // The pointer is used only when it lies inside the window frame; otherwise, for instance after a
  // keyboard press with the mouse elsewhere, the menu opens 20 by 40 pixels in from the window's
  // corner.
  if (main_window && !main_window->frameGeometry().contains(where)) {
    where = main_window->frameGeometry().topLeft() + QPoint(20, 40);
  }
  const QAction* chosen = menu.exec(where);
  // A dismissed menu returns null, and an item without data, such as the greyed placeholder, posts
  // nothing.
  if (chosen && chosen->data().isValid()) PostCommand(chosen->data().toInt());
}

void ShowSavePresetDialog(QWidget* owner) {
  QDialog dialog(owner);
  std::string typed;
  QLineEdit* field = nullptr;
  field = BuildLineEntryDialog(dialog, kSaveDialogId, "Save Effect Preset", "Preset &name:",
                               kNameFieldId, static_cast<int>(kLongestPresetName), 300, [&] {
                                 // The lambda captures field by reference, so it sees the pointer
                                 // assigned when BuildLineEntryDialog returns; it is only safe to
                                 // call after that, as when OK is pressed during exec.
                                 typed = field->text().toStdString();
                                 dialog.accept();
                               });
  RelabelDialog(dialog);
  field->setFocus();
  // Cancel or closing the dialog skips the save; typed is filled only by the OK callback.
  if (dialog.exec() != QDialog::Accepted) return;
  SaveTypedPreset(typed);
}

}  // namespace kestrel
