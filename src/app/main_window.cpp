#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include "app/command_dispatch.h"
#include "app/command_ids.h"
#include "app/command_line_items.h"
#include "app/menu_bar.h"
#include "app/options_commands.h"
#include "app/shell_state.h"
#include "app/status_line.h"
#include "app/tray_icon.h"
#include "app/video_playback.h"
#include "app/window_title.h"
#include "base/message_box.h"
#include "base/off_ui_thread.h"
#include "base/tick_clock.h"
#include "base/ui_messages.h"
#include "bookmarks/positions.h"
#include "diag/logger.h"
#include "downloads/download_manager.h"
#include "effects/effect_parameters.h"
#include "engine/audio_output.h"
#include "engine/chapter_store.h"
#include "engine/display_refresh.h"
#include "engine/media_item.h"
#include "engine/pending_media_hooks.h"
#include "engine/stream_metadata.h"
#include "engine/transport_hooks.h"
#include "engine/url_open_attempts.h"
#include "hotkeys/desktop_hotkeys.h"
#include "hotkeys/global_hotkeys.h"
#include "net/network_work.h"
#include "player/playlist.h"
#include "playlist/folder_scan.h"
#include "playlist/given_items_reading.h"
#include "playlist/media_sources.h"
#include "playlist/navigation.h"
#include "playlist/playback_state.h"
#include "playlist/playlist_manager_dialog.h"
#include "playlist/recent_menu.h"
#include "playlist/replace_playlist.h"
#include "podcasts/add_podcast_dialog.h"
#include "podcasts/podcast_work.h"
#include "recording/recording.h"
#include "scheduler/scheduler.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "storage/settings.h"
#include "ui/relabel.h"
#include "ui/user_seams.h"
#include "update/update_dialogs.h"
#include "video/fullscreen.h"
#include "video/video_engine.h"
#include "video/video_surface_widget.h"
#include "youtube/play_youtube.h"
#include "youtube/youtube_window.h"
#include "youtube/ytdlp_updater.h"

