/*
 * Holds the item texts of the Options dialog's drop-down lists, keyed by control id, with the
 * setting value each item stands for where it differs from the item's index. ItemOfValue turns a
 * stored setting into the item to select, and ValueOfItem turns the user's pick back into a
 * setting; lists without values store the index itself.
 */
#include "options/option_lists.h"

namespace kestrel {
namespace {

constexpr const char* kRememberItems[] = {"Off", "5 minutes", "10 minutes", "20 minutes",
                                          "30 minutes", "45 minutes", "60 minutes"};
constexpr int kRememberValues[] = {0, 5, 10, 20, 30, 45, 60};
constexpr const char* kVolumeStepItems[] = {"1%", "2%", "5%", "10%", "15%", "20%", "25%"};
constexpr int kVolumeStepValues[] = {1, 2, 5, 10, 15, 20, 25};  // percent
constexpr const char* kLanguageItems[] = {"English", "Français"};
constexpr const char* kFormatItems[] = {"WAV (lossless)", "MP3", "OGG Vorbis", "FLAC (lossless)"};
constexpr const char* kBitrateItems[] = {"128 kbps", "160 kbps", "192 kbps",
                                         "224 kbps", "256 kbps", "320 kbps"};
constexpr int kBitrateValues[] = {128, 160, 192, 224, 256, 320};
constexpr const char* kRateStepItems[] = {"0.01x", "Semitone"};
constexpr const char* kReverbItems[] = {"Off", "Freeverb (Musical)", "DX8 (DirectX)",
                                        "I3DL2 (Environmental)"};
constexpr const char* kBufferItems[] = {"100 ms", "200 ms", "300 ms", "500 ms", "1000 ms", "2000 ms"};
constexpr int kBufferValues[] = {100, 200, 300, 500, 1000, 2000};
constexpr const char* kUpdatePeriodItems[] = {"5 ms", "10 ms", "20 ms", "50 ms", "100 ms", "200 ms"};
constexpr int kUpdatePeriodValues[] = {5, 10, 20, 50, 100, 200};
constexpr const char* kAlgorithmItems[] = {"SoundTouch (BASS_FX) - Fast, good for speech",
                                           "Speedy (Google) - Nonlinear speech speedup",
                                           "Signalsmith Stretch - High quality time/pitch"};
constexpr const char* kFilterLengthItems[] = {"8", "16", "32", "64", "128"};
constexpr int kFilterLengthValues[] = {8, 16, 32, 64, 128};
constexpr const char* kInterpolationItems[] = {"Linear", "Cubic", "Shannon"};
constexpr const char* kPresetItems[] = {"Default (higher quality)", "Cheaper (lower CPU)"};

// Each entry reads {id, items, values, fallback_item}; every values array shown has as many
// entries as its items, which ValueOfItem relies on since it checks the index only against items.
constexpr OptionList kLists[] = {
    {505, kRememberItems, kRememberValues, 0},
    {506, kVolumeStepItems, kVolumeStepValues, 1},
    {1310, kLanguageItems, {}, 0},
    {833, kFormatItems, {}, -1},
    {834, kBitrateItems, kBitrateValues, 2},
    {554, kRateStepItems, {}, -1},
    {560, kReverbItems, {}, -1},
    {570, kBufferItems, kBufferValues, 3},
    {571, kUpdatePeriodItems, kUpdatePeriodValues, 4},
    {572, kAlgorithmItems, {}, -1},
    {581, kFilterLengthItems, kFilterLengthValues, 2},
    {587, kInterpolationItems, {}, -1},
    {615, kPresetItems, {}, -1},
};

}  // namespace

std::span<const OptionList> OptionLists() { return kLists; }

const OptionList* FindOptionList(int id) {
  for (const OptionList& list : kLists) {
    if (list.id == id) return &list;
  }
  return nullptr;
}

// Example: for 505, value 20 is found at index 3 ("20 minutes") while 25 matches nothing and gives
// the fallback 0 ("Off"); for 833, which has no values, 2 selects "OGG Vorbis" and 7 gives -1.
int ItemOfValue(const OptionList& list, int value) {
  if (list.values.empty()) {
    return value >= 0 && value < static_cast<int>(list.items.size()) ? value : list.fallback_item;
  }
  for (std::size_t i = 0; i < list.values.size(); ++i) {
    if (list.values[i] == value) return static_cast<int>(i);
  }
  return list.fallback_item;
}

// Example: item 2 of 834 gives 192; item 6, or -1, is out of range and gives nullopt, while a list
// without values gives the index back.
std::optional<int> ValueOfItem(const OptionList& list, int item) {
  if (item < 0 || item >= static_cast<int>(list.items.size())) return std::nullopt;
  if (list.values.empty()) return item;
  return list.values[static_cast<std::size_t>(item)];
}

}  // namespace kestrel
