#pragma once

#include <QDialog>
#include <QLineEdit>

#include "storage/settings.h"

class QComboBox;

// The "Assign Global Hotkey" dialog: an action chosen from the action table and a combination
// pressed into a key-capture field that shows and says each combination as it is pressed.
namespace kestrel {

// A field that takes the combination pressed in it instead of text. Tab and Shift+Tab still move
// on, Escape and Enter still reach the dialog; Backspace and Delete alone clear it. It shows the
// combination as the Options list will ("Ctrl+Shift+P") and speaks it.
class KeyCaptureEdit : public QLineEdit {
 public:
  explicit KeyCaptureEdit(QWidget* parent);

  void SetCombination(std::uint32_t modifiers, std::uint32_t virtual_key);
  std::uint32_t modifiers() const { return modifiers_; }
  std::uint32_t virtual_key() const { return virtual_key_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::uint32_t modifiers_ = 0;
  std::uint32_t virtual_key_ = 0;
};

class AssignHotkeyDialog : public QDialog {
 public:
  AssignHotkeyDialog(QWidget* parent, const HotkeyEntry& entry, bool is_edit);
  // The entry as the dialog holds it (the id is not touched).
  HotkeyEntry Result(HotkeyEntry entry) const;

 private:
  void AcceptIfValid();

  QComboBox* action_ = nullptr;
  KeyCaptureEdit* capture_ = nullptr;
};

// Installs the dialog behind the hotkeys' HotkeyEditor seam (over the window the user is in).
void InstallAssignHotkeyDialog();

}  // namespace kestrel
