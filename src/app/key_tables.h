#pragma once

#include <span>
#include <string>

// The key bindings of the main window as data: the accelerator table (with the keyboard-help
// name of each key), and the position keys. (The actions global hotkeys run are hotkeys/hotkey_actions.h.)
namespace kestrel {

enum KeyModifier : unsigned { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4 };

// An accelerator is matched either by the key the layout produces (letters, named keys, comma)
// or, for the top row of digits, minus and equals, by the physical key, so that a French AZERTY
// keyboard (where those keys type &, é, ", ...) gives the same commands as a US one.
struct AcceleratorRow {
  int qt_key;           // Qt::Key when matched by key; 0 when matched by position
  int scan_code;        // set-1 scan code when matched by position; 0 otherwise
  unsigned modifiers;   // exactly these of Ctrl, Shift, Alt must be held
  int command;
  const char* label;    // the key's name where it is matched by position ("1", "-")
  const char* help_name;  // spoken in keyboard-help mode; nullptr for F12, which is never described
};

// Plain keys (no Ctrl, Alt or Shift) matched by their physical position.
struct PositionKeyRow {
  int scan_code;
  const char* label;  // the key's label on a US layout, as the menus show it ("X", "Comma")
  int command;
  const char* help_name;
};

std::span<const AcceleratorRow> Accelerators();
std::span<const PositionKeyRow> PositionKeys();

// The key that sends `command`, as a menu shows it after its label: the first accelerator's
// modifiers and key ("Ctrl+Shift+O", "Ctrl+,", "Space"), else the position key's US label ("X");
// empty when no key sends it.
std::string ShortcutText(int command);

}  // namespace kestrel
