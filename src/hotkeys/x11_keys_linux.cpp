/*
 * Reads the X keyboard mapping and modifier mapping once, through the connection Qt already holds,
 * and answers keycode-to-keysym, keysym-to-keycode and NumLock-mask questions from that cached
 * table. TheKeyboardMap builds the table on the first query and keeps it for the life of the
 * process, so a layout change made later is not seen. With no X connection, nothing is cached and
 * every query returns 0 or nullopt. A later call then tries again.
 */
#include "hotkeys/x11_keys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace kestrel {
namespace {

constexpr std::uint32_t kNumLockKeysym = 0xFF7F;

// The keyboard mapping, read once: keysyms_per_keycode entries for each keycode from min_keycode.
struct KeyboardMap {
  xcb_keycode_t min_keycode = 0;
  // Stays 0 when the mapping reply failed, and every lookup tests it before indexing.
  int per_keycode = 0;
  std::vector<xcb_keysym_t> keysyms;
  // A single bit among the eight core modifiers, or 0 when none was found.
  std::uint16_t numlock_mask = 0;
};

KeyboardMap ReadKeyboardMap(xcb_connection_t* connection) {
  KeyboardMap map;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  map.min_keycode = setup->min_keycode;
  // Covers the whole keycode range the server announces. Example: min 8 and max 255 give 248
  // keycodes.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
      xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count),
                                     nullptr),
      &std::free);
  // On failure the map keeps per_keycode 0 and numlock_mask 0, so every answer from it is empty.
  if (!reply) return map;
  map.per_keycode = reply->keysyms_per_keycode;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
  map.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));

  std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> modifiers(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr), &std::free);
  if (modifiers) {
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int per_modifier = modifiers->keycodes_per_modifier;
    // The reply lists keycodes_per_modifier slots for each of the eight modifiers in bit order.
    // Empty slots hold keycode 0, which the min_keycode test skips. Example: NumLock found at
    // modifier index 4 gives mask 0x10.
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int i = 0; i < per_modifier; ++i) {
        const xcb_keycode_t keycode = keycodes[modifier * per_modifier + i];
        if (keycode < map.min_keycode || map.per_keycode == 0) continue;
        const std::size_t at = static_cast<std::size_t>(keycode - map.min_keycode) * map.per_keycode;
        // Only the key's first-level keysym is compared. If several modifiers carry NumLock, the
        // last one found wins.
        if (at < map.keysyms.size() && map.keysyms[at] == kNumLockKeysym) map.numlock_mask = 1 << modifier;
      }
    }
  }
  return map;
}

const KeyboardMap* TheKeyboardMap() {
  // Filled on the first successful lookup and never rebuilt afterwards.
  static std::unique_ptr<KeyboardMap> map;
  if (!map) {
    xcb_connection_t* connection = ToolkitXConnection();
    // Nothing is stored, so a later call tries again once a connection exists.
    if (!connection) return nullptr;
    map = std::make_unique<KeyboardMap>(ReadKeyboardMap(connection));
  }
  return map.get();
}

}  // namespace

xcb_connection_t* ToolkitXConnection() {
  // qGuiApp is null without a GUI application, and the X11 native interface is null on any other
  // platform.
  auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return application ? application->connection() : nullptr;
}

std::uint32_t ToolkitXRootWindow() {
  xcb_connection_t* connection = ToolkitXConnection();
  if (!connection) return 0;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Only the first screen's root is used, and it is 0 when the setup lists no screen.
  return screens.rem > 0 ? screens.data->root : 0;
}

std::uint32_t UnshiftedKeysym(std::uint32_t keycode) {
  const KeyboardMap* map = TheKeyboardMap();
  if (!map || map->per_keycode == 0 || keycode < map->min_keycode) return 0;
  // Example: with min_keycode 8 and 7 keysyms per keycode, keycode 38 reads entry 30 * 7 = 210.
  const std::size_t at = static_cast<std::size_t>(keycode - map->min_keycode) * map->per_keycode;
  return at < map->keysyms.size() ? map->keysyms[at] : 0;
}

std::optional<std::uint8_t> KeycodeOfKeysym(std::uint32_t keysym) {
  const KeyboardMap* map = TheKeyboardMap();
  if (!map || map->per_keycode == 0) return std::nullopt;
  // Letters sit on their keys as lower case (first level) and upper case (second).
  for (std::size_t i = 0; i < map->keysyms.size(); ++i) {
    if (map->keysyms[i] == keysym) return static_cast<std::uint8_t>(map->min_keycode + i / map->per_keycode);
  }
  return std::nullopt;
}

std::uint16_t NumLockMask() {
  const KeyboardMap* map = TheKeyboardMap();
  // Returns 0 both off X11 and when NumLock sits on no modifier.
  return map ? map->numlock_mask : 0;
}

}  // namespace kestrel