namespace kestrel {
namespace {

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessageEvent : QEvent {
  explicit PostedMessageEvent(PostedMessage posted) : QEvent(kPostedMessageEvent), message(std::move(posted)) {}
  PostedMessage message;
};

constexpr std::uint32_t kDirectHandOverWindowMs = 300;

bool IsLocalPath(const std::string& item) { return !item.empty() && item.front() == '/'; }

constexpr int kStatusLinePeriodMs = 250;

}  // namespace

MainWindow::MainWindow() : timers_(this, [this](int id) { OnTimer(id); }) {
  setObjectName(QStringLiteral("KestrelWindow"));
  setWindowTitle(QStringLiteral("Kestrel"));
  setAccessibleName(QStringLiteral("Kestrel"));
  resize(500, 150);
  setFocusPolicy(Qt::StrongFocus);
  BuildMenuBar(*this, [](int command) { DispatchCommand(command); });
  for (QAction* popup : menuBar()->actions()) {
    if (QMenu* menu = popup->menu()) {
      connect(menu, &QMenu::aboutToShow, this, [this] {
        BuildRecentMenu(*menuBar(), TheSettings().recent_files, [](int id) { DispatchCommand(id); });
      });
    }
  }
}

MainWindow::~MainWindow() {
  if (Shell().main_window == this) {
    StopScheduler();
    ClearUiMessageSink();
    RemoveQtUserSeams();
    RemoveOptionsHooks();
    PostVideoStateChanges(false);
    Shell().main_window = nullptr;
  }
}

bool MainWindow::Create() {
  Shell().main_window = this;
  InstallQtUserSeams(this);  // the message boxes and pickers core code asks for
  InstallOptionsHooks(*this);
  podcasts::InstallPodcastUserSeams();
  SetUiMessageSink([this](PostedMessage message) {
    QCoreApplication::postEvent(this, new PostedMessageEvent(std::move(message)));
  });
  SetTrackSkipper(SkipPlaylistTracks);
  SetPlaybackDisplayRefresh([this] {
    RefreshWindowTitle();
    RefreshStatusLine();
    WakeStatusLine();  // what plays changed: a position may move from now on
  });

  CreateStatusBar(*this);
  PostVideoStateChanges(true);  // a video that starts, pauses or ends by itself wakes the refresh

  video_surface_ = new video::VideoSurfaceWidget(*this);

  if (!InitAudioOutput()) return false;
  if (OpenDatabase()) {
    InstallPositionSaving();
  } else {
    // Speech is not enabled yet at this step: the reason is shown, and the player runs without
    // positions, bookmarks and the other lists.
    ShowMessageBox({DatabaseOpenFailureMessage(), "Kestrel", MessageIcon::Warning});
  }
  InitEffectParameterDefaults();
  LoadEffectSettings();
  EnableSpeechQueue();
  StartDesktopHotkeys();
  RegisterHotkeys();
  SetShuffleChecked(TheSettings().shuffle);
  RelabelMenu(*this);

  SetTimer(kTimerStatusLine, kStatusLinePeriodMs);
  SetTimer(kTimerSchedule, 60000);
  StartScheduler([this](int milliseconds) { SetTimer(kTimerScheduledEnd, milliseconds, true); });
  Shell().start_tick = TickCount();
  RefreshStatusLine();
  created_ = true;
  return true;
}

void MainWindow::StartPlaying(std::vector<std::string> command_line) {
  // The first item opens only now, with the window up: a station that connects but says
  // nothing, or a list on a file system that does not answer, must not keep the window away.
  starting_ = true;
  start_has_items_ = !command_line.empty();
  joining_ = std::move(command_line);
  std::optional<std::vector<std::string>> items = ReadJoiningItems();
  starting_ = false;
  if (!items) {
    // Called off by the user, or by a list chosen meanwhile, which plays instead.
    ReplaceWithWaitingList();
  } else if (!items->empty()) {
    PlayGivenItems(std::move(*items));
  }
  RefreshStatusLine();
  if (TheSettings().check_for_updates) ::kestrel::update::StartStartupUpdateCheck();
  youtube::StartYtdlpUpdate();
  if (items && ThePlaylist().items.empty()) LoadPlaybackState();
}

std::optional<std::vector<std::string>> MainWindow::ReadJoiningItems() {
  std::vector<std::string> items;
  // Paths that join while a reading runs are read by the next round.
  while (!joining_.empty()) {
    std::optional<std::vector<std::string>> read = ReadGivenItemsWhileUiAnswers(std::exchange(joining_, {}));
    if (!read) {
      joining_.clear();
      return std::nullopt;
    }
    items.insert(items.end(), std::make_move_iterator(read->begin()), std::make_move_iterator(read->end()));
  }
  return items;
}

void MainWindow::AppendJoiningItems() {
  if (reading_joins_ || starting_) return;  // the reading under way takes them
  reading_joins_ = true;
  std::optional<std::vector<std::string>> items = ReadJoiningItems();
  reading_joins_ = false;
  if (!items) {
    ReplaceWithWaitingList();
    return;
  }
  std::vector<std::string>& playlist = ThePlaylist().items;
  playlist.insert(playlist.end(), std::make_move_iterator(items->begin()), std::make_move_iterator(items->end()));
}

void MainWindow::PlayGivenItems(std::vector<std::string> items) {
  if (!TheSettings().load_folder || items.size() != 1) {
    // The item being left saves its position before the list is replaced.
    ReplacePlaylist(std::move(items), 0);
    return;
  }
  // With "load the whole folder" on, one file brings its folder's playable files and plays from
  // it; listing a folder is slow work too.
  std::optional<PlaylistChoice> folder = ReadWhileUiAnswers<PlaylistChoice>(
      [file = std::move(items.front())](const std::atomic<bool>&) {
        PlaylistChoice choice;
        choice.start_index = LoadFolderOf(file, choice.items);
        return choice;
      });
  if (!folder) {
    ReplaceWithWaitingList();
    return;
  }
  ReplacePlaylist(std::move(folder->items), folder->start_index);
}

void MainWindow::AbandonCreation() {
  timers_.StopAll();
  UninstallPositionSaving();
  CloseDatabase();
  FreeAudioOutput();
  ShutdownSpeech();
  SetPlaybackDisplayRefresh(nullptr);
  SetTrackSkipper(nullptr);
  ClearUiMessageSink();
  Shell().main_window = nullptr;
  destroyed_ = true;
}

void MainWindow::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  for (int id : {kTimerStatusLine, kTimerSchedule, kTimerScheduledEnd, kTimerHandOver, kTimerHidePointer}) KillTimer(id);
  if (created_) {
    RemoveTrayIcon();
    UnregisterHotkeys();
    StopDesktopHotkeys();
    StopRecording();
    SaveCurrentItemPosition();
    if (!SavePlaybackState()) LogText("SESSION", "the session could not be saved at exit");
    if (!SaveSettings()) LogText("SETTINGS", "settings could not be saved at exit");
    CloseYouTubeWindow();
    youtube::TidyYouTubeAtExit();
    UninstallPositionSaving();
    CloseDatabase();
    video::ShutdownVideoEngine();
  }
  // Threads let go with a transfer still running (downloads, podcast work, radio look-ups, the
  // country list) must leave libcurl and OpenSSL before the process ends: the libraries' exit
  // clean-up run under a transfer can crash. Their transfers fail now; they get a bounded while.
  CallOffAllTransfers();
  CancelAllDownloads();
  if (!WaitForNetworkWork(kNetworkPatienceAtExit)) LogText("NET", "network work still running at exit");
  StopLogger();
  FreeAudioOutput();
  youtube::ClearCacheAtExit();
  ShutdownSpeech();
  SetPlaybackDisplayRefresh(nullptr);
  SetTrackSkipper(nullptr);
  StopScheduler();
  ClearUiMessageSink();
  Shell().main_window = nullptr;
  QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (UrlOpenPending() || SlowWorkPending()) {
    // An internet stream is still connecting, or the given files are being read or a file
    // opened, inside a nested wait further down the stack: call it off and close once that
    // wait has returned. A menu or dialog opened during the wait runs its own loop above it and
    // would keep it from returning: it closes, one a round.
    CancelPendingUrlOpen();
    CallOffSlowWork();
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
    }
    event->ignore();
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  Destroy();
  event->accept();
}

