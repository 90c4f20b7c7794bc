#pragma once

class QMainWindow;

// Full-screen video: the main window covers its screen without menu bar and status bar, and
// comes back to its earlier place, size and menus. The main window hides the pointer after 3 s
// without a move (timer 410).
namespace kestrel::video {

// Enters or leaves full screen and says "Fullscreen" or "Windowed". Only while the video
// surface is shown; nothing otherwise. Returns whether the window is now full screen.
bool ToggleFullscreen(QMainWindow& window);
// Hides the pointer over the window while it is full screen.
void HidePointerInFullscreen(QMainWindow& window);
// Shows the pointer again (a move of the mouse, leaving full screen).
void ShowPointer(QMainWindow& window);

}  // namespace kestrel::video
