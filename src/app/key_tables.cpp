/*
 * Holds the two key tables and the text given for a command's shortcut. An accelerator row matches
 * either a Qt key or a physical scan code, each with an exact modifier set; a position key row
 * matches a scan code pressed with no modifier. FindAccelerator and FindPositionKey in key_input
 * search these arrays in order, and ShortcutText reads them back to describe the first row bound
 * to a command.
 */
#include "app/key_tables.h"

#include <QKeySequence>
#include <Qt>

#include "app/command_ids.h"
#include "app/scan_codes.h"

namespace kestrel {
namespace {

// A row made with ByKey has no scan code, so Matches compares the Qt key, and it has no label, so
// its name comes from QKeySequence. Pairs such as Ctrl+O and Ctrl+Shift+O differ only in
// modifiers, which is enough because modifiers must match exactly. F12's row has no help name, so
// DescribeKey never describes it through this table.
constexpr AcceleratorRow ByKey(int key, unsigned mods, int command, const char* help) {
  return {key, 0, mods, command, nullptr, help};
}
// A row made with ByPosition has no Qt key, matches only by scan code, and takes its text from the
// label. The digit rows use this because Shift changes the key Qt reports (Shift+1 arrives as
// Key_Exclam on a US layout) while the physical key stays the same. So Ctrl+digit toggles effects,
// the bare digit speaks a tag and Shift+digit shows it, with 0, last on the row, standing for the
// file name in both cases.
constexpr AcceleratorRow ByPosition(int scan, const char* label, unsigned mods, int command,
                                    const char* help) {
  return {0, scan, mods, command, label, help};
}

// In the order of the original accelerator resource.
constexpr AcceleratorRow kAccelerators[] = {
    ByKey(Qt::Key_O, kCtrl, cmd::kOpen, "Open file"),
    ByKey(Qt::Key_O, kCtrl | kShift, cmd::kAddFolder, "Add folder"),
    ByKey(Qt::Key_P, kCtrl, cmd::kPlaylist, "Playlist"),
    ByKey(Qt::Key_U, kCtrl, cmd::kOpenUrl, "Open URL"),
    ByKey(Qt::Key_Y, kCtrl, cmd::kYouTube, "YouTube"),
    ByKey(Qt::Key_R, kCtrl, cmd::kRadio, "Radio"),
    ByKey(Qt::Key_D, kCtrl, cmd::kAddStreamToFavorites, "Add stream to favorites"),
    ByKey(Qt::Key_P, kCtrl | kShift, cmd::kPodcasts, "Podcasts"),
    ByKey(Qt::Key_S, kCtrl, cmd::kSchedule, "Schedule"),
    ByKey(Qt::Key_H, kCtrl, cmd::kHideToTray, "Hide to tray"),
    ByKey(Qt::Key_H, kCtrl | kShift, cmd::kSongHistory, "Song history"),
    ByKey(Qt::Key_Comma, kCtrl, cmd::kOptions, "Options"),
    ByKey(Qt::Key_Space, kNoModifier, cmd::kPlayPause, "Play/Pause"),
    ByKey(Qt::Key_Left, kNoModifier, cmd::kSeekBackward, "Seek backward"),
    ByKey(Qt::Key_Right, kNoModifier, cmd::kSeekForward, "Seek forward"),
    ByKey(Qt::Key_Up, kNoModifier, cmd::kIncreaseEffect, "Increase current parameter"),
    ByKey(Qt::Key_Down, kNoModifier, cmd::kDecreaseEffect, "Decrease current parameter"),
    ByKey(Qt::Key_Up, kCtrl, cmd::kVolumeUp, "Volume up"),
    ByKey(Qt::Key_Down, kCtrl, cmd::kVolumeDown, "Volume down"),
    ByKey(Qt::Key_E, kCtrl | kShift, cmd::kSpeakElapsed, "Speak elapsed time"),
    ByKey(Qt::Key_R, kCtrl | kShift, cmd::kSpeakRemaining, "Speak remaining time"),
    ByKey(Qt::Key_T, kCtrl | kShift, cmd::kSpeakTotal, "Speak total duration"),
    ByKey(Qt::Key_Home, kNoModifier, cmd::kBeginning, "Beginning of track"),
    ByKey(Qt::Key_M, kCtrl, cmd::kBookmarks, "Bookmarks manager"),
    ByKey(Qt::Key_Backspace, kNoModifier, cmd::kResetEffect, "Reset effect to default"),
    ByKey(Qt::Key_Home, kCtrl, cmd::kEffectMinimum, "Set effect to minimum"),
    ByKey(Qt::Key_End, kCtrl, cmd::kEffectMaximum, "Set effect to maximum"),
    ByKey(Qt::Key_F1, kNoModifier, cmd::kManual, "Open manual"),
    ByKey(Qt::Key_F12, kNoModifier, cmd::kKeyboardHelp, nullptr),
    ByKey(Qt::Key_V, kCtrl, cmd::kPaste, "Paste from clipboard"),
    ByKey(Qt::Key_F11, kNoModifier, cmd::kFullscreen, "Toggle fullscreen"),
    ByKey(Qt::Key_A, kCtrl | kShift, cmd::kCycleAudioTrack, "Cycle audio track"),
    ByKey(Qt::Key_S, kCtrl | kShift, cmd::kScreenshot, "Take screenshot"),
    ByPosition(scan::Digit(1), "1", kCtrl, cmd::kToggleVolume, "Toggle Volume"),
    ByPosition(scan::Digit(2), "2", kCtrl, cmd::kTogglePitch, "Toggle Pitch"),
    ByPosition(scan::Digit(3), "3", kCtrl, cmd::kToggleTempo, "Toggle Tempo"),
    ByPosition(scan::Digit(4), "4", kCtrl, cmd::kToggleRate, "Toggle Rate"),
    ByPosition(scan::Digit(5), "5", kCtrl, cmd::kCycleReverb, "Cycle Reverb algorithm"),
    ByPosition(scan::Digit(6), "6", kCtrl, cmd::kToggleEcho, "Toggle Echo"),
    ByPosition(scan::Digit(7), "7", kCtrl, cmd::kToggleEqualizer, "Toggle Equalizer"),
    ByPosition(scan::Digit(8), "8", kCtrl, cmd::kToggleCompressor, "Toggle Compressor"),
    ByPosition(scan::Digit(9), "9", kCtrl, cmd::kToggleStereoWidth, "Toggle Stereo Width"),
    ByPosition(scan::Digit(0), "0", kCtrl, cmd::kToggleCenterCancel, "Toggle Center Cancel"),
    ByPosition(scan::kMinus, "-", kCtrl, cmd::kToggleConvolution, "Toggle Convolution Reverb"),
    ByPosition(scan::kEquals, "=", kCtrl, cmd::kToggle3dAudio, "Toggle 3D Audio"),
    ByPosition(scan::Digit(1), "1", kNoModifier, cmd::kSpeakTitle, "Speak title tag"),
    ByPosition(scan::Digit(2), "2", kNoModifier, cmd::kSpeakArtist, "Speak artist tag"),
    ByPosition(scan::Digit(3), "3", kNoModifier, cmd::kSpeakAlbum, "Speak album tag"),
    ByPosition(scan::Digit(4), "4", kNoModifier, cmd::kSpeakYear, "Speak year tag"),
    ByPosition(scan::Digit(5), "5", kNoModifier, cmd::kSpeakTrackNumber, "Speak track number tag"),
    ByPosition(scan::Digit(6), "6", kNoModifier, cmd::kSpeakGenre, "Speak genre tag"),
    ByPosition(scan::Digit(7), "7", kNoModifier, cmd::kSpeakComment, "Speak comment tag"),
    ByPosition(scan::Digit(8), "8", kNoModifier, cmd::kSpeakBitrate, "Speak bitrate tag"),
    ByPosition(scan::Digit(9), "9", kNoModifier, cmd::kSpeakDuration, "Speak duration tag"),
    ByPosition(scan::Digit(0), "0", kNoModifier, cmd::kSpeakFileName, "Speak filename"),
    ByPosition(scan::Digit(1), "1", kShift, cmd::kShowTitle, "Show title in window"),
    ByPosition(scan::Digit(2), "2", kShift, cmd::kShowArtist, "Show artist in window"),
    ByPosition(scan::Digit(3), "3", kShift, cmd::kShowAlbum, "Show album in window"),
    ByPosition(scan::Digit(4), "4", kShift, cmd::kShowYear, "Show year in window"),
    ByPosition(scan::Digit(5), "5", kShift, cmd::kShowTrackNumber, "Show track number in window"),
    ByPosition(scan::Digit(6), "6", kShift, cmd::kShowGenre, "Show genre in window"),
    ByPosition(scan::Digit(7), "7", kShift, cmd::kShowComment, "Show comment in window"),
    ByPosition(scan::Digit(8), "8", kShift, cmd::kShowBitrate, "Show bitrate in window"),
    ByPosition(scan::Digit(9), "9", kShift, cmd::kShowDuration, "Show duration in window"),
    ByPosition(scan::Digit(0), "0", kShift, cmd::kShowFileName, "Show filename in window"),
};

// Position keys are letters and punctuation matched by physical key with no modifier, so they keep
// working whatever character the layout puts there. A modified press of the same key, such as
// Ctrl+P for the playlist, never matches here and is left to the accelerators. The labels "Comma"
// and "Period" are the words ShortcutText returns.
constexpr PositionKeyRow kPositionKeys[] = {
    {scan::kE, "E", cmd::kRepeat, "Cycle repeat mode"},
    {scan::kR, "R", cmd::kToggleRecording, "Toggle recording"},
    {scan::kU, "U", cmd::kMute, "Toggle mute"},
    {scan::kP, "P", cmd::kPresetsMenu, "Effect presets menu"},
    {scan::kLeftBracket, "[", cmd::kPreviousEffect, "Previous effect parameter"},
    {scan::kRightBracket, "]", cmd::kNextEffect, "Next effect parameter"},
    {scan::kA, "A", cmd::kAudioDeviceMenu, "Audio device menu"},
    {scan::kH, "H", cmd::kShuffle, "Toggle shuffle"},
    {scan::kJ, "J", cmd::kJumpToTime, "Jump to time"},
    {scan::kZ, "Z", cmd::kPrevious, "Previous track"},
    {scan::kX, "X", cmd::kPlay, "Play"},
    {scan::kC, "C", cmd::kPause, "Pause"},
    {scan::kV, "V", cmd::kStop, "Stop"},
    {scan::kB, "B", cmd::kNext, "Next track"},
    {scan::kM, "M", cmd::kAddBookmark, "Add bookmark"},
    {scan::kComma, "Comma", cmd::kPreviousSeekUnit, "Decrease seek unit"},
    {scan::kPeriod, "Period", cmd::kNextSeekUnit, "Increase seek unit"},
};

}  // namespace

// The spans view the namespace-scope constant arrays, so row pointers returned by the lookups stay
// valid for the whole run.
std::span<const AcceleratorRow> Accelerators() { return kAccelerators; }
std::span<const PositionKeyRow> PositionKeys() { return kPositionKeys; }

// The first accelerator row bound to the command wins, then the position keys are searched; a
// command found in neither gives an empty string. Modifier words are fixed English in the order
// Ctrl, Shift, Alt, unlike the translated prefix of keyboard help. For example, Ctrl|Shift with
// Key_O gives "Ctrl+Shift+O", and the Ctrl row for digit 1 gives "Ctrl+1".
std::string ShortcutText(int command) {
  for (const AcceleratorRow& row : kAccelerators) {
    if (row.command != command) continue;
    std::string text;
    if (row.modifiers & kCtrl) text += "Ctrl+";
    if (row.modifiers & kShift) text += "Shift+";
    if (row.modifiers & kAlt) text += "Alt+";
    if (row.label) return text + row.label;
    // PortableText gives the same text on every platform, whereas keyboard help uses the native
    // form.
    return text + QKeySequence(row.qt_key).toString(QKeySequence::PortableText).toStdString();
  }
  for (const PositionKeyRow& row : kPositionKeys) {
    // A position key is pressed without modifiers, so its label alone is the shortcut, e.g. "U"
    // for mute.
    if (row.command == command) return row.label;
  }
  return {};
}

}  // namespace kestrel
