/*
 * Switches the main window between full screen and windowed, keyed on the shared player state's
 * fullscreen flag. Entering stores the window's geometry and state in a function-local static that
 * leaving reads back. Each direction hides or shows the menu and status bars, relayouts the video
 * surface and speaks the new mode.
 */
#include "video/fullscreen.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include "i18n/translate.h"
#include "player/player_state.h"
#include "speech/speech.h"
#include "video/video_surface_widget.h"

namespace kestrel::video {
namespace {

struct Saved {
  QRect geometry;
  Qt::WindowStates states;
};
Saved& SavedWindow() {
  static Saved saved;
  return saved;
}

QWidget* Surface(QMainWindow& window) {
  return window.findChild<QWidget*>(QStringLiteral("video_surface"));
}

}  // namespace

bool ToggleFullscreen(QMainWindow& window) {
  PlayerState& state = ThePlayerState();
  QWidget* surface = Surface(window);
  if (!state.fullscreen) {
    if (!surface || !surface->isVisible()) return false;
    // Saved before the bars are hidden and the window goes full screen, so that leaving gets back
    // the windowed geometry.
    SavedWindow() = {window.geometry(), window.windowState()};
    window.statusBar()->hide();
    window.menuBar()->hide();
    window.showFullScreen();
    state.fullscreen = true;
    RelayoutVideoSurface(window);
    Speak(Translate("Fullscreen"));
    return true;
  }
  state.fullscreen = false;
  ShowPointer(window);
  const Saved saved = SavedWindow();
  window.setWindowState(saved.states & ~Qt::WindowFullScreen);
  // A maximized or minimized window takes its size from that state, so the stored geometry is
  // applied only to a normal one.
  if (!(saved.states & (Qt::WindowMaximized | Qt::WindowMinimized))) window.setGeometry(saved.geometry);
  window.menuBar()->show();
  window.statusBar()->show();
  RelayoutVideoSurface(window);
  Speak(Translate("Windowed"));
  return false;
}

void HidePointerInFullscreen(QMainWindow& window) {
  if (!ThePlayerState().fullscreen) return;
  window.setCursor(Qt::BlankCursor);
  // Set on the surface too, since a cursor set on a child widget takes precedence over the
  // window's.
  if (QWidget* surface = Surface(window)) surface->setCursor(Qt::BlankCursor);
}

void ShowPointer(QMainWindow& window) {
  window.unsetCursor();
  if (QWidget* surface = Surface(window)) surface->unsetCursor();
}

}  // namespace kestrel::video
