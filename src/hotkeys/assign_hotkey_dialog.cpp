/*
 * A dialog for choosing an action and capturing a global key combination for it, plus the editor
 * hook that runs the dialog. KeyCaptureEdit turns key presses into the modifier flags and
 * virtual-key code it keeps, and speaks each combination. The dialog checks that combination in
 * AcceptIfValid, and Result copies it into an entry. InstallAssignHotkeyDialog registers a lambda
 * that opens the dialog over the owner window and writes back to the entry only when the dialog is
 * accepted.
 */
#include "hotkeys/assign_hotkey_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/message_box.h"
#include "hotkeys/global_hotkeys.h"
#include "hotkeys/hotkey_actions.h"
#include "hotkeys/key_table.h"
#include "hotkeys/x11_keys.h"
#include "i18n/translate.h"
#include "speech/speech.h"
#include "ui/relabel.h"
#include "ui/user_seams.h"

namespace kestrel {
namespace {

// The text is converted using its stored size rather than stopping at a NUL.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::uint32_t ModifierFlags(Qt::KeyboardModifiers modifiers) {
  std::uint32_t flags = 0;
  if (modifiers & Qt::AltModifier) flags |= kModAlt;
  if (modifiers & Qt::ControlModifier) flags |= kModCtrl;
  if (modifiers & Qt::ShiftModifier) flags |= kModShift;
  // Qt's Meta modifier is stored as kModWin.
  if (modifiers & Qt::MetaModifier) flags |= kModWin;
  return flags;
}

bool IsModifierKey(int key) {
  // A modifier pressed alone is recognised so that it does not end the capture.
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr;
}

// The virtual-key code of the key pressed: from the key's place on the keyboard when the window
// system says it (so Shift+1 is 1, not !), else from the key the toolkit reports.
std::uint32_t VirtualKeyOf(const QKeyEvent& event) {
  // A scan code with no known unshifted keysym gives 0 and falls through to the checks below.
  if (const std::uint32_t keysym = UnshiftedKeysym(event.nativeScanCode())) {
    if (const auto key = KeyByKeysym(keysym)) return key->virtual_key;
  }
  if ((event.modifiers() & Qt::KeypadModifier) && event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9) {
    // Keypad digits are offset from 0x60 by the digit: keypad 5 gives 0x65.
    return 0x60 + static_cast<std::uint32_t>(event.key() - Qt::Key_0);
  }
  if (const auto key = KeyByToolkitKey(event.key())) return key->virtual_key;
  // 0 means no known key; the caller then keeps the previous combination.
  return 0;
}

// kModWin is left out, so Win alone does not satisfy the modifier check in AcceptIfValid.
constexpr std::uint32_t kThreeModifiers = kModAlt | kModCtrl | kModShift;

}  // namespace

KeyCaptureEdit::KeyCaptureEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);  // no caret editing; the text is the combination
  // The placeholder is shown while the text is empty, which SetCombination causes with a key of 0.
  setPlaceholderText(Text(Translate("Press the combination")));
}

void KeyCaptureEdit::SetCombination(std::uint32_t modifiers, std::uint32_t virtual_key) {
  modifiers_ = modifiers;
  virtual_key_ = virtual_key;
  // A virtual key of 0 clears the text so that the placeholder shows again.
  setText(virtual_key == 0 ? QString() : Text(HotkeyText(modifiers, virtual_key)));
}

