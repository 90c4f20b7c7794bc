#pragma once

#include <QMainWindow>
#include <optional>
#include <string>
#include <vector>

#include "app/hand_over_frame.h"
#include "app/window_timers.h"
#include "base/post_to_ui.h"

namespace kestrel {

// Timer ids of the main window.
inline constexpr int kTimerStatusLine = 400;      // 250 ms while the status line can change by itself
inline constexpr int kTimerHandOver = 401;        // 300 ms (0 without batch delay), one-shot
inline constexpr int kTimerSchedule = 402;        // 60 s, due scheduled events
inline constexpr int kTimerScheduledEnd = 403;    // one-shot, ends a scheduled event
inline constexpr int kTimerHidePointer = 410;     // 3 s, one-shot, full-screen pointer

// The one main window: the hub that every command, key, posted message and timer reaches.
class MainWindow : public QMainWindow {
 public:
  MainWindow();
  ~MainWindow() override;

  // Brings up what the window needs, in order. False when something essential failed (the
  // audio output); the caller then reports it and calls AbandonCreation. Nothing is opened yet:
  // that waits for StartPlaying, once the window is shown.
  bool Create();
  // Once the window is shown and answers: reads what the command line gave (playlist files,
  // folders: off the user-interface thread, Stop and Escape calling it off) and plays it, with
  // [Playback] LoadFolder and one file, from that file's folder; starts the update and yt-dlp
  // checks; and when there is nothing to play, restores the saved session.
  void StartPlaying(std::vector<std::string> command_line);
  // Undoes a failed creation without any of the saving that a normal shutdown does: a window
  // that never came up must not overwrite the user's session, recent files or effect settings.
  void AbandonCreation();

  // A frame from another start of Kestrel.
  void OnHandOver(const HandOverFrame& frame);

  // The status line's refresh (timer 400) runs only while something on the line can change by
  // itself (see StatusLineCanChangeByItself); while the player stands still it rests, so an idle
  // player does not wake four times a second. Everything that may change the line wakes it: a
  // command, a posted message, another timer, a change of what plays. Waking a running refresh
  // leaves its rhythm alone (a stream of messages must not keep putting its next tick off).
  void WakeStatusLine();

  void SetTimer(int id, int milliseconds, bool single_shot = false);
  void KillTimer(int id);
  bool IsTimerActive(int id) const;
  // Tests whose timers stand still (SetWindowTimersSteppedForTesting): lets this much time pass.
  void AdvanceTimersForTesting(int milliseconds) { timers_.Advance(milliseconds); }

  void SetShuffleChecked(bool checked);
  QWidget* VideoSurface() const { return video_surface_; }

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void HandlePosted(PostedMessage& message);
  void OnTimer(int id);
  void TakeHandOverList();
  std::optional<std::vector<std::string>> ReadJoiningItems();
  void AppendJoiningItems();
  void PlayGivenItems(std::vector<std::string> items);
  void ComeToFront();
  void Destroy();

  QWidget* video_surface_ = nullptr;
  WindowTimers timers_;
  bool created_ = false;
  bool destroyed_ = false;
  // Paths given to the first start, and those that join them from a second start right after
  // (one multiple selection started as several processes), not read yet.
  std::vector<std::string> joining_;
  bool starting_ = false;              // StartPlaying is reading the command line's items
  bool start_has_items_ = false;       // the command line gave something
  bool reading_joins_ = false;         // AppendJoiningItems is reading
  bool reading_hand_over_ = false;     // TakeHandOverList is reading
};

}  // namespace kestrel
