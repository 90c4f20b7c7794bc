/*
 * Keeps the installed surface hooks in one function-local static and forwards each request to
 * them; an empty hook makes its call do nothing or answer 0.
 */
#include "video/video_surface.h"

#include <utility>

namespace kestrel::video {
namespace {

SurfaceHooks& Hooks() {
  static SurfaceHooks hooks;
  return hooks;
}

}  // namespace

void InstallSurfaceHooks(SurfaceHooks hooks) { Hooks() = std::move(hooks); }

std::int64_t SurfaceWindowId() { return Hooks().window_id ? Hooks().window_id() : 0; }

void ShowSurface() {
  if (Hooks().show) Hooks().show();
}

void HideSurface() {
  if (Hooks().hide) Hooks().hide();
}

}  // namespace kestrel::video
