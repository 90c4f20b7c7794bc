/*
 * Turns Qt key events into KeyStroke values and looks them up in the accelerator and position key
 * tables, matching physical keys by scan code where a row asks for it. DescribeKey builds the
 * spoken keyboard-help text for a stroke from the same matching rules.
 */
#include "app/key_input.h"

#include <QKeyEvent>
#include <QKeySequence>

#include "app/scan_codes.h"
#include "i18n/translate.h"

namespace kestrel {
namespace {

// A modifier or lock key pressed alone gets an empty description, which keeps keyboard help silent
// while a combination is being held.
bool IsModifierOrLockKey(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_AltGr:
    case Qt::Key_Meta: case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

// Where the windowing system gives no physical key (synthetic events), a digit still finds its
// key on the top row.
int ScanCodeOf(const KeyStroke& stroke) {
  if (stroke.scan_code != 0) return stroke.scan_code;
  if (stroke.qt_key >= Qt::Key_0 && stroke.qt_key <= Qt::Key_9) return scan::Digit(stroke.qt_key - Qt::Key_0);
  return 0;
}

// Modifiers must be equal, not merely included: Ctrl+Shift+O does not match the Ctrl+O row. A row
// with a scan code matches by physical key, so Shift+1 still matches even though Shift changes the
// key Qt reports.
bool Matches(const AcceleratorRow& row, const KeyStroke& stroke) {
  if (row.modifiers != stroke.modifiers) return false;
  if (row.scan_code != 0) return row.scan_code == ScanCodeOf(stroke);
  return row.qt_key == stroke.qt_key;
}

// Zero and Key_unknown give an empty name, which the callers treat as a cue to fall back to
// another name.
std::string NameOfKey(int qt_key) {
  if (qt_key == 0 || qt_key == Qt::Key_unknown) return {};
  return QKeySequence(qt_key).toString(QKeySequence::NativeText).toStdString();
}

std::string ModifierPrefix(unsigned modifiers) {
  std::string prefix;
  if (modifiers & kCtrl) prefix += Translate("KEY_MOD_CTRL") + "+";
  if (modifiers & kShift) prefix += Translate("KEY_MOD_SHIFT") + "+";
  if (modifiers & kAlt) prefix += Translate("KEY_MOD_ALT") + "+";
  return prefix;
}

// The name the layout gives the physical key: what it types, as on the key's label.
std::string NameOfPhysicalKey(const KeyStroke& stroke) {
  // The typed text, trimmed and upper-cased, names the key when its first character is printable,
  // so a typed "a" gives "A". Control characters fall back to Qt's key name.
  QString label = QString::fromStdString(stroke.text).trimmed().toUpper();
  if (!label.isEmpty() && label.at(0).isPrint()) return label.toStdString();
  return NameOfKey(stroke.qt_key);
}

}  // namespace

// Only Ctrl, Shift and Alt are recorded; other modifiers such as Meta are dropped, so a Meta
// combination is looked up as the bare key.
KeyStroke KeyStrokeFromEvent(const QKeyEvent& event) {
  KeyStroke stroke;
  stroke.qt_key = event.key();
  stroke.scan_code = Set1ScanCode(event.nativeScanCode());
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (mods & Qt::ControlModifier) stroke.modifiers |= kCtrl;
  if (mods & Qt::ShiftModifier) stroke.modifiers |= kShift;
  if (mods & Qt::AltModifier) stroke.modifiers |= kAlt;
  stroke.text = event.text().toStdString();
  return stroke;
}

// The first matching row in table order wins.
const AcceleratorRow* FindAccelerator(const KeyStroke& stroke) {
  for (const AcceleratorRow& row : Accelerators()) {
    if (Matches(row, stroke)) return &row;
  }
  return nullptr;
}

const PositionKeyRow* FindPositionKey(const KeyStroke& stroke) {
  // Position keys work only with no modifier and only with a real scan code; unlike accelerators,
  // the digit fallback does not apply here.
  if (stroke.modifiers != kNoModifier || stroke.scan_code == 0) return nullptr;
  for (const PositionKeyRow& row : PositionKeys()) {
    if (row.scan_code == stroke.scan_code) return &row;
  }
  return nullptr;
}

// Position keys are tried first, then the accelerators that have a help name, so a row without
// one, such as F12's, falls through to the "no action assigned" text. The position key name gets
// no modifier prefix because a match requires no modifier.
std::string DescribeKey(const KeyStroke& stroke) {
  if (IsModifierOrLockKey(stroke.qt_key)) return {};
  const std::string prefix = ModifierPrefix(stroke.modifiers);

  if (const PositionKeyRow* position = FindPositionKey(stroke)) {
    return NameOfPhysicalKey(stroke) + " : " + Translate(position->help_name);
  }
  for (const AcceleratorRow& row : Accelerators()) {
    if (row.help_name && Matches(row, stroke)) {
      const std::string name = row.label ? std::string(row.label) : NameOfKey(row.qt_key);
      return prefix + name + " : " + Translate(row.help_name);
    }
  }
  std::string name = NameOfKey(stroke.qt_key);
  if (name.empty()) name = NameOfPhysicalKey(stroke);
  if (name.empty()) name = "?";
  return prefix + name + " : " + Translate("no action assigned");
}

}  // namespace kestrel
