/*
 * Builds one lookup table of every key a hotkey may use and searches it by settings-file code, by
 * X keysym or by toolkit key. Letters, top-row digits, keypad digits and F1-F24 are generated from
 * their ranges, and the rest are copied from the named list after them. The table is built on
 * first use and kept for the program's life. Each search returns the first matching row, and
 * HotkeyText uses the virtual-key search to label a stored combination.
 */
#include "hotkeys/key_table.h"

#include <cstdio>
#include <vector>

namespace kestrel {
namespace {

// Qt::Key values of the keys named below (the toolkit's stable numbering).
constexpr int kQtKeyF1 = 0x01000030;
constexpr int kQtEscape = 0x01000000, kQtTab = 0x01000001, kQtBackspace = 0x01000003;
constexpr int kQtReturn = 0x01000004, kQtInsert = 0x01000006, kQtDelete = 0x01000007;
constexpr int kQtPause = 0x01000008, kQtPrint = 0x01000009, kQtHome = 0x01000010;
constexpr int kQtEnd = 0x01000011, kQtLeft = 0x01000012, kQtUp = 0x01000013;
constexpr int kQtRight = 0x01000014, kQtDown = 0x01000015, kQtPageUp = 0x01000016;
constexpr int kQtPageDown = 0x01000017;
constexpr int kQtVolumeDown = 0x01000070, kQtVolumeMute = 0x01000071, kQtVolumeUp = 0x01000072;
constexpr int kQtMediaPlay = 0x01000080, kQtMediaStop = 0x01000081;
constexpr int kQtMediaPrevious = 0x01000082, kQtMediaNext = 0x01000083;

// Has the same fields as HotkeyKey, but with a literal name, so the named list can be constexpr.
struct NamedKey {
  std::uint32_t virtual_key;
  std::uint32_t keysym;
  int toolkit_key;
  const char* name;
};

// Keys that are not letters, digits or function keys (those follow from their ranges below).
constexpr NamedKey kNamedKeys[] = {
    {0x08, 0xFF08, kQtBackspace, "Backspace"},
    {0x09, 0xFF09, kQtTab, "Tab"},
    {0x0D, 0xFF0D, kQtReturn, "Enter"},
    {0x13, 0xFF13, kQtPause, "Pause"},
    {0x1B, 0xFF1B, kQtEscape, "Esc"},
    {0x20, 0x0020, 0x20, "Space"},
    {0x21, 0xFF55, kQtPageUp, "Page Up"},
    {0x22, 0xFF56, kQtPageDown, "Page Down"},
    {0x23, 0xFF57, kQtEnd, "End"},
    {0x24, 0xFF50, kQtHome, "Home"},
    {0x25, 0xFF51, kQtLeft, "Left"},
    {0x26, 0xFF52, kQtUp, "Up"},
    {0x27, 0xFF53, kQtRight, "Right"},
    {0x28, 0xFF54, kQtDown, "Down"},
    {0x2C, 0xFF61, kQtPrint, "Print Screen"},
    {0x2D, 0xFF63, kQtInsert, "Insert"},
    {0x2E, 0xFFFF, kQtDelete, "Delete"},
    {0x6A, 0xFFAA, 0, "Num *"},
    {0x6B, 0xFFAB, 0, "Num +"},
    {0x6D, 0xFFAD, 0, "Num -"},
    {0x6E, 0xFFAE, 0, "Num Del"},
    {0x6F, 0xFFAF, 0, "Num /"},
    {0xAD, 0x1008FF12, kQtVolumeMute, "Mute"},
    {0xAE, 0x1008FF11, kQtVolumeDown, "Volume Down"},
    {0xAF, 0x1008FF13, kQtVolumeUp, "Volume Up"},
    {0xB0, 0x1008FF17, kQtMediaNext, "Next Track"},
    {0xB1, 0x1008FF16, kQtMediaPrevious, "Previous Track"},
    {0xB2, 0x1008FF15, kQtMediaStop, "Stop"},
    {0xB3, 0x1008FF14, kQtMediaPlay, "Play/Pause"},
    {0xBA, 0x003B, 0x3B, ";"},
    {0xBB, 0x003D, 0x3D, "="},
    {0xBC, 0x002C, 0x2C, ","},
    {0xBD, 0x002D, 0x2D, "-"},
    {0xBE, 0x002E, 0x2E, "."},
    {0xBF, 0x002F, 0x2F, "/"},
    {0xC0, 0x0060, 0x60, "`"},
    {0xDB, 0x005B, 0x5B, "["},
    {0xDC, 0x005C, 0x5C, "\\"},
    {0xDD, 0x005D, 0x5D, "]"},
    {0xDE, 0x0027, 0x27, "'"},
};

const std::vector<HotkeyKey>& AllKeys() {
  // Built by an immediately invoked lambda, so the vector is filled once on the first call and the
  // language runs that initialisation only once.
  static const std::vector<HotkeyKey> keys = [] {
    std::vector<HotkeyKey> all;
    for (std::uint32_t i = 0; i < 26; ++i) {  // A-Z: grabbed by the lower-case keysym
      // Example: i = 15 gives virtual key 0x50, keysym 0x70 and the name "P"; the toolkit key
      // equals the virtual key because both use the upper-case code.
      all.push_back({0x41 + i, 0x61 + i, static_cast<int>(0x41 + i), std::string(1, char('A' + i))});
    }
    for (std::uint32_t i = 0; i < 10; ++i) {  // the top row's digits, then the keypad's
      all.push_back({0x30 + i, 0x30 + i, static_cast<int>(0x30 + i), std::string(1, char('0' + i))});
      // Example: i = 4 gives virtual key 0x64, keysym 0xFFB4 and "Num 4"; its toolkit key of 0
      // means KeyByToolkitKey never returns it, because that search turns 0 away.
      all.push_back({0x60 + i, 0xFFB0 + i, 0, "Num " + std::string(1, char('0' + i))});
    }
    for (std::uint32_t i = 0; i < 24; ++i) {  // F1-F24
      // Example: i = 4 gives virtual key 0x74, toolkit key kQtKeyF1 + 4 and the name "F5".
      all.push_back({0x70 + i, 0xFFBE + i, kQtKeyF1 + static_cast<int>(i), "F" + std::to_string(i + 1)});
    }
    for (const NamedKey& key : kNamedKeys) {
      all.push_back({key.virtual_key, key.keysym, key.toolkit_key, key.name});
    }
    return all;
  }();
  return keys;
}

template <typename Matches>
std::optional<HotkeyKey> Find(Matches matches) {
  // Scans in build order, so where two rows would match, the generated ranges come before the
  // named list.
  for (const HotkeyKey& key : AllKeys()) {
    if (matches(key)) return key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<HotkeyKey> KeyByVirtualKey(std::uint32_t virtual_key) {
  return Find([&](const HotkeyKey& key) { return key.virtual_key == virtual_key; });
}

std::optional<HotkeyKey> KeyByKeysym(std::uint32_t keysym) {
  // Folds upper-case letter keysyms to lower case, because letters are stored by their lower-case
  // keysym; 'P' is looked up as 'p'.
  if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
  if (keysym == 0) return std::nullopt;
  return Find([&](const HotkeyKey& key) { return key.keysym == keysym; });
}

std::optional<HotkeyKey> KeyByToolkitKey(int toolkit_key) {
  // 0 would match every keypad row, whose toolkit key is 0, so it finds nothing instead.
  if (toolkit_key == 0) return std::nullopt;
  return Find([&](const HotkeyKey& key) { return key.toolkit_key == toolkit_key; });
}

std::string HotkeyText(std::uint32_t modifiers, std::uint32_t virtual_key) {
  std::string text;
  if (modifiers & kModCtrl) text += "Ctrl+";
  if (modifiers & kModAlt) text += "Alt+";
  if (modifiers & kModShift) text += "Shift+";
  if (modifiers & kModWin) text += "Win+";
  // Example: modifiers 6 (Ctrl and Shift) with virtual key 0x50 give "Ctrl+Shift+P"; the modifiers
  // always come in the order Ctrl, Alt, Shift, Win, whichever bits are set.
  if (const auto key = KeyByVirtualKey(virtual_key)) return text + key->name;
  char code[16];
  // A code missing from the table still gets a label: 0xE9 gives "0xE9", and 0x7 gives "0x07"
  // because of the two-digit minimum width; 16 bytes hold even eight hex digits.
  std::snprintf(code, sizeof code, "0x%02X", virtual_key);
  return text + code;
}

}  // namespace kestrel