bool KeyCaptureEdit::event(QEvent* event) {
  // Combinations that would otherwise be shortcuts (Alt+letter mnemonics, Ctrl+Tab) are keys here.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes the key arrive in keyPressEvent instead of firing a shortcut.
    // Tab and Backtab without Ctrl, Alt or Meta (Shift allowed) are left to move the focus.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool moves_focus = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!moves_focus) {
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void KeyCaptureEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const std::uint32_t modifiers = ModifierFlags(event->modifiers());
  // Shift is allowed here so that Shift+Tab still moves the focus back; Ctrl+Tab is captured as a
  // combination.
  const bool plain = (modifiers & ~kModShift) == 0;
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && plain) {
    QLineEdit::keyPressEvent(event);  // moves the focus on
    return;
  }
  if (modifiers == 0 && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    // Ignoring the event passes it on to the dialog.
    event->ignore();  // the dialog's Cancel and OK
    return;
  }
  if (modifiers == 0 && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
    // Backspace or Delete with no modifier clears the combination instead of capturing it.
    SetCombination(0, 0);
    Speak(Translate("Press the combination"), true);
    return;
  }
  if (IsModifierKey(key)) {
    event->accept();  // a combination is said once its key is pressed
    return;
  }
  const std::uint32_t virtual_key = VirtualKeyOf(*event);
  // A key with no virtual-key code is swallowed, and the combination does not change.
  if (virtual_key == 0) {
    event->accept();
    return;
  }
  // Any captured combination replaces the previous one, even one without modifiers; validity is
  // checked only when OK is pressed.
  SetCombination(modifiers, virtual_key);
  Speak(HotkeyText(modifiers, virtual_key), true);
}

AssignHotkeyDialog::AssignHotkeyDialog(QWidget* parent, const HotkeyEntry& entry, bool is_edit)
    : QDialog(parent) {
  setObjectName(QStringLiteral("assign_hotkey"));
  setWindowTitle(QStringLiteral("Assign Global Hotkey"));
  action_ = new QComboBox(this);
  action_->setObjectName(QStringLiteral("hotkey_action"));
  for (const HotkeyAction& action : HotkeyActions()) action_->addItem(Text(Translate(action.name)));
  // An action index out of range falls back to the first action.
  action_->setCurrentIndex(entry.action >= 0 && entry.action < HotkeyActionCount() ? entry.action : 0);
  capture_ = new KeyCaptureEdit(this);
  capture_->setObjectName(QStringLiteral("hotkey_capture"));
  // Every modifier of the entry is kept, Win included, so editing one never drops it.
  if (entry.key != 0) capture_->SetCombination(entry.modifiers, entry.key);

  auto* action_label = new QLabel(QStringLiteral("&Action:"), this);
  action_label->setBuddy(action_);
  auto* hotkey_label = new QLabel(QStringLiteral("&Hotkey:"), this);
  hotkey_label->setBuddy(capture_);
  auto* form = new QFormLayout;
  form->addRow(action_label, action_);
  form->addRow(hotkey_label, capture_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("id_1"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("id_2"));
  // OK goes through AcceptIfValid rather than accept, so an invalid combination keeps the dialog
  // open.
  connect(buttons, &QDialogButtonBox::accepted, this, &AssignHotkeyDialog::AcceptIfValid);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  RelabelDialog(*this);
  // The title is set again after RelabelDialog, replacing the English title set earlier.
  setWindowTitle(Text(Translate(is_edit ? "Edit Global Hotkey" : "Add Global Hotkey")));
  SetNoTranslate(*capture_);
}

// Fields other than action, modifiers and key keep the values of the entry passed in.
HotkeyEntry AssignHotkeyDialog::Result(HotkeyEntry entry) const {
  entry.action = action_->currentIndex();
  entry.modifiers = capture_->modifiers();
  entry.key = capture_->virtual_key();
  return entry;
}

void AssignHotkeyDialog::AcceptIfValid() {
  // These two texts are shown as written, in English.
  if (capture_->virtual_key() == 0) {
    ShowMessageBox({"Please enter a hotkey.", "Error", MessageIcon::Warning});
    return;
  }
  // A combination whose only modifier is Win fails here. For example, Win+F5 gets the second
  // message.
  if ((capture_->modifiers() & kThreeModifiers) == 0) {
    ShowMessageBox({"Global hotkeys require at least one modifier key (Ctrl, Alt, or Shift).", "Error",
                    MessageIcon::Warning});
    return;
  }
  accept();
}

void InstallAssignHotkeyDialog() {
  // The entry is changed only when the dialog is accepted. The lambda returns whether that
  // happened.
  InstallHotkeyEditor([](HotkeyEntry& entry, bool is_edit) {
    AssignHotkeyDialog dialog(OwnerWindow(), entry, is_edit);
    if (dialog.exec() != QDialog::Accepted) return false;
    entry = dialog.Result(entry);
    return true;
  });
}

}  // namespace kestrel
