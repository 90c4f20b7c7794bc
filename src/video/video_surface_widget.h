#pragma once

#include <QWidget>

class QMainWindow;

// The black area of the main window that mpv draws the video into, through its native window.
// Mouse clicks and moves over it reach the main window (double click: full screen; right button:
// the video menu; moving: the pointer comes back in full screen).
namespace kestrel::video {

class VideoSurfaceWidget : public QWidget {
 public:
  explicit VideoSurfaceWidget(QMainWindow& window);
  ~VideoSurfaceWidget() override;

  // The native window id mpv draws into; 0 where the windowing system gives none (offscreen,
  // a Wayland session without XWayland).
  std::int64_t NativeId();
  // Shown, with the window grown to 854 × 530 when smaller than 640 × 400.
  void ShowForVideo();
  // Hidden (leaving full screen first), the window back to 500 × 150.
  void HideAfterVideo();

 private:
  QMainWindow& window_;
};

// Lays the surface out again (below the menu bar, above the status bar) after the window's frame
// changed without a resize: full screen on and off, bars shown and hidden.
void RelayoutVideoSurface(QMainWindow& window);

}  // namespace kestrel::video
