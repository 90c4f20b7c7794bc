#include "app/menu_bar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <span>
#include <string>

#include "app/command_ids.h"
#include "app/key_tables.h"
#include "i18n/translate.h"

namespace kestrel {
namespace {

constexpr int kSeparator = 0;
constexpr int kRecentSubmenu = -1;

struct MenuEntry {
  const char* label;  // without the shortcut text
  int command;        // kSeparator or kRecentSubmenu for the two special rows
  // The command whose key is shown after a tab (the accelerator table knows the key); 0 for no
  // shortcut text.
  int shown_key_of = 0;
  // A key the desktop binds rather than the program, shown as written.
  const char* desktop_key = nullptr;
};

// An item without shortcut text.
constexpr MenuEntry Item(const char* label, int command) { return {label, command}; }
// An item showing the key that sends its command.
constexpr MenuEntry Keyed(const char* label, int command) { return {label, command, command}; }
// An item showing the key of another command that does its work.
constexpr MenuEntry KeyedBy(const char* label, int command, int key_of) {
  return {label, command, key_of};
}
constexpr MenuEntry DesktopKeyed(const char* label, int command, const char* key) {
  return {label, command, 0, key};
}
constexpr MenuEntry kSeparatorEntry = {nullptr, kSeparator};

struct PopupMenu {
  const char* title;
  std::span<const MenuEntry> entries;
};

constexpr MenuEntry kFileMenu[] = {
    Keyed("&Open...", cmd::kOpen),
    Keyed("Add &Folder...", cmd::kAddFolder),
    Keyed("&Playlist...", cmd::kPlaylist),
    Keyed("Open &URL...", cmd::kOpenUrl),
    Keyed("Paste from clip&board", cmd::kPaste),
    Keyed("&YouTube...", cmd::kYouTube),
    Keyed("&Radio...", cmd::kRadio),
    Keyed("&Add Stream to Favorites...", cmd::kAddStreamToFavorites),
    Keyed("&Podcasts...", cmd::kPodcasts),
    Keyed("&Schedule...", cmd::kSchedule),
    Keyed("Song &History...", cmd::kSongHistory),
    kSeparatorEntry,
    Item("Recent &Files", kRecentSubmenu),
    kSeparatorEntry,
    Keyed("&Hide to Tray", cmd::kHideToTray),
    kSeparatorEntry,
    Keyed("O&ptions...", cmd::kOptions),
    kSeparatorEntry,
    // Closing the window is the desktop's key.
    DesktopKeyed("E&xit", cmd::kExit, "Alt+F4"),
};

constexpr MenuEntry kPlaybackMenu[] = {
    Keyed("&Play", cmd::kPlay),
    Keyed("Pa&use", cmd::kPause),
    Keyed("Play/Pause", cmd::kPlayPause),
    Keyed("&Stop", cmd::kStop),
    kSeparatorEntry,
    Keyed("P&revious", cmd::kPrevious),
    Keyed("&Next", cmd::kNext),
    kSeparatorEntry,
    Keyed("S&huffle", cmd::kShuffle),
    Keyed("R&epeat", cmd::kRepeat),
    kSeparatorEntry,
    Keyed("Seek &Backward", cmd::kSeekBackward),
    Keyed("Seek &Forward", cmd::kSeekForward),
    Keyed("&Beginning", cmd::kBeginning),
    Keyed("&Jump to Time...", cmd::kJumpToTime),
    kSeparatorEntry,
    // Up and Down turn the current effect parameter, which is the volume until the user moves
    // to another one: the menu names those keys.
    KeyedBy("Volume &Up", cmd::kVolumeUp, cmd::kIncreaseEffect),
    KeyedBy("Volume &Down", cmd::kVolumeDown, cmd::kDecreaseEffect),
    kSeparatorEntry,
    Keyed("Speak &Elapsed", cmd::kSpeakElapsed),
    Keyed("Speak &Remaining", cmd::kSpeakRemaining),
    Keyed("Speak &Total", cmd::kSpeakTotal),
};

constexpr MenuEntry kVideoMenu[] = {
    Keyed("&Fullscreen", cmd::kFullscreen),
    kSeparatorEntry,
    Item("Cycle &Subtitles", cmd::kCycleSubtitles),
    Item("&Load Subtitle File...", cmd::kLoadSubtitleFile),
    Item("Subtitles &Off", cmd::kSubtitlesOff),
    kSeparatorEntry,
    Item("Cycle &Audio Track", cmd::kCycleAudioTrack),
    kSeparatorEntry,
    Item("Cycle Aspect &Ratio", cmd::kCycleAspectRatio),
    kSeparatorEntry,
    Item("Take Scr&eenshot", cmd::kScreenshot),
};

constexpr MenuEntry kHelpMenu[] = {
    Keyed("&Manual", cmd::kManual),
    Item("&Readme", cmd::kReadme),
    Item("Check for &Updates...", cmd::kCheckForUpdates),
    kSeparatorEntry,
    Item("&Loaded Plugins...", cmd::kLoadedPlugins),
    kSeparatorEntry,
    Item("&Test YouTube playback", cmd::kTestYouTube),
    Item("C&lear YouTube cache...", cmd::kClearYouTubeCache),
    kSeparatorEntry,
    Item("Audit dialog &layout...", cmd::kAuditLayout),
};

constexpr PopupMenu kMenuBar[] = {
    {"&File", kFileMenu},
    {"&Playback", kPlaybackMenu},
    {"&Video", kVideoMenu},
    {"&Help", kHelpMenu},
};

// Labels of the video context menu are translated when the menu is built.
constexpr MenuEntry kVideoContextMenu[] = {
    Keyed("Fullscreen", cmd::kFullscreen),
    kSeparatorEntry,
    Item("Cycle Subtitles", cmd::kCycleSubtitles),
    Item("Load Subtitle File...", cmd::kLoadSubtitleFile),
    Item("Cycle Audio Track", cmd::kCycleAudioTrack),
    Item("Cycle Aspect Ratio", cmd::kCycleAspectRatio),
    kSeparatorEntry,
    Item("Take Screenshot", cmd::kScreenshot),
};

QString ObjectNameFor(int command) { return QStringLiteral("id_%1").arg(command); }

// The label as the menu shows it (and as the translation tables know it): the shortcut text
// follows a tab.
std::string ShownLabel(const MenuEntry& entry) {
  std::string label = entry.label;
  const std::string key = entry.desktop_key   ? std::string(entry.desktop_key)
                          : entry.shown_key_of ? ShortcutText(entry.shown_key_of)
                                               : std::string();
  if (!key.empty()) label += "\t" + key;
  return label;
}

void AddCommand(QMenu& menu, const QString& label, int command,
                const std::function<void(int)>& on_command) {
  QAction* action = menu.addAction(label);
  action->setObjectName(ObjectNameFor(command));
  if (command == cmd::kShuffle) action->setCheckable(true);
  QObject::connect(action, &QAction::triggered, &menu, [on_command, command] { on_command(command); });
}

void AddRecentSubmenu(QMenu& menu, const char* title) {
  QMenu* recent = menu.addMenu(QString::fromUtf8(title));
  recent->setObjectName(QStringLiteral("recent_files"));
  QAction* empty = recent->addAction(QStringLiteral("(Empty)"));
  empty->setEnabled(false);
}

}  // namespace

void BuildMenuBar(QMainWindow& window, const std::function<void(int)>& on_command) {
  QMenuBar* bar = window.menuBar();
  bar->setObjectName(QStringLiteral("menu_bar"));
  bar->setAccessibleName(QStringLiteral("Menu bar"));  // relabelled with the menus
  for (const PopupMenu& popup : kMenuBar) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(popup.title));
    for (const MenuEntry& entry : popup.entries) {
      if (entry.command == kSeparator) {
        menu->addSeparator();
      } else if (entry.command == kRecentSubmenu) {
        AddRecentSubmenu(*menu, entry.label);
      } else {
        AddCommand(*menu, QString::fromStdString(ShownLabel(entry)), entry.command, on_command);
      }
    }
  }
}

QAction* FindMenuAction(QWidget& window, int command) {
  return window.findChild<QAction*>(ObjectNameFor(command));
}

QMenu* BuildVideoContextMenu(QWidget* parent, const std::function<void(int)>& on_command) {
  auto* menu = new QMenu(parent);
  for (const MenuEntry& entry : kVideoContextMenu) {
    if (entry.command == kSeparator) {
      menu->addSeparator();
    } else {
      AddCommand(*menu, QString::fromStdString(Translate(ShownLabel(entry))), entry.command,
                 on_command);
    }
  }
  return menu;
}

}  // namespace kestrel
