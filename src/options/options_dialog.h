#pragma once

#include <QDialog>

#include <map>
#include <memory>

#include "options/options_form.h"

class QComboBox;
class QListWidget;
class QTabWidget;

// The Options dialog (Ctrl+Comma): thirteen pages on a tab control, every control named by its
// id ("id_502"), filled from the settings when it is made. OK stores every page and saves the
// settings; Cancel keeps only what acted at once (the hotkeys page, the impulse response, the
// cache and order buttons).
namespace kestrel {

class OptionsDialog : public QDialog {
 public:
  explicit OptionsDialog(QWidget* parent);

  // What the controls hold now.
  OptionsForm CurrentForm() const;
  // Shows page 0-12 (as choosing its tab does).
  void ShowPage(int page);

 private:
  void Build();
  void Fill(const OptionsForm& form);
  void FillHotkeyList(int select_row);
  void Connect();
  void AcceptOptions();
  QWidget* Control(int id) const;

  QTabWidget* tabs_ = nullptr;
  std::map<int, QWidget*> controls_;  // every control by id
  std::vector<OutputDeviceChoice> devices_;
};

// Makes the dialog with every page built and filled, without showing it (the layout audit
// measures it this way; the dialog itself runs it modally).
std::unique_ptr<OptionsDialog> CreateOptionsDialog(QWidget* parent);
// Command 103: runs the dialog modally over `parent`.
void ShowOptionsDialog(QWidget* parent);

}  // namespace kestrel
