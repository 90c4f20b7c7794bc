#pragma once

#include <span>
#include <string_view>

// The Options dialog as data: its thirteen pages and every control on them, in the order the
// keyboard meets them. Each control's id is its object name ("id_502"); the width (in dialog
// units) is the room the label must fit in, which the layout audit measures.
namespace kestrel {

enum class ControlKind : unsigned char {
  kLabel,         // static text; the buddy of the field after it when it names one
  kCheckBox,
  kButton,
  kList,          // drop-down list: the user picks an item and cannot type
  kNumberEdit,    // digits only
  kEdit,
  kReadOnlyEdit,
  kPasswordEdit,  // the text shown masked
  kListBox,
};

struct OptionControl {
  int page;
  int id;
  ControlKind kind;
  const char* label;  // English, the translation key; nullptr for fields
  int width;          // dialog units
};

inline constexpr int kOptionsPageCount = 13;
// The tab captions, in tab order (English, the translation keys).
std::span<const char* const> OptionsPageCaptions();
// Every control of every page, page by page, in tab order.
std::span<const OptionControl> OptionControls();
const OptionControl* FindOptionControl(int id);

// Control ids the dialog's code refers to by name.
namespace opt {
inline constexpr int kTabs = 501;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDevice = 502, kAllowAmplify = 503, kRememberPosition = 505;
inline constexpr int kVolumeStep = 506, kRewindOnPause = 902, kRegisterFileTypes = 548;
inline constexpr int kLanguage = 1310;
inline constexpr int kRecordingPath = 830, kRecordingBrowse = 831, kRecordingTemplate = 832;
inline constexpr int kRecordingFormat = 833, kRecordingBitrate = 834;
inline constexpr int kDownloadsPath = 980, kDownloadsBrowse = 981;
inline constexpr int kHotkeysEnabled = 544, kHotkeyList = 540, kHotkeyAdd = 541;
inline constexpr int kHotkeyEdit = 542, kHotkeyRemove = 543;
inline constexpr int kRateStep = 554, kReverb = 560;
inline constexpr int kEcho = 561, kEq = 562, kCompressor = 563, kStereoWidth = 564;
inline constexpr int kCenterCancel = 565, kSpatialAudio = 566, kConvolution = 920;
inline constexpr int kImpulseResponseName = 921, kImpulseResponseBrowse = 922;
inline constexpr int kHrtfFile = 923, kHrtfBrowse = 924;
inline constexpr int kBufferSize = 570, kUpdatePeriod = 571, kTempoAlgorithm = 572;
inline constexpr int kEqBass = 573, kEqMid = 574, kEqTreble = 575, kLegacyVolume = 576;
inline constexpr int kResetOrder = 578;
inline constexpr int kApiKey = 762, kClearCacheNow = 764, kCacheLimit = 765;
inline constexpr int kAaFilterLength = 581, kSequence = 583, kSeekWindow = 584, kOverlap = 585;
inline constexpr int kInterpolation = 587;
inline constexpr int kSignalsmithPreset = 615, kTonalityLimit = 616;
inline constexpr int kSoundFont = 620, kSoundFontBrowse = 621, kMaxVoices = 622;
inline constexpr int kSeekUnitFirst = 510;  // see kSeekUnitBoxes
inline constexpr int kChapterSeek = 900;
}  // namespace opt

// The boxes of the seek units, in the order of the units (seek_unit_rows.h).
inline constexpr int kSeekUnitBoxes[] = {510, 511, 512, 513, 514, 515, 516, 545, 546, 517, 518, 519, 900};
// The DSP effect boxes by effect number (0, the reverb, is a list).
inline constexpr int kDspEffectBoxes[] = {0, 561, 562, 563, 564, 565, 920, 566};
// The four stream effect boxes: Volume, Pitch, Tempo, Rate.
inline constexpr int kStreamEffectBoxes[] = {550, 551, 552, 553};

}  // namespace kestrel
