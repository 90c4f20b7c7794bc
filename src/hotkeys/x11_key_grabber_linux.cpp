/*
 * Registers global key combinations as passive grabs on the X root window through the toolkit's
 * xcb connection, and turns the matching key events into calls of the pressed callback with the
 * combination's id. Grab turns the virtual key into a keysym and then a keycode, turns the
 * settings flags into an X mask, and grabs that mask once for each lock variant. It records the
 * combination in grabbed_ only when every variant succeeded. Ungrab, the destructor and the event
 * filter all work from grabbed_. The filter is installed only when a root window was found at
 * construction.
 */
#include "hotkeys/x11_key_grabber.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>

#include "diag/logger.h"
#include "hotkeys/key_table.h"
#include "hotkeys/x11_keys.h"

namespace kestrel {
namespace {

// Alt goes to Mod1 and Win to Mod4. Example: flags 3 (Alt and Ctrl) give Mod1 | Control.
std::uint16_t XModifiers(std::uint32_t flags) {
  std::uint16_t mask = 0;
  if (flags & kModAlt) mask |= XCB_MOD_MASK_1;
  if (flags & kModCtrl) mask |= XCB_MOD_MASK_CONTROL;
  if (flags & kModShift) mask |= XCB_MOD_MASK_SHIFT;
  if (flags & kModWin) mask |= XCB_MOD_MASK_4;
  return mask;
}

// The lock variants each combination is grabbed under: none, CapsLock, NumLock, both.
std::vector<std::uint16_t> LockVariants() {
  // When NumLock sits on no modifier there are only two variants, so callers must accept a count
  // of two or four.
  const std::uint16_t numlock = NumLockMask();
  std::vector<std::uint16_t> variants = {0, XCB_MOD_MASK_LOCK};
  if (numlock != 0) {
    variants.push_back(numlock);
    variants.push_back(static_cast<std::uint16_t>(numlock | XCB_MOD_MASK_LOCK));
  }
  return variants;
}

}  // namespace

X11KeyGrabber::X11KeyGrabber(std::function<void(int id)> pressed)
    : pressed_(std::move(pressed)), root_(ToolkitXRootWindow()) {
  if (Available()) QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabber::~X11KeyGrabber() {
  // Iterates over a copy, because Ungrab erases entries from grabbed_ while the loop runs.
  for (const Grabbed& grabbed : std::vector<Grabbed>(grabbed_)) Ungrab(grabbed.id);
  // The application object may already be gone when the grabber is destroyed late, so the filter
  // is removed only while it exists.
  if (Available() && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11KeyGrabber::Grab(int id, std::uint32_t modifiers, std::uint32_t virtual_key) {
  // Re-grabbing an id first drops its old combination, so each id holds at most one combination.
  Ungrab(id);
  xcb_connection_t* connection = ToolkitXConnection();
  if (!connection || root_ == 0) return false;
  const auto key = KeyByVirtualKey(virtual_key);
  const auto keycode = key ? KeycodeOfKeysym(key->keysym) : std::nullopt;
  if (!keycode) {
    LogFormat("HOTKEYS", "key 0x%02X has no place on this keyboard", virtual_key);
    return false;
  }
  const Grabbed grabbed{id, *keycode, XModifiers(modifiers)};
  const std::vector<std::uint16_t> variants = LockVariants();
  // Each request is checked with a round trip to the server. If variant i fails, only variants 0
  // to i-1 were taken, so exactly those i are released.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const xcb_void_cookie_t cookie =
        xcb_grab_key_checked(connection, 0, root_, static_cast<std::uint16_t>(grabbed.modifiers | variants[i]),
                             grabbed.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      // xcb hands the error back in malloc'd memory, which is why it is freed with free.
      std::free(error);  // BadAccess: another client holds it
      UngrabVariants(grabbed, static_cast<int>(i));
      return false;
    }
  }
  // Recorded only after all variants succeeded, so grabbed_ never lists a partial grab.
  grabbed_.push_back(grabbed);
  return true;
}

void X11KeyGrabber::UngrabVariants(const Grabbed& grabbed, int count) {
  xcb_connection_t* connection = ToolkitXConnection();
  if (!connection) return;
  const std::vector<std::uint16_t> variants = LockVariants();
  // The count is clamped to the variants that exist now, which lets Ungrab pass 4 even when
  // NumLock adds none.
  for (int i = 0; i < count && i < static_cast<int>(variants.size()); ++i) {
    xcb_ungrab_key(connection, grabbed.keycode, root_,
                   static_cast<std::uint16_t>(grabbed.modifiers | variants[static_cast<std::size_t>(i)]));
  }
  // The ungrab requests are unchecked and buffered, so the flush sends them at once.
  xcb_flush(connection);
}

void X11KeyGrabber::Ungrab(int id) {
  for (auto it = grabbed_.begin(); it != grabbed_.end(); ++it) {
    if (it->id != id) continue;
    // Four is the largest variant count. UngrabVariants clamps it to the real one.
    UngrabVariants(*it, 4);
    grabbed_.erase(it);
    return;
  }
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
  if (event_type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client, and it is masked so those events match too.
  const std::uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  const auto* key = static_cast<const xcb_key_press_event_t*>(message);
  if (key->event != root_) return false;
  const std::uint16_t locks = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | NumLockMask());
  // Drops CapsLock and NumLock, and keeps only the low eight modifier bits, which removes
  // mouse-button state. Example: state 0x114 (Button1, Mod2, Control) with NumLock on Mod2 gives
  // 0x04, which matches a Ctrl grab.
  const std::uint16_t held = static_cast<std::uint16_t>(key->state & ~locks & 0xFF);
  for (const Grabbed& grabbed : grabbed_) {
    if (grabbed.keycode != key->detail || grabbed.modifiers != held) continue;
    // The release of a grabbed combination is consumed too but not reported, so one keystroke
    // fires the callback once.
    if (type == XCB_KEY_PRESS) pressed_(grabbed.id);
    return true;
  }
  // Events for keys that are not grabbed go on to the toolkit.
  return false;
}

}  // namespace kestrel
