/*
 * Tests the main window shell from outside: the menus it builds, the routes from keys, menus and
 * hotkeys to commands, and the order of exit and shutdown. Each test reads what the window did
 * through state the MainWindowTest fixture records. That state is the speech in Spoken(), the
 * commands it posted in `commands`, message boxes in `boxes`, and documents in `opened`. ShellTest
 * turns on stepped timers, so timed work moves only when a test calls LetTimePass. The later tests
 * reach the window from worker threads, a desktop opener script and nested event loops, and check
 * that each answer lands on the window's own thread.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "app/command_ids.h"
#include "app/key_tables.h"
#include "app/main_window_fixture.h"
#include "app/menu_bar.h"
#include "app/status_line.h"
#include "base/app_paths.h"
#include "base/off_ui_thread.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "downloads/download_manager.h"
#include "engine/youtube_hand_off.h"
#include "hotkeys/global_hotkeys.h"
#include "hotkeys/hotkey_actions.h"
#include "podcasts/podcast_work.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "support/dialog_walk.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "ui/ui_wait_loop.h"

namespace kestrel::test {
namespace {

class ShellTest : public MainWindowTest {
 protected:
  // Set in the constructor because gtest builds the fixture before calling SetUp, so the flag is
  // already in place when the base SetUp runs.
  ShellTest() { stepped_timers = true; }
};

// Collects every action of the menu bar and its submenus, including the actions that open a
// submenu. It walks them with a stack, so the result is not in menu order; callers here only read
// it into a set.
std::vector<QAction*> AllMenuActions(QWidget& window) {
  std::vector<QAction*> actions;
  std::vector<QMenu*> menus;
  // Expects the window to own a QMenuBar whose every top-level action opens a menu.
  for (QAction* top : window.findChild<QMenuBar*>()->actions()) menus.push_back(top->menu());
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* action : menu->actions()) {
      actions.push_back(action);
      if (action->menu()) menus.push_back(action->menu());
    }
  }
  return actions;
}

TEST_F(ShellTest, MenuBarCarriesTheLabelsWithTheirShortcutText) {
  // Labels carry the `&` mnemonic and, after a tab, the shortcut text. Items with no default key,
  // like Cycle Subtitles and the layout audit, have no tab part.
  const std::pair<int, const char*> labels[] = {
      {cmd::kOpen, "&Open...\tCtrl+O"},       {cmd::kOptions, "O&ptions...\tCtrl+,"},
      {cmd::kExit, "E&xit\tAlt+F4"},          {cmd::kPlayPause, "Play/Pause\tSpace"},
      {cmd::kVolumeUp, "Volume &Up\tUp"},      {cmd::kSpeakTotal, "Speak &Total\tCtrl+Shift+T"},
      {cmd::kCycleSubtitles, "Cycle &Subtitles"}, {cmd::kManual, "&Manual\tF1"},
      {cmd::kAuditLayout, "Audit dialog &layout..."},
  };
  for (const auto& [id, label] : labels) {
    QAction* action = FindMenuAction(*window, id);
    ASSERT_TRUE(action) << id;
    EXPECT_EQ(action->text().toStdString(), label);
  }
  QStringList titles;
  for (QAction* top : window->menuBar()->actions()) titles << top->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Playback", "&Video", "&Help"}));
  // With no history, the Recent Files menu holds just one disabled "(Empty)" placeholder, so it
  // never shows as an empty submenu.
  auto* recent = window->findChild<QMenu*>(QStringLiteral("recent_files"));
  ASSERT_TRUE(recent);
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions().front()->text(), QStringLiteral("(Empty)"));
  EXPECT_FALSE(recent->actions().front()->isEnabled());
}

TEST_F(ShellTest, EveryMenuItemHasAnAccessibleName) {
  for (QAction* top : window->menuBar()->actions()) {
    // Reads names through the accessibility interface, which is what a screen reader gets, rather
    // than through the QAction text.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(top->menu());
    ASSERT_TRUE(menu);
    for (int i = 0; i < menu->childCount(); ++i) {
      QAccessibleInterface* item = menu->child(i);
      // Separators have no name, so they are skipped.
      if (item->role() == QAccessible::Separator) continue;
      EXPECT_FALSE(item->text(QAccessible::Name).trimmed().isEmpty()) << top->text().toStdString() << " item " << i;
    }
  }
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->menuBar());
  ASSERT_TRUE(bar);
  for (int i = 0; i < bar->childCount(); ++i) EXPECT_FALSE(bar->child(i)->text(QAccessible::Name).isEmpty());
}

TEST_F(ShellTest, EveryCommandAKeyMenuOrHotkeyCanSendHasARoute) {
  // A set, so an id that several sources send is checked only once.
  std::set<int> ids;
  for (const AcceleratorRow& row : Accelerators()) ids.insert(row.command);
  for (const PositionKeyRow& row : PositionKeys()) ids.insert(row.command);
  for (const HotkeyAction& row : HotkeyActions()) ids.insert(row.command);
  for (QAction* action : AllMenuActions(*window)) {
    // Menu actions carry their command in the object name as "id_<n>"; mid(3) drops the prefix
    // before the number is read.
    if (action->objectName().startsWith("id_")) ids.insert(action->objectName().mid(3).toInt());
  }
  for (int id : ids) EXPECT_TRUE(FindCommandRoute(id)) << "command " << id << " goes nowhere";
}

TEST_F(ShellTest, ActionTableKeepsTheStoredOrderAndTheCommandIds) {
  // The hotkeys library holds the command ids as numbers: each row is checked against its name.
  const std::tuple<int, const char*> rows[] = {
      {cmd::kPlayPause, "Play/Pause"}, {cmd::kPlay, "Play"}, {cmd::kPause, "Pause"}, {cmd::kStop, "Stop"},
      {cmd::kPrevious, "Previous Track"}, {cmd::kNext, "Next Track"}, {cmd::kSeekBackward, "Seek Backward"},
      {cmd::kSeekForward, "Seek Forward"}, {cmd::kPreviousSeekUnit, "Previous Seek Unit"},
      {cmd::kNextSeekUnit, "Next Seek Unit"}, {cmd::kSpeakSeekUnit, "Speak Seek Unit"},
      {cmd::kVolumeUp, "Volume Up"}, {cmd::kVolumeDown, "Volume Down"}, {cmd::kSpeakElapsed, "Speak Elapsed"},
      {cmd::kSpeakRemaining, "Speak Remaining"}, {cmd::kSpeakTotal, "Speak Total"},
      {cmd::kSpeakNowPlaying, "Speak Now Playing"}, {cmd::kPreviousEffect, "Previous Effect"},
      {cmd::kNextEffect, "Next Effect"}, {cmd::kIncreaseEffect, "Increase Effect"},
      {cmd::kDecreaseEffect, "Decrease Effect"}, {cmd::kToggleVolume, "Toggle Volume"},
      {cmd::kTogglePitch, "Toggle Pitch"}, {cmd::kToggleTempo, "Toggle Tempo"}, {cmd::kToggleRate, "Toggle Rate"},
      {cmd::kCycleReverb, "Toggle Reverb"}, {cmd::kToggleEcho, "Toggle Echo"}, {cmd::kToggleEqualizer, "Toggle EQ"},
      {cmd::kToggleCompressor, "Toggle Compressor"}, {cmd::kToggleStereoWidth, "Toggle Stereo Width"},
      {cmd::kToggleCenterCancel, "Toggle Center Cancel"}, {cmd::kToggleConvolution, "Toggle Convolution Reverb"},
      {cmd::kToggle3dAudio, "Toggle 3D Audio"}, {cmd::kToggleWindow, "Toggle Window"},
      {cmd::kYouTube, "YouTube Search"}, {cmd::kToggleRecording, "Toggle Recording"},
      {cmd::kShuffle, "Toggle Shuffle"}, {cmd::kAudioDeviceMenu, "Audio Device Menu"}, {cmd::kMute, "Toggle Mute"},
  };
  // The count must match too: an extra or missing action would shift every later index.
  ASSERT_EQ(HotkeyActionCount(), static_cast<int>(std::size(rows)));
  for (int index = 0; index < HotkeyActionCount(); ++index) {
    EXPECT_EQ(HotkeyActionCommand(index), std::get<0>(rows[index])) << "action " << index;
    EXPECT_STREQ(HotkeyActionName(index), std::get<1>(rows[index])) << "action " << index;
  }
  // The table has 39 rows, indices 0 to 38, so 39 is the first index past the end; it and -1 both
  // give 0, the no-command answer.
  EXPECT_EQ(HotkeyActionCommand(39), 0);
  EXPECT_EQ(HotkeyActionCommand(-1), 0);
}

TEST_F(ShellTest, ShuffleFlipsTheSettingTheCheckMarkAndSavesAtOnce) {
  // A single dispatch does four things: it flips the setting, updates the menu check mark, speaks,
  // and writes the settings file at once.
  DispatchCommand(cmd::kShuffle);
  EXPECT_TRUE(TheSettings().shuffle);
  EXPECT_TRUE(FindMenuAction(*window, cmd::kShuffle)->isChecked());
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Shuffle on"});
  EXPECT_NE(ReadWholeFile(SettingsFilePath()).find("Shuffle=1"), std::string::npos);

  DispatchCommand(cmd::kShuffle);
  EXPECT_FALSE(FindMenuAction(*window, cmd::kShuffle)->isChecked());
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Shuffle off"});
  EXPECT_NE(ReadWholeFile(SettingsFilePath()).find("Shuffle=0"), std::string::npos);
}

TEST_F(ShellTest, ReadmeAndManualOpenTheDocumentsOrSayWhyNot) {
  // The fixture's opener records each path in `opened` and succeeds while `open_succeeds` is true.
  // The manual is chosen by language, so switching to "fr" gives manual_fr.html.
  DispatchCommand(cmd::kReadme);
  DispatchCommand(cmd::kManual);
  SetLanguage("fr");
  DispatchCommand(cmd::kManual);
  // Switched back so the commands after this one use the English manual again.
  SetLanguage("en");
  const auto docs = ExecutableDir() / "docs";
  EXPECT_EQ(opened, (std::vector<std::filesystem::path>{docs / "readme.txt", docs / "manual_en.html", docs / "manual_fr.html"}));
  EXPECT_TRUE(boxes.empty());

  // With the opener failing, each command shows a warning box captioned by its document instead of
  // opening anything.
  open_succeeds = false;
  DispatchCommand(cmd::kReadme);
  DispatchCommand(cmd::kManual);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Readme");
  EXPECT_EQ(boxes[0].text, "Could not open readme.txt. Make sure the docs folder is present beside the kestrel program.");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
  EXPECT_EQ(boxes[1].caption, "Manual");
}

// The real opener asks the desktop's xdg-open (here a stand-in on PATH, answering as xdg-open
// does) and believes its answer: a desktop without a viewer for the file is a failure.
TEST_F(ShellTest, TheDesktopsOpenerDecidesWhetherADocumentOpened) {
  // With the recording opener removed, the documents go to xdg-open looked up on PATH. PATH is
  // narrowed here to an empty temporary folder, so at first none is found.
  SetDesktopOpenerForTesting(nullptr);
  TempFolder bin;
  ScopedEnv path("PATH", bin.path().c_str());
  // Polls up to 500 × 20 ms, 10 s, and answers with a last look, so a condition met on the final
  // pass still counts.
  const auto wait_for = [](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) RunEventLoopFor(20);
    return done();
  };
  const auto log_says = [](const std::string& text) { return ReadWholeFile(LogPath()).find(text) != std::string::npos; };

  // No xdg-open at all.
  DispatchCommand(cmd::kReadme);
  ASSERT_TRUE(wait_for([&] { return boxes.size() == 1; }));
  EXPECT_EQ(boxes[0].caption, "Readme");
  EXPECT_TRUE(log_says("xdg-open")) << ReadWholeFile(LogPath());

  const auto opener = bin.Write("xdg-open",
                                "#!/bin/sh\n"
                                "printf '%s\\n' \"$1\" >> \"${0%/*}/asked\"\n"
                                "[ -f \"${0%/*}/no-viewer\" ] || exit 0\n"
                                "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                "exit 3\n");
  // owner_all includes the execute bit; without it the script could not be run.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  DispatchCommand(cmd::kManual);
  // Also waits for DesktopAnswersAwaited() to reach 0, so `boxes` is read after the window has
  // handled the exit code and not just after the script wrote "asked".
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(bin.path() / "asked") && DesktopAnswersAwaited() == 0; }));
  EXPECT_EQ(boxes.size(), 1u) << "the desktop opened it";
  EXPECT_EQ(ReadWholeFile(bin.path() / "asked"), (ExecutableDir() / "docs" / "manual_en.html").string() + "\n");

  // From here the script exits 3, which turns into the Manual warning box, with its stderr line
  // copied into the log.
  bin.Write("no-viewer", "");
  DispatchCommand(cmd::kManual);
  ASSERT_TRUE(wait_for([&] { return boxes.size() == 2; }));
  EXPECT_EQ(boxes[1].caption, "Manual");
  EXPECT_EQ(boxes[1].text, "Could not open the manual. Make sure the docs folder is present beside the kestrel program.");
  EXPECT_TRUE(log_says("no method available for opening")) << ReadWholeFile(LogPath());
}

TEST_F(ShellTest, AnUnknownCommandIsIgnored) {
  // A command number with no route: it must leave no speech, no box and no log line.
  DispatchCommand(4242);  // unknown: ignored
  EXPECT_TRUE(Spoken().empty());
  EXPECT_TRUE(boxes.empty());
  const std::string log = ReadWholeFile(LogPath());
  EXPECT_EQ(log.find("4242"), std::string::npos);
}

TEST_F(ShellTest, CtrlCommaOpensTheOptionsDialogOverTheWindow) {
  std::string opened;
  QWidget* owner = nullptr;
  // RunModalDialog runs the first callable and hands the second the dialog while it is still open.
  // Both the name and the owner are read inside it, before the dialog goes away.
  ASSERT_TRUE(test::RunModalDialog([] { DispatchCommand(cmd::kOptions); },
                                   [&](QDialog& dialog) {
                                     opened = dialog.objectName().toStdString();
                                     owner = dialog.parentWidget();
                                   }));
  EXPECT_EQ(opened, "id_500");
  EXPECT_EQ(owner, window.get());
}

TEST_F(ShellTest, WorkerThreadsReachTheWindowThroughPostedMessages) {
  // Arms a pending hand-off for this id so the cached message below has one to take.
  ArmYouTubeHandOff("dQw4w9WgXcQ");  // a stream waiting for its download
  // Every call in the worker posts to the window; the checks run after join, once all four posts
  // have been queued.
  std::thread worker([] {
    Speak("from a worker");
    PostCommand(cmd::kKeyboardHelp);
    // The payload is handed over as a unique_ptr, so the message carries its own copy of the id
    // text.
    PostToUi(kMsgYouTubeCached, 0, 0, std::make_unique<TextPayload>("dQw4w9WgXcQ"));
    PostToUi(kMsgDownloadFinished, 7, 1);
  });
  worker.join();
  // The drain message was posted before the command, so the command's answer is a new utterance.
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"from a worker", "Keyboard help on"}));
  EXPECT_EQ(commands, std::vector<int>{cmd::kKeyboardHelp});
  // The YouTube handler took the id's hand-off (its file is not cached, so nothing else happens).
  EXPECT_FALSE(YouTubeHandOffPending());
  // The download manager counts the report (download 7 was never queued, so nothing is said).
  EXPECT_EQ(CurrentDownloadCounts().completed, 1);
}

TEST_F(ShellTest, PodcastWorkAnswersOnTheWindowsThreadByMessage) {
  std::atomic<bool> answered{false};
  std::thread::id answered_on;
  // The outer callable runs as the podcast work and returns the answer callable. The test checks
  // that the answer runs on this thread, which is the window's, and not on the thread that did the
  // work.
  podcasts::RunPodcastWork([&]() -> std::function<void()> {
    return [&] {
      answered_on = std::this_thread::get_id();
      answered = true;
    };
  });
  // Waits up to 400 × 25 ms, 10 s, turning the event loop so the posted answer can be delivered.
  for (int i = 0; i < 400 && !answered; ++i) RunEventLoopFor(25);
  EXPECT_TRUE(answered);
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

TEST_F(ShellTest, TimersRunAtTheirPeriods) {
  EXPECT_TRUE(window->IsTimerActive(kTimerStatusLine));
  EXPECT_TRUE(window->IsTimerActive(kTimerSchedule));
  EXPECT_FALSE(window->IsTimerActive(kTimerHandOver));
  const std::uint64_t refreshes_before = StatusLineRefreshCount();
  // An event due already, of an action that starts nothing: each schedule check that finds it
  // announces it, and only the first finds it (a one-time event switches itself off).
  ScheduledEvent due;
  due.name = "Check";
  due.action = 9;
  due.source_path = "unused";
  // One minute in the past, so the first schedule check already finds the event due.
  due.scheduled_time = DatabaseClockNow() - 60;
  const int due_id = AddScheduledEvent(due);
  ASSERT_GE(due_id, 0);
  const auto schedule_checks = [this] {
    int checks = 0;
    // Spoken() returns only what was said since its last call, so each use of this counts just the
    // announcements made since the previous one.
    for (const std::string& line : Spoken()) checks += line == "Scheduled event: Check";
    return checks;
  };
  // The status line refreshes 250 ms after the window came up; with nothing playing nothing on
  // it can change by itself, so its refresh rests. The schedule check is a minute away.
  LetTimePass(600);
  EXPECT_EQ(StatusLineRefreshCount() - refreshes_before, 1u);
  EXPECT_FALSE(window->IsTimerActive(kTimerStatusLine));
  EXPECT_EQ(schedule_checks(), 0);
  LetTimePass(60000 - 600);
  EXPECT_EQ(StatusLineRefreshCount() - refreshes_before, 1u);
  EXPECT_EQ(schedule_checks(), 1);
  EXPECT_TRUE(window->IsTimerActive(kTimerSchedule)) << "it goes on";
  // The check may have started something: the status line looks once more, then rests again.
  LetTimePass(30000);
  EXPECT_EQ(StatusLineRefreshCount() - refreshes_before, 2u);
  EXPECT_EQ(schedule_checks(), 0);
  EXPECT_FALSE(window->IsTimerActive(kTimerStatusLine));
  DeleteScheduledEvent(due_id);
}

TEST_F(ShellTest, VideoContextMenuOffersTheVideoCommands) {
  std::vector<int> chosen;
  // Triggering each non-separator item in order records its command id, six items giving six ids.
  // The test deletes the menu itself afterwards.
  QMenu* menu = BuildVideoContextMenu(window.get(), [&](int id) { chosen.push_back(id); });
  QStringList labels;
  for (QAction* action : menu->actions()) {
    labels << (action->isSeparator() ? QStringLiteral("-") : action->text());
    if (!action->isSeparator()) action->trigger();
  }
  EXPECT_EQ(labels, (QStringList{"Fullscreen\tF11", "-", "Cycle Subtitles", "Load Subtitle File...", "Cycle Audio Track",
                                 "Cycle Aspect Ratio", "-", "Take Screenshot"}));
  EXPECT_EQ(chosen, (std::vector<int>{1200, 1201, 1202, 1240, 1270, 1280}));
  delete menu;
}

TEST_F(ShellTest, MediaHotkeysPostTheirCommands) {
  // The four media hotkey ids map in order to Play/Pause, Stop, Previous and Next. OnHotkey posts
  // them, so Settle() must run before `commands` holds them.
  for (int id : {0x7F00, 0x7F01, 0x7F02, 0x7F03}) OnHotkey(id);
  Settle();
  EXPECT_EQ(commands, (std::vector<int>{cmd::kPlayPause, cmd::kStop, cmd::kPrevious, cmd::kNext}));
}

TEST_F(ShellTest, ExitRunsTheShutdownOrderAndSavesTheSettings) {
  // The hotkeys are let go before the settings are saved (and so before the YouTube state).
  struct Registrar : HotkeyRegistrar {
    void RegisterMediaKeys() override {}
    // Records, at the moment the media keys are released, whether the settings file exists yet.
    void UnregisterMediaKeys() override { settings_saved_when_released = std::filesystem::exists(SettingsFilePath()); }
    bool Register(int, std::uint32_t, std::uint32_t) override { return true; }
    void Unregister(int) override {}
    // Stays empty if the keys are never released, so comparing with false tells "released before
    // the save" apart from "never released".
    std::optional<bool> settings_saved_when_released;
  } registrar;
  InstallHotkeyRegistrar(&registrar);
  // Removed first, so finding the file afterwards proves that exit wrote it.
  std::filesystem::remove(SettingsFilePath());
  DispatchCommand(cmd::kExit);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(Shell().main_window, nullptr);
  EXPECT_FALSE(HasUi());
  // (Recording is stopped and the video engine shut down after these; their own tests show it.)
  InstallHotkeyRegistrar(nullptr);
  EXPECT_EQ(registrar.settings_saved_when_released, false);
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
  const std::string log = ReadWholeFile(LogPath());
  // rfind looks for the last logger-stopped line in the log.
  EXPECT_NE(log.rfind("[EXIT] Kestrel logger stopped"), std::string::npos);
}

TEST_F(ShellTest, ClosingDuringSlowWorkClosesADialogOpenedMeanwhileThenTheWindow) {
  // A file stuck opening on a share that does not answer; meanwhile the user opened a dialog,
  // whose loop now runs above the wait; then the desktop ends the session (SIGTERM, logout).
  InstallQtUiWaitLoop();
  // The promise is only fulfilled at the end, so the waited work blocks until the wait is called
  // off.
  auto stalled = std::make_shared<std::promise<void>>();
  auto answered = stalled->get_future().share();
  bool dialog_ended = false;
  bool dialog_outwaited = false;
  // Queued at 0 ms, this runs inside the event loop that InstallQtUiWaitLoop lets
  // RunUnlessCalledOff turn while it waits.
  QTimer::singleShot(0, [&] {  // runs in the wait's loop
    QDialog dialog(window.get());
    dialog.setModal(true);
    // The close comes from inside the dialog's own nested loop, two loops above the wait.
    QTimer::singleShot(0, &dialog, [&] { window->close(); });  // runs in the dialog's loop
    // Rejects the dialog after 8 s, so the test ends even if the close leaves it open.
    QTimer::singleShot(8000, &dialog, [&] {  // only should closing leave the dialog open
      dialog_outwaited = true;
      dialog.reject();
    });
    dialog.exec();
    dialog_ended = true;
  });
  // False means the wait was called off, here by the window closing, rather than finishing its
  // work.
  EXPECT_FALSE(RunUnlessCalledOff([answered](const std::atomic<bool>&) { answered.wait(); }));
  EXPECT_TRUE(dialog_ended);
  EXPECT_FALSE(dialog_outwaited) << "closing the window left the dialog open above the wait";
  Settle();  // the close put off until the wait had returned
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(Shell().main_window, nullptr);
  // Releases the blocked work only now, then removes the installed wait loop so later tests start
  // without it.
  stalled->set_value();
  SetUiWaitLoop({});
}

TEST_F(ShellTest, AFailedCreationSavesNothing) {
  // The fixture's window is closed and dropped, and the file removed, so any settings file found
  // afterwards could only come from `failed`.
  window->close();
  window.reset();
  std::filesystem::remove(SettingsFilePath());

  MainWindow failed;
  ASSERT_TRUE(failed.Create());
  // Creation itself succeeded; abandoning it marks the window as failed, so the close that follows
  // must not write settings.
  failed.AbandonCreation();
  failed.close();
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));
}

}  // namespace
}  // namespace kestrel::test
