#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "storage/settings.h"

// Global hotkeys: the four media keys and the user's own combinations (TheSettings().hotkeys),
// each bound to an action of the action table. The system side (X11 key grabs on the root
// window, the MPRIS player on the session bus) is behind HotkeyRegistrar, installed by the
// program; the dialog that assigns a combination is behind the HotkeyEditor seam. Everything
// here runs on the user-interface thread.
namespace kestrel {

// The media keys, registered apart from the user's entries under fixed ids.
struct MediaKey {
  int id;
  std::uint32_t virtual_key;
  int command;
};
std::span<const MediaKey> MediaKeys();

// What registering means on this system. Installed by the program when its main window exists.
class HotkeyRegistrar {
 public:
  virtual ~HotkeyRegistrar() = default;
  // The media keys and the desktop's media controls.
  virtual void RegisterMediaKeys() = 0;
  virtual void UnregisterMediaKeys() = 0;
  // One user combination; false when the system refuses it (another program holds it).
  virtual bool Register(int id, std::uint32_t modifiers, std::uint32_t virtual_key) = 0;
  virtual void Unregister(int id) = 0;
};
// nullptr removes the registrar; without one, registering only logs that nothing registers.
void InstallHotkeyRegistrar(HotkeyRegistrar* registrar);

// At window creation, when the switch goes on and after an addition: the media keys, then every
// entry when [Hotkeys] Enabled is on. A refused combination stays listed and is marked refused.
void RegisterHotkeys();
// At exit, when the switch goes off and before registering again: the media keys and every entry.
void UnregisterHotkeys();
// Whether the system refused the entry's combination when it was last registered.
bool IsHotkeyRefused(int id);

// The command a hotkey id stands for (a media key's or an entry's action), 0 for none.
int HotkeyCommand(int hotkey_id);
// A registered combination was pressed: posts its command, as a menu choice would.
void OnHotkey(int hotkey_id);

// The Options list line of an entry: "Ctrl+Shift+P - Play/Pause", the action's name translated,
// followed by a note when the system refused the combination.
std::string HotkeyLine(const HotkeyEntry& entry);

// The Global Hotkeys page's operations. Each is applied to the registrations and written to the
// settings file at once; false when the file could not be written (the user has been told).
bool SetHotkeysEnabled(bool on);
bool AddHotkey(HotkeyEntry entry);  // gets the next id
bool ReplaceHotkey(std::size_t index, const HotkeyEntry& values);  // keeps the entry's id
bool RemoveHotkey(std::size_t index);

// The "Assign Global Hotkey" dialog: edits `entry` (modifiers, key, action) and returns true on
// OK. Installed by the user interface; without it nothing can be assigned and the answer is false.
using HotkeyEditor = std::function<bool(HotkeyEntry& entry, bool is_edit)>;
void InstallHotkeyEditor(HotkeyEditor editor);
bool EditHotkey(HotkeyEntry& entry, bool is_edit);

}  // namespace kestrel
