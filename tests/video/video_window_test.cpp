// The video in the real main window on an X display (Xvfb, no OpenGL): the picture reaches the
// window, full screen comes and goes with the window's place and menus, the pointer hides, and
// the video menu speaks both languages.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <set>

#include "app/command_ids.h"
#include "app/main_window_fixture.h"
#include "app/menu_bar.h"
#include "player/player_state.h"
#include "support/temp_folder.h"
#include "video/video_engine.h"
#include "video/video_fixture.h"

namespace kestrel::test {
namespace {

// Waits on the event loop for `condition`, at most `timeout_ms`.
bool WaitOnLoop(const std::function<bool()>& condition, int timeout_ms = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeout_ms) return false;
    RunEventLoopFor(50);
  }
  return true;
}

// A main window started with the clip, as `kestrel clip.mkv` would be, on the X display.
class VideoWindowTest : public MainWindowTest {
 protected:
  void BeforeCreate() override {
    clip_ = MakeVideoClip(folder_.path(), "clip", 30.0);
    command_line = {clip_.string()};
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    video::ShutdownVideoEngine();
  }

  // The window up, as the program shows it, and the video running in it.
  void WaitForPicture() {
    window->show();
    ASSERT_TRUE(WaitOnLoop([this] { return window->isVisible(); }));
    ASSERT_TRUE(WaitOnLoop([] { return video::IsPlaying() && video::PositionSeconds() > 0.5; }))
        << video::PositionSeconds();
  }

  // The colours of the surface as the X server shows it, mpv's child window included.
  std::set<QRgb> ShownColours() {
    QWidget* surface = window->VideoSurface();
    const QImage shot = surface->screen()->grabWindow(surface->winId()).toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4) {
      for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
    }
    return colours;
  }

  TempFolder folder_;
  std::filesystem::path clip_;
};

TEST_F(VideoWindowTest, TheVideoIsDrawnInTheWindowWithoutOpenGl) {
  WaitForPicture();
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kVideo);
  QWidget* surface = window->VideoSurface();
  EXPECT_TRUE(surface->isVisible());
  EXPECT_GE(window->width(), 640);
  EXPECT_GE(window->height(), 400);
  // The test pattern is many colours; a surface mpv could not draw on stays black.
  ASSERT_TRUE(WaitOnLoop([this] { return ShownColours().size() > 8; }));

  // Stopping hides the surface and gives the window back its audio size.
  DispatchCommand(cmd::kStop);
  EXPECT_FALSE(surface->isVisible());
  EXPECT_EQ(window->size(), QSize(500, 150));
}

TEST_F(VideoWindowTest, FullScreenComesAndGoesWithThePlaceAndTheMenus) {
  WaitForPicture();
  window->move(40, 30);
  ASSERT_TRUE(WaitOnLoop([this] { return window->geometry().topLeft() == QPoint(40, 30); }, 3000));
  const QRect before = window->geometry();
  Spoken();

  DispatchCommand(cmd::kFullscreen);
  EXPECT_TRUE(ThePlayerState().fullscreen);
  EXPECT_TRUE(WaitOnLoop([this] { return window->isFullScreen(); }));
  EXPECT_FALSE(window->menuBar()->isVisible());
  EXPECT_FALSE(window->statusBar()->isVisible());
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Fullscreen"});
  EXPECT_TRUE(window->IsTimerActive(kTimerHidePointer));

  // Without a move the pointer goes after three seconds; a move brings it back.
  ASSERT_TRUE(WaitOnLoop([this] { return window->cursor().shape() == Qt::BlankCursor; }, 6000));
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &move);
  EXPECT_NE(window->cursor().shape(), Qt::BlankCursor);
  EXPECT_TRUE(window->IsTimerActive(kTimerHidePointer));

  DispatchCommand(cmd::kFullscreen);
  EXPECT_FALSE(ThePlayerState().fullscreen);
  EXPECT_TRUE(WaitOnLoop([&] { return !window->isFullScreen() && window->geometry() == before; }))
      << window->geometry().x() << "," << window->geometry().y() << " " << window->width() << "x" << window->height();
  EXPECT_TRUE(window->menuBar()->isVisible());
  EXPECT_TRUE(window->statusBar()->isVisible());
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Windowed"});
  EXPECT_NE(window->cursor().shape(), Qt::BlankCursor);
}

// The French desktop: the words of full screen, and a menu bar still in French afterwards.
class FrenchVideoWindowTest : public VideoWindowTest {
 protected:
  void SetUp() override {
    language_ = "fr";
    VideoWindowTest::SetUp();
  }
};

TEST_F(FrenchVideoWindowTest, FullScreenSpeaksFrenchAndTheMenusStayFrench) {
  WaitForPicture();
  Spoken();
  DispatchCommand(cmd::kFullscreen);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Plein écran"});
  DispatchCommand(cmd::kFullscreen);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Fenêtré"});
  EXPECT_EQ(FindMenuAction(*window, cmd::kFullscreen)->text().toStdString(), "&Plein écran\tF11");
}

TEST_F(VideoWindowTest, TheVideoMenuNamesEveryItemInBothLanguages) {
  WaitForPicture();
  for (const char* language : {"en", "fr"}) {
    SetLanguage(language);
    QMenu* menu = BuildVideoContextMenu(window.get(), [](int) {});
    std::vector<std::string> names;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      names.push_back(action->text().toStdString());
    }
    if (std::string(language) == "en") {
      EXPECT_EQ(names, (std::vector<std::string>{"Fullscreen\tF11", "Cycle Subtitles", "Load Subtitle File...",
                                                 "Cycle Audio Track", "Cycle Aspect Ratio", "Take Screenshot"}));
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"Plein écran\tF11", "Changer de sous-titres",
                                                 "Charger un fichier de sous-titres...", "Changer de piste audio",
                                                 "Changer de format d'image", "Prendre une capture d'écran"}));
    }
    // What a screen reader says for each item is its text.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(accessible, nullptr);
    for (int i = 0; i < accessible->childCount(); ++i) {
      QAccessibleInterface* item = accessible->child(i);
      if (item->role() == QAccessible::Separator) continue;
      EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << language << " item " << i;
    }
    delete menu;
  }
  SetLanguage("en");
}

TEST_F(VideoWindowTest, ExitStopsTheVideoEngineBeforeTheWindowGoes) {
  WaitForPicture();
  DispatchCommand(cmd::kExit);
  EXPECT_FALSE(video::IsVideoEngineStarted());
  EXPECT_EQ(Shell().main_window, nullptr);
}

}  // namespace
}  // namespace kestrel::test
