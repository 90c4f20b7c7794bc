#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// The X keyboard as the key grabs and the key-capture field need it, through the connection the
// toolkit already has: keycodes and the keysyms on them, and which modifier NumLock is. Without
// an X display (Wayland without XWayland, the offscreen platform) every answer is empty.
namespace kestrel {

// The toolkit's X connection and root window; nullptr off X11.
xcb_connection_t* ToolkitXConnection();
std::uint32_t ToolkitXRootWindow();

// The keysym of a keycode without Shift (the key's first level), 0 when unknown or off X11.
std::uint32_t UnshiftedKeysym(std::uint32_t keycode);
// The keycode that carries `keysym` (first found), nullopt when none does.
std::optional<std::uint8_t> KeycodeOfKeysym(std::uint32_t keysym);
// The modifier mask NumLock sets (Mod2 on most layouts), 0 when NumLock is on no modifier.
std::uint16_t NumLockMask();

}  // namespace kestrel
