#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <vector>

// Combinations grabbed on the X root window, so they reach the player whichever window has the
// keyboard. Each is grabbed four times, with and without CapsLock and NumLock, since X matches
// modifiers exactly. A grab another client holds is refused by the server (BadAccess): Grab then
// says so and keeps nothing of it.
namespace kestrel {

class X11KeyGrabber : public QAbstractNativeEventFilter {
 public:
  // Called with the id of a grabbed combination when it is pressed.
  explicit X11KeyGrabber(std::function<void(int id)> pressed);
  ~X11KeyGrabber() override;
  X11KeyGrabber(const X11KeyGrabber&) = delete;
  X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

  // Whether the player runs on an X display (XWayland included).
  bool Available() const { return root_ != 0; }
  // `modifiers` are the settings file's flags (1 Alt, 2 Ctrl, 4 Shift, 8 Win). False when the key
  // has no place on this keyboard or another client holds the combination.
  bool Grab(int id, std::uint32_t modifiers, std::uint32_t virtual_key);
  void Ungrab(int id);

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  struct Grabbed {
    int id;
    std::uint8_t keycode;
    std::uint16_t modifiers;  // X modifier mask
  };
  void UngrabVariants(const Grabbed& grabbed, int count);

  std::function<void(int)> pressed_;
  std::uint32_t root_ = 0;
  std::vector<Grabbed> grabbed_;
};

}  // namespace kestrel
