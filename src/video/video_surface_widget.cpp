#include "video/video_surface_widget.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QMainWindow>

#include "player/player_state.h"
#include "video/fullscreen.h"
#include "video/video_surface.h"

namespace kestrel::video {
namespace {

constexpr int kMinimumVideoWidth = 640;
constexpr int kMinimumVideoHeight = 400;
constexpr QSize kVideoWindowSize(854, 530);
constexpr QSize kAudioWindowSize(500, 150);

}  // namespace

void RelayoutVideoSurface(QMainWindow& window) {
  // The window's own resize handling places the surface.
  QResizeEvent relayout(window.size(), window.size());
  QCoreApplication::sendEvent(&window, &relayout);
}

VideoSurfaceWidget::VideoSurfaceWidget(QMainWindow& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("video_surface"));
  setAccessibleName(QStringLiteral("Video"));
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_NativeWindow);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  // Moves without a button held reach the window only when it and the surface both ask for them
  // (the pointer comes back on a move in full screen).
  setMouseTracking(true);
  window.setMouseTracking(true);
  setGeometry(0, 0, 100, 100);
  hide();
  InstallSurfaceHooks({[this] { return NativeId(); }, [this] { ShowForVideo(); },
                       [this] { HideAfterVideo(); }});
}

VideoSurfaceWidget::~VideoSurfaceWidget() { InstallSurfaceHooks({}); }

std::int64_t VideoSurfaceWidget::NativeId() {
  // Only the X11 platform gives a window id another library can draw into.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  return static_cast<std::int64_t>(winId());
}

void VideoSurfaceWidget::ShowForVideo() {
  if (window_.width() < kMinimumVideoWidth || window_.height() < kMinimumVideoHeight) {
    window_.resize(kVideoWindowSize);
  }
  show();
  raise();
  RelayoutVideoSurface(window_);
}

void VideoSurfaceWidget::HideAfterVideo() {
  if (ThePlayerState().fullscreen) ToggleFullscreen(window_);
  if (!isVisible()) return;
  hide();
  window_.resize(kAudioWindowSize);
}

}  // namespace kestrel::video
