#include "app/process_start.h"

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <iostream>

#include "app/command_line_items.h"
#include "app/instance_channel.h"
#include "app/key_router.h"
#include "app/main_window.h"
#include "app/render_mode.h"
#include "app/screen_reader_probe.h"
#include "app/terminal_output.h"
#include "app/termination_signals.h"
#include "app/video_playback.h"
#include "base/message_box.h"
#include "diag/logger.h"
#include "engine/media_item.h"
#include "i18n/translate.h"
#include "speech/speech.h"
#include "storage/hotkey_store.h"
#include "storage/settings.h"
#include "storage/ytdlp_location.h"
#include "system/file_type_options.h"
#include "system/file_types.h"
#include "ui/accessible_interfaces.h"
#include "ui/ui_wait_loop.h"
#include "video/video_engine.h"
#include "youtube/play_youtube.h"

namespace kestrel {
namespace {

// Without a display (a terminal, a service, CI) the window lives on the offscreen platform.
void UseOffscreenWithoutDisplay() {
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return !value || !*value;
  };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // On a Wayland desktop the window runs through XWayland: the video engine draws into a native
  // child window by its X11 id, which a Wayland surface does not have.
  if (unset("QT_QPA_PLATFORM") && !unset("DISPLAY") && !unset("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
}

// Returns the exit code when this process handed its command line over and should end.
bool HandOverIfAPlayerRuns(const std::vector<std::string>& items, bool allow_multiple, InstanceServer& server) {
  if (allow_multiple && items.empty()) {
    server.Listen();  // a further player; it serves hand-overs only if no other player does
    return false;
  }
  switch (HandOverToRunningPlayer(items)) {
    case HandOverResult::kHandedOver:
      return true;
    case HandOverResult::kNoPlayer:
      server.Listen();
      return false;
    case HandOverResult::kNoAnswer:
      LogText("INSTANCE", "the running player does not answer; starting a further player");
      return false;
    case HandOverResult::kNoPrivateFolder:
      return false;  // a further player, reachable by no one
  }
  return false;
}

// A video among the given files: libmpv is loaded and the player made while the window comes
// up, not after.
void PrepareVideoForGivenVideos(const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (IsVideoExtension(ExtensionOf(item))) {
      video::StartOptions options;
      options.ytdl_path = LocateYtDlp(YtDlpPlacesOfThisProcess()).string();
      video::PrepareVideoEngine(options);
      return;
    }
  }
}

}  // namespace

int RunKestrel(int argc, char** argv) {
  if (const auto exit_code = AnswerInformationOptions(argc, argv, std::cout)) return *exit_code;
  if (const auto exit_code = AnswerFileTypeOptions(argc, argv, std::cout)) return *exit_code;
  if (const std::optional<RenderRequest> render = FindRenderRequest(argc, argv)) {
    return RunRender(*render);  // no window, no hand-over: the file, then the end
  }
  UseOffscreenWithoutDisplay();
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  std::setlocale(LC_NUMERIC, "C");  // numbers in files and libmpv are always written with a point
  QApplication::setQuitOnLastWindowClosed(false);  // hiding to the tray must not end the player
  QApplication::setApplicationName(QStringLiteral("Kestrel"));
  InstallAccessibleInterfaces();  // menus and combo boxes as a screen reader needs them

  StartLogger();
  const bool allow_multiple = ReadAllowMultipleInstances();
  const std::vector<std::string> items = CommandLineItems(argc, argv);
  InstanceServer server;
  if (HandOverIfAPlayerRuns(items, allow_multiple, server)) {
    StopLogger();
    return 0;
  }
  PrepareVideoForGivenVideos(items);

  RegisterAllTranslations();
  NoteWhereFilesAreOnFirstStart(std::cout);
  LoadSettings();
  RegisterFileTypesAtStart(TheSettings().register_file_types);  // also follows a moved copy
  LoadHotkeys();
  youtube::TidyYouTubeAtStart();

  SetScreenReaderEnabledProbe(DesktopReportsScreenReader);
  InstallQtUiWaitLoop();  // connecting to a stream never freezes the window
  MainWindow window;
  if (!window.Create()) {
    ShowMessageBox({Translate("Failed to create window."), "Kestrel", MessageIcon::Error});
    window.AbandonCreation();
    video::ShutdownVideoEngine();
    StopLogger();
    return 1;
  }
  app.installEventFilter(new KeyRouter(window));
  server.SetFrameHandler([&window](const HandOverFrame& frame) { window.OnHandOver(frame); });
  RouteTerminationSignals(&window, [&window] { window.close(); });

  window.show();
  // The items are read and the first one opened once the loop runs, with the window up.
  QTimer::singleShot(0, &window, [&window, items] { window.StartPlaying(items); });
  return QApplication::exec();
}

}  // namespace kestrel