void MainWindow::WakeStatusLine() {
  if (!created_ || destroyed_ || timers_.IsActive(kTimerStatusLine)) return;
  SetTimer(kTimerStatusLine, kStatusLinePeriodMs);
}

void MainWindow::SetTimer(int id, int milliseconds, bool single_shot) { timers_.Start(id, milliseconds, single_shot); }

void MainWindow::KillTimer(int id) { timers_.Stop(id); }

bool MainWindow::IsTimerActive(int id) const { return timers_.IsActive(id); }

void MainWindow::OnTimer(int id) {
  if (id != kTimerStatusLine) WakeStatusLine();  // a hand-over, a scheduled event may start playing
  switch (id) {
    case kTimerStatusLine:
      RefreshStatusLine();
      ReplaceWithWaitingList();  // a list chosen while an opening that no playlist call made ran
      // A list can wait only while an item is being opened, and then the line is not settled:
      // the refresh rests only once the list has been taken.
      if (!StatusLineCanChangeByItself()) KillTimer(kTimerStatusLine);
      return;
    case kTimerHandOver:
      KillTimer(kTimerHandOver);
      TakeHandOverList();
      break;
    case kTimerSchedule:
      FireDueEvents();
      break;
    case kTimerScheduledEnd:
      KillTimer(kTimerScheduledEnd);
      OnDurationTimer();
      break;
    case kTimerHidePointer:
      KillTimer(kTimerHidePointer);
      video::HidePointerInFullscreen(*this);
      break;
    default:
      break;
  }
}

