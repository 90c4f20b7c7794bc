#pragma once

#include <cstdint>
#include <functional>

// The part of the main window the video is drawn in. The engine names no window: the user
// interface installs how the surface is shown and hidden, and the engine asks for it when a video
// starts and ends. Without one installed (no window, tests of the engine alone) the surface has
// no window id and showing and hiding do nothing. User-interface thread only.
namespace kestrel::video {

struct SurfaceHooks {
  // The surface's native window id for mpv to draw into; 0 when the windowing system has none.
  std::function<std::int64_t()> window_id;
  // Shows the surface; a window smaller than 640 × 400 grows to 854 × 530.
  std::function<void()> show;
  // Hides the surface (leaving full screen first) and gives the window back its audio size,
  // 500 × 150; nothing when it is not shown.
  std::function<void()> hide;
};

void InstallSurfaceHooks(SurfaceHooks hooks);  // empty hooks remove them
std::int64_t SurfaceWindowId();
void ShowSurface();
void HideSurface();

}  // namespace kestrel::video
