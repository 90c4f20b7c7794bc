#pragma once

// The global hotkeys on a Linux desktop: user combinations as X11 grabs on the root window, the
// media keys as the MPRIS player on the session bus (and as grabs of the media keys where no
// desktop holds them), and the Assign Global Hotkey dialog. The program starts it when its main
// window is created, before registering the hotkeys, and stops it after unregistering them.
namespace kestrel {

void StartDesktopHotkeys();
void StopDesktopHotkeys();

}  // namespace kestrel