void MainWindow::ComeToFront() {
  if (isHidden()) show();
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void MainWindow::OnHandOver(const HandOverFrame& frame) {
  if (frame.code == kHandOverToFront) {
    ComeToFront();
    return;
  }
  if (!IsAcceptableItem(frame.path)) return;
  if (!IsLocalPath(frame.path) && !IsUrlItem(frame.path)) {
    // A start of this program sends whole paths; this one would be looked up in the player's
    // own folder and could name another file.
    LogText("INSTANCE", "a handed-over path that is not absolute was ignored");
    return;
  }
  const Settings& settings = TheSettings();
  const std::uint32_t since_start = TickCount() - Shell().start_tick;
  const bool first_files = starting_ ? start_has_items_ : !ThePlaylist().items.empty();
  if (!settings.disable_batch_delay && since_start < kDirectHandOverWindowMs && first_files) {
    // One multiple selection started as several processes: join the first process's files.
    // They are read off this handler, like every given path.
    joining_.push_back(frame.path);
    if (!starting_) QTimer::singleShot(0, this, [this] { AppendJoiningItems(); });
    return;
  }
  Shell().hand_over.push_back(frame.path);
  SetTimer(kTimerHandOver, settings.disable_batch_delay ? 0 : 300, true);
}

void MainWindow::TakeHandOverList() {
  if (reading_hand_over_) return;  // the reading under way takes what arrived meanwhile
  std::vector<std::string>& hand_over = Shell().hand_over;
  if (hand_over.empty()) return;
  reading_hand_over_ = true;
  std::vector<std::string> items;
  bool called_off = false;
  while (!hand_over.empty()) {
    std::optional<std::vector<std::string>> read = ReadGivenItemsWhileUiAnswers(std::exchange(hand_over, {}));
    if (!read) {
      called_off = true;
      hand_over.clear();
      break;
    }
    items.insert(items.end(), std::make_move_iterator(read->begin()), std::make_move_iterator(read->end()));
  }
  reading_hand_over_ = false;
  if (called_off) {
    ReplaceWithWaitingList();
    return;
  }
  if (!items.empty()) PlayGivenItems(std::move(items));
  if (TheSettings().bring_to_front) ComeToFront();
}

void MainWindow::SetShuffleChecked(bool checked) {
  if (QAction* shuffle = FindMenuAction(*this, cmd::kShuffle)) shuffle->setChecked(checked);
}

void MainWindow::customEvent(QEvent* event) {
  if (event->type() != kPostedMessageEvent) return QMainWindow::customEvent(event);
  HandlePosted(static_cast<PostedMessageEvent*>(event)->message);
}

void MainWindow::HandlePosted(PostedMessage& message) {
  // Worker threads tell the window of every change they make (an end, a stream title, a
  // recording that ended): each may change the status line.
  WakeStatusLine();
  switch (message.message) {
    case kMsgCommand:
      DispatchCommand(static_cast<int>(message.wparam & 0xFFFF), message.lparam);
      break;
    case kMsgDrainSpeech:
      DrainSpeechQueue();
      break;
    case kMsgChaptersDownloaded:
      ReadChaptersAfterDownload(static_cast<audio::Handle>(message.lparam));
      ResumeAfterDownload(static_cast<audio::Handle>(message.lparam));
      break;
    case kMsgStreamTitle:
      OnStreamMetadata();
      RefreshWindowTitle();
      break;
    case kMsgCurrentItemChanged:
      NotifyPlaylistManager();
      break;
    case kMsgYouTubeCached:
      if (auto* id = dynamic_cast<TextPayload*>(message.payload.get())) youtube::ActivateEffects(id->text);
      break;
    case kMsgYouTubePage:
      OnYouTubePageReady(std::move(message.payload));
      break;
    case kMsgTrayIcon:
      OnTrayIconMessage(*this, message.lparam);
      break;
    case kMsgVideoStateChanged:
      break;  // waking the status line is all it asks
    case kMsgRecordingEnded:
      if (OnRecordingEnded(message.wparam, message.lparam != 0)) RefreshStatusLine();
      break;
    case kMsgDownloadFinished:
      OnDownloadFinished(static_cast<int>(message.wparam), message.lparam != 0);
      break;
    case kMsgPodcastWorkDone:
      podcasts::DeliverPodcastWork(std::move(message.payload));
      break;
    case kMsgUpdateOffer:
      ::kestrel::update::ShowUpdateResult(std::move(message.payload));
      break;
    case kMsgRunInstaller:
      ::kestrel::update::InstallUpdate([this] { close(); });
      break;
    default:
      break;
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (video_surface_) {
    const int bar = statusBar()->isVisible() ? statusBar()->height() : 0;
    const int top = menuBar()->isVisible() ? menuBar()->height() : 0;
    video_surface_->setGeometry(0, top, width(), height() - top - bar);
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && TheSettings().minimize_to_tray) {
    // Hidden once the minimising has finished, not in the middle of it.
    QMetaObject::invokeMethod(this, [this] {
      if (isMinimized() && TheSettings().minimize_to_tray) HideToTray(*this);
    }, Qt::QueuedConnection);
  }
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (IsVideoFullscreen()) {
    video::ShowPointer(*this);
    SetTimer(kTimerHidePointer, 3000, true);
  }
  QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && IsVideoLoaded()) {
    PostCommand(cmd::kFullscreen);
    return;
  }
  QMainWindow::mouseDoubleClickEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && IsVideoLoaded()) {
    QMenu* menu = BuildVideoContextMenu(this, [](int command) { DispatchCommand(command); });
    menu->exec(event->globalPosition().toPoint());
    menu->deleteLater();
    return;
  }
  QMainWindow::mouseReleaseEvent(event);
}

}  // namespace kestrel
