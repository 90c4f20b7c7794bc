#pragma once

#include <span>

// The actions a global hotkey can run. A saved hotkey names its action by index, so the rows
// keep their positions for ever; each row is a command id of the main window (the same numbers
// the menu, the keys and the tray send) and the name the Options list and the Assign Global
// Hotkey dialog show.
namespace kestrel {

struct HotkeyAction {
  int command;
  const char* name;  // shown through Translate
};

std::span<const HotkeyAction> HotkeyActions();
int HotkeyActionCount();
// Command id of an action, or 0 for an index outside the table.
int HotkeyActionCommand(int index);
// Name of an action (English, the translation key); empty for an index outside the table.
const char* HotkeyActionName(int index);

}  // namespace kestrel
