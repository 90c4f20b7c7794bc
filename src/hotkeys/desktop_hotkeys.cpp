#include "hotkeys/desktop_hotkeys.h"

#include <memory>

#include "diag/not_built.h"
#include "hotkeys/assign_hotkey_dialog.h"
#include "hotkeys/global_hotkeys.h"
#include "hotkeys/mpris_player.h"
#include "hotkeys/x11_key_grabber.h"

namespace kestrel {
namespace {

class DesktopRegistrar : public HotkeyRegistrar {
 public:
  void RegisterMediaKeys() override {
    mpris_.Start();
    // Where no desktop holds the media keys (a bare window manager), they come to us directly;
    // where one does, the grab is refused and its media controls reach us through MPRIS.
    for (const MediaKey& key : MediaKeys()) grabber_.Grab(key.id, 0, key.virtual_key);
  }

  void UnregisterMediaKeys() override {
    mpris_.Stop();
    for (const MediaKey& key : MediaKeys()) grabber_.Ungrab(key.id);
  }

  bool Register(int id, std::uint32_t modifiers, std::uint32_t virtual_key) override {
    if (!grabber_.Available()) {
      LogNotBuiltOnce("user hotkeys without an X display (they need X11 or XWayland)");
      return false;
    }
    return grabber_.Grab(id, modifiers, virtual_key);
  }

  void Unregister(int id) override { grabber_.Ungrab(id); }

 private:
  X11KeyGrabber grabber_{[](int id) { OnHotkey(id); }};
  MprisPlayer mpris_;
};

std::unique_ptr<DesktopRegistrar>& TheRegistrar() {
  static std::unique_ptr<DesktopRegistrar> registrar;
  return registrar;
}

}  // namespace

void StartDesktopHotkeys() {
  if (!TheRegistrar()) TheRegistrar() = std::make_unique<DesktopRegistrar>();
  InstallHotkeyRegistrar(TheRegistrar().get());
  InstallAssignHotkeyDialog();
}

void StopDesktopHotkeys() {
  InstallHotkeyRegistrar(nullptr);
  InstallHotkeyEditor(nullptr);
  TheRegistrar().reset();
}

}  // namespace kestrel
