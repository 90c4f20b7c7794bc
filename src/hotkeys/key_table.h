#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The keys a hotkey can use, one row each: the Windows virtual-key code the settings file keeps
// (so a file written on Windows means the same keys here), the X keysym the key grab asks for,
// the toolkit's key code the key-capture control receives, and the key's name as the Options
// list shows it.
namespace kestrel {

struct HotkeyKey {
  std::uint32_t virtual_key = 0;
  std::uint32_t keysym = 0;  // X11 keysym (unshifted); 0: no such key on X
  int toolkit_key = 0;       // the Qt::Key value; 0: recognised by keysym only (keypad keys)
  std::string name;          // "P", "F5", "Space", "Num 4"
};

std::optional<HotkeyKey> KeyByVirtualKey(std::uint32_t virtual_key);
// Letters are found by either case.
std::optional<HotkeyKey> KeyByKeysym(std::uint32_t keysym);
std::optional<HotkeyKey> KeyByToolkitKey(int toolkit_key);

// Modifier flags of the settings file.
inline constexpr std::uint32_t kModAlt = 1;
inline constexpr std::uint32_t kModCtrl = 2;
inline constexpr std::uint32_t kModShift = 4;
inline constexpr std::uint32_t kModWin = 8;

// The label of a combination in the Options list: "Ctrl+", "Alt+", "Shift+", "Win+" for the
// modifiers set, in that order, then the key's name, or "0x%02X" of a code this table lacks.
std::string HotkeyText(std::uint32_t modifiers, std::uint32_t virtual_key);

}  // namespace kestrel
