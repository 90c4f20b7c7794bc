#include "app/key_router.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "app/command_dispatch.h"
#include "app/command_ids.h"
#include "app/key_input.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "app/video_playback.h"
#include "base/off_ui_thread.h"
#include "base/post_to_ui.h"
#include "engine/url_open_attempts.h"
#include "speech/speech.h"

namespace kestrel {
namespace {

// Qt's bridge to a screen reader holds every key back until the screen reader has seen it, then
// delivers a copy; for a copied press Qt sends a second shortcut-override. On a loaded desktop
// Alt's copies arrive after the real release has already put the menu bar in keyboard mode, and
// that second override would arm the menu bar's Alt toggle anew, so the copied release would
// take the menu bar straight out of keyboard mode: with a screen reader, Alt would seem to do
// nothing. The real press armed the toggle already; a copy must not arm it again.
bool IsCopiedAltOverride(const QEvent& event) {
  if (event.type() != QEvent::ShortcutOverride || event.spontaneous()) return false;
  const int key = static_cast<const QKeyEvent&>(event).key();
  return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

}  // namespace

KeyRouter::KeyRouter(MainWindow& window) : QObject(&window), window_(window) {}

bool KeyRouter::IsForMainWindow(QObject* watched) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != &window_) return false;
  // The menu bar and its menus navigate with the arrows, Enter and Escape themselves.
  if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget)) return false;
  return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  if (IsCopiedAltOverride(*event)) return true;
  if (event->type() != QEvent::KeyPress || !IsForMainWindow(watched)) return false;
  const KeyStroke stroke = KeyStrokeFromEvent(*static_cast<QKeyEvent*>(event));

  if (Shell().keyboard_help && stroke.qt_key != Qt::Key_F12) {
    const std::string description = DescribeKey(stroke);
    if (!description.empty()) Speak(description, true);
    return true;
  }
  if (stroke.qt_key == Qt::Key_Escape && stroke.modifiers == kNoModifier &&
      (UrlOpenPending() || SlowWorkPending())) {
    // Escape calls off what keeps the player waiting: a station connecting, files being read.
    CancelPendingUrlOpen();
    CallOffSlowWork();
    return true;
  }
  if (stroke.qt_key == Qt::Key_F10 && stroke.modifiers == kNoModifier) {
    // As on every desktop, F10 opens the menu bar at its first menu.
    if (!window_.menuBar()->actions().isEmpty()) window_.menuBar()->setActiveAction(window_.menuBar()->actions().first());
    return true;
  }
  if (const AcceleratorRow* accelerator = FindAccelerator(stroke)) {
    DispatchCommand(accelerator->command);
    return true;
  }
  if ((stroke.qt_key == Qt::Key_F11 && IsVideoLoaded()) ||
      (stroke.qt_key == Qt::Key_Escape && IsVideoFullscreen())) {
    PostCommand(cmd::kFullscreen);
    return true;
  }
  if (const PositionKeyRow* position = FindPositionKey(stroke)) {
    PostCommand(position->command);
    return true;
  }
  return false;
}

}  // namespace kestrel
