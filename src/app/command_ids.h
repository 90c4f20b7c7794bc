/*
 * Plain integer ids name every main-window command; the dispatcher's route table maps each id or
 * id range to an operation, and several handlers find an index by subtracting the first id of a
 * block. The ids come in groups: the 100s hold application and dialog commands, the 200s playback,
 * effects and tags, the 700s to 900s tray, bookmarks, recording, podcasts and history, the 1200s
 * video, and the 5000s to 7000s menu item ranges whose offset carries the chosen entry. Those
 * subtractions stay right only while each block keeps its numbers contiguous and in order.
 */
#pragma once

// Command ids of the main window, shared by the menu bar, the accelerators, the position keys,
// the tray and video menus and the global hotkeys. The numbers are stored data (hotkeys and logs
// refer to them) and never change.
namespace kestrel::cmd {

// 101..123 are the application and dialog commands; no id in this list takes 115..117.
inline constexpr int kOpen = 101;
inline constexpr int kExit = 102;
inline constexpr int kOptions = 103;
inline constexpr int kOpenUrl = 104;
inline constexpr int kYouTube = 105;
inline constexpr int kHideToTray = 106;
inline constexpr int kRadio = 107;
inline constexpr int kSchedule = 108;
inline constexpr int kLoadedPlugins = 109;
inline constexpr int kAddFolder = 110;
inline constexpr int kPlaylist = 111;
inline constexpr int kCheckForUpdates = 112;
inline constexpr int kAddStreamToFavorites = 113;
inline constexpr int kReadme = 114;
inline constexpr int kTestYouTube = 118;
inline constexpr int kClearYouTubeCache = 119;
inline constexpr int kAuditLayout = 120;
inline constexpr int kManual = 121;
inline constexpr int kPaste = 122;
inline constexpr int kKeyboardHelp = 123;

inline constexpr int kPlayPause = 201;
inline constexpr int kStop = 202;
inline constexpr int kPrevious = 203;
inline constexpr int kNext = 204;
inline constexpr int kSeekBackward = 205;
inline constexpr int kSeekForward = 206;
inline constexpr int kVolumeUp = 207;
inline constexpr int kVolumeDown = 208;
inline constexpr int kSpeakElapsed = 209;
inline constexpr int kSpeakRemaining = 210;
inline constexpr int kSpeakTotal = 211;
inline constexpr int kPlay = 212;
inline constexpr int kPause = 213;
inline constexpr int kSpeakNowPlaying = 214;
inline constexpr int kShuffle = 215;
inline constexpr int kBeginning = 216;
inline constexpr int kJumpToTime = 217;
inline constexpr int kMute = 218;
inline constexpr int kRepeat = 219;
inline constexpr int kPreviousSeekUnit = 220;
inline constexpr int kNextSeekUnit = 221;
inline constexpr int kPreviousEffect = 230;
inline constexpr int kNextEffect = 231;
inline constexpr int kIncreaseEffect = 232;
inline constexpr int kDecreaseEffect = 233;
inline constexpr int kResetEffect = 234;
inline constexpr int kEffectMinimum = 235;
inline constexpr int kEffectMaximum = 236;
inline constexpr int kAudioDeviceMenu = 237;
inline constexpr int kPresetsMenu = 238;
// 240..243: Volume, Pitch, Tempo, Rate in the cycle (stream effect 0..3).
inline constexpr int kToggleVolume = 240;
// CommandToggleStreamEffect passes id - kToggleVolume, so kTogglePitch 241 is stream effect 1 and
// kToggleRate 243 is stream effect 3.
inline constexpr int kTogglePitch = 241;
inline constexpr int kToggleTempo = 242;
inline constexpr int kToggleRate = 243;
// 244..249: the reverb cycle, then DSP effects 1..5 on and off.
inline constexpr int kCycleReverb = 244;
// CommandToggleDspEffect passes id - kCycleReverb, so kToggleEcho 245 becomes DSP effect 1 and
// kToggleCenterCancel 249 becomes DSP effect 5.
inline constexpr int kToggleEcho = 245;
inline constexpr int kToggleEqualizer = 246;
inline constexpr int kToggleCompressor = 247;
inline constexpr int kToggleStereoWidth = 248;
inline constexpr int kToggleCenterCancel = 249;
// 250 sits between the DSP block and the two later toggles and is not part of either subtraction.
inline constexpr int kSpeakSeekUnit = 250;
// 251 and 252 are not offsets from kCycleReverb: their handlers pass the named effects
// kSpatialEffect and kConvolutionEffect, so these numbers carry no index.
inline constexpr int kToggle3dAudio = 251;
inline constexpr int kToggleConvolution = 252;
// 260..269: speak the file name, then the tags title .. duration.
inline constexpr int kSpeakFileName = 260;
inline constexpr int kSpeakTitle = 261;
inline constexpr int kSpeakArtist = 262;
inline constexpr int kSpeakAlbum = 263;
inline constexpr int kSpeakYear = 264;
inline constexpr int kSpeakTrackNumber = 265;
inline constexpr int kSpeakGenre = 266;
inline constexpr int kSpeakComment = 267;
inline constexpr int kSpeakBitrate = 268;
inline constexpr int kSpeakDuration = 269;
// The speak tag range starts at the title and leaves out kSpeakFileName, so 261..269 are the nine
// tags only. The file name is 260, ahead of them, while the 0 key that speaks it comes after 9 in
// the key table.
inline constexpr int kSpeakTagFirst = kSpeakTitle;
inline constexpr int kSpeakTagLast = kSpeakDuration;
// 270..279: show title .. duration, then the file name, in a window.
inline constexpr int kShowTitle = 270;
inline constexpr int kShowArtist = 271;
inline constexpr int kShowAlbum = 272;
inline constexpr int kShowYear = 273;
inline constexpr int kShowTrackNumber = 274;
inline constexpr int kShowGenre = 275;
inline constexpr int kShowComment = 276;
inline constexpr int kShowBitrate = 277;
inline constexpr int kShowDuration = 278;
inline constexpr int kShowFileName = 279;
// Unlike the speak block, the show block ends with the file name, so its range 270..279 covers all
// ten show commands.
inline constexpr int kShowTagFirst = kShowTitle;
inline constexpr int kShowTagLast = kShowFileName;

// 700..702 serve the tray menu and the window toggle.
inline constexpr int kTrayRestore = 700;
inline constexpr int kTrayExit = 701;
inline constexpr int kToggleWindow = 702;
inline constexpr int kAddBookmark = 800;
inline constexpr int kBookmarks = 801;
inline constexpr int kToggleRecording = 820;
inline constexpr int kPodcasts = 940;
inline constexpr int kSongHistory = 990;

inline constexpr int kFullscreen = 1200;
inline constexpr int kCycleSubtitles = 1201;
inline constexpr int kLoadSubtitleFile = 1202;
inline constexpr int kSubtitlesOff = 1203;
inline constexpr int kCycleAudioTrack = 1240;
inline constexpr int kCycleAspectRatio = 1270;
inline constexpr int kScreenshot = 1280;

// The chosen output device is the id minus 5000, so 5003 means device 3 and at most 100 devices
// fit. In the same way, 6000..6009 give ten recent entries, with 6000 as entry 0.
inline constexpr int kAudioDeviceFirst = 5000;  // 5000..5099: output device id - 5000
inline constexpr int kAudioDeviceLast = 5099;
inline constexpr int kRecentFirst = 6000;       // 6000..6009: recent entry id - 6000
inline constexpr int kRecentLast = 6009;
// CommandLoadPreset takes id - 7000 as the preset's position, so 7002 loads the preset at position
// 2, and the menu can address at most 100 presets.
inline constexpr int kPresetLoadFirst = 7000;   // 7000..7099
inline constexpr int kPresetLoadLast = 7099;
// CommandDeletePreset takes id - 7100, so 7100 deletes the preset at position 0.
inline constexpr int kPresetDeleteFirst = 7100; // 7100..7199
inline constexpr int kPresetDeleteLast = 7199;
// Save is the single id right after both preset ranges, so no preset position can collide with it.
inline constexpr int kPresetSave = 7200;

}  // namespace kestrel::cmd
