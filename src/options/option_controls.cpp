/*
 * Describes the Options dialog as constant data: thirteen tab captions and one flat array holding
 * every control, each tagged with the page it sits on. A control's page number indexes the caption
 * table, and the array runs page by page in tab order, each label placed just before the field it
 * names. The dialog and its layout checks read the tables through spans, and FindOptionControl
 * looks up a single entry by id. In captions and labels, "&" marks the letter of the access key.
 */
#include "options/option_controls.h"

#include <iterator>

#include "i18n/hint_texts.h"

namespace kestrel {
namespace {

using K = ControlKind;

// Sized by kOptionsPageCount, so a fourteenth caption fails to compile and a missing one would
// leave a null pointer; entry n captions every control whose page is n, so 4 is "Movement" and 12
// is "MIDI".
constexpr const char* kPageCaptions[kOptionsPageCount] = {
    "Playback", "Recording", "Downloads", "Speech", "Movement", "Global Hotkeys", "Effects",
    "Advanced", "YouTube", "SoundTouch", "Speedy", "Signalsmith", "MIDI"};

// Each entry reads {page, id, kind, label, width}: {0, 502, K::kList, nullptr, 188} is a drop-down
// on Playback, opt::kDevice, with no text of its own and 188 dialog units of room, named by the
// label 1000 just before it. Only labels, check boxes and buttons carry text; every field has
// nullptr. An id changed here has to change with its opt constant. The Movement boxes run in the
// same order as kSeekUnitBoxes, and the page-8 label 1072 takes its text from kApiKeyConsoleLabel,
// the only label here that is not a literal.
constexpr OptionControl kControls[] = {
    // 0 Playback
    {0, 1000, K::kLabel, "&Output device:", 55},
    {0, 502, K::kList, nullptr, 188},
    {0, 503, K::kCheckBox, "&Allow volume above 100%", 160},
    {0, 504, K::kCheckBox, "&Remember playback state on exit", 180},
    {0, 1001, K::kLabel, "Remember p&osition if longer than:", 125},
    {0, 505, K::kList, nullptr, 118},
    {0, 531, K::kCheckBox, "&Bring window to front when opening files", 230},
    {0, 532, K::kCheckBox, "&Load all files in folder when opening single file", 260},
    {0, 539, K::kCheckBox, "&Minimize to system tray", 155},
    {0, 507, K::kCheckBox, "Show &track name in window title", 220},
    {0, 901, K::kCheckBox, "Auto-ad&vance to next playlist item", 150},
    {0, 904, K::kCheckBox, "&Follow playback in playlist dialog", 180},
    {0, 998, K::kCheckBox, "Check for &updates on startup", 170},
    {0, 999, K::kCheckBox, "Allow &multiple instances", 150},
    {0, 548, K::kCheckBox, "Register all supported &file types", 180},
    {0, 903, K::kLabel, "Re&wind on pause (ms):", 95},
    {0, 902, K::kNumberEdit, nullptr, 30},
    {0, 1002, K::kLabel, "Volu&me step:", 65},
    {0, 506, K::kList, nullptr, 55},
    {0, 1311, K::kLabel, "Lan&guage:", 40},
    {0, 1310, K::kList, nullptr, 90},
    // 1 Recording
    {1, 1010, K::kLabel, "Record audio output to file. Press R to toggle recording.", 320},
    {1, 1011, K::kLabel, "&Output folder:", 65},
    {1, 830, K::kEdit, nullptr, 140},
    {1, 831, K::kButton, "&Browse...", 50},
    {1, 1012, K::kLabel, "Filename &template:", 85},
    {1, 832, K::kEdit, nullptr, 120},
    {1, 1013, K::kLabel, "(Uses strftime format: %Y=year, %m=month, %d=day, %H=hour, %M=min, %S=sec)", 290},
    {1, 1014, K::kLabel, "&Format:", 35},
    {1, 833, K::kList, nullptr, 70},
    {1, 1015, K::kLabel, "&Bitrate:", 30},
    {1, 834, K::kList, nullptr, 70},
    {1, 1016, K::kLabel, "(Bitrate only applies to MP3 and OGG formats)", 200},
    // 2 Downloads
    {2, 1020, K::kLabel, "Configure podcast episode download settings.", 290},
    {2, 1021, K::kLabel, "&Downloads folder:", 115},
    {2, 980, K::kReadOnlyEdit, nullptr, 205},
    {2, 981, K::kButton, "&Browse...", 50},
    {2, 982, K::kCheckBox, "&Organize downloads into folders by feed title", 260},
    // 3 Speech
    {3, 1030, K::kLabel, "Configure speech feedback for various events.", 230},
    {3, 840, K::kCheckBox, "&Announce track changes", 150},
    {3, 841, K::kCheckBox, "Speak &volume when adjusted", 170},
    {3, 842, K::kCheckBox, "Speak &effect value when adjusted", 210},
    {3, 843, K::kCheckBox, "Announce YouTube effects activation", 260},
    // 4 Movement
    {4, 1040, K::kLabel, "Seek amounts (use , and . to cycle):", 260},
    {4, 510, K::kCheckBox, "&1 second", 60},
    {4, 511, K::kCheckBox, "&5 seconds", 60},
    {4, 512, K::kCheckBox, "1&0 seconds", 60},
    {4, 513, K::kCheckBox, "&30 seconds", 60},
    {4, 514, K::kCheckBox, "1 &minute", 60},
    {4, 515, K::kCheckBox, "5 m&inutes", 60},
    {4, 516, K::kCheckBox, "10 min&utes", 60},
    {4, 545, K::kCheckBox, "3&0 minutes", 60},
    {4, 546, K::kCheckBox, "1 &hour", 60},
    {4, 517, K::kCheckBox, "1 &track", 60},
    {4, 518, K::kCheckBox, "5 t&racks", 60},
    {4, 519, K::kCheckBox, "10 trac&ks", 60},
    {4, 900, K::kCheckBox, "1 c&hapter (if available)", 110},
    // 5 Global Hotkeys
    {5, 544, K::kCheckBox, "&Enable global hotkeys", 140},
    {5, 540, K::kListBox, nullptr, 246},
    {5, 541, K::kButton, "&Add...", 50},
    {5, 542, K::kButton, "&Edit...", 50},
    {5, 543, K::kButton, "&Remove", 50},
    // 6 Effects
    {6, 1050, K::kLabel, "Stream effects ([ ] to cycle, Up/Down to adjust):", 280},
    {6, 550, K::kCheckBox, "&Volume (0-400%)", 100},
    {6, 551, K::kCheckBox, "&Pitch (-12 to +12 semitones)", 140},
    {6, 552, K::kCheckBox, "&Tempo (-50% to +100%)", 120},
    {6, 553, K::kCheckBox, "Playback &Rate (0.5x - 2x)", 120},
    {6, 1051, K::kLabel, "Step:", 25},
    {6, 554, K::kList, nullptr, 70},
    {6, 1052, K::kLabel, "DSP effects (enable to add their parameters to cycle list):", 260},
    {6, 1053, K::kLabel, "Re&verb:", 60},
    {6, 560, K::kList, nullptr, 140},
    {6, 561, K::kCheckBox, "&Echo", 60},
    {6, 562, K::kCheckBox, "E&Q (Bass/Mid/Treble)", 110},
    {6, 563, K::kCheckBox, "&Compressor", 70},
    {6, 564, K::kCheckBox, "&Stereo Width (0-200%)", 110},
    {6, 565, K::kCheckBox, "Ce&nter Cancel (-100 to +100%)", 160},
    {6, 566, K::kCheckBox, "&3D Audio (HRTF/Binaural)", 120},
    {6, 920, K::kCheckBox, "Co&nvolution Reverb", 90},
    {6, 1054, K::kLabel, "IR File:", 42},
    {6, 921, K::kReadOnlyEdit, nullptr, 70},
    {6, 922, K::kButton, "...", 18},
    {6, 1055, K::kLabel, "&HRTF file (SOFA, empty: the system's own):", 190},
    {6, 923, K::kEdit, nullptr, 120},
    {6, 924, K::kButton, "...", 18},
    // 7 Advanced
    {7, 1060, K::kLabel, "Audio buffer settings (changes apply on next file load):", 290},
    {7, 1061, K::kLabel, "&Buffer size:", 80},
    {7, 570, K::kList, nullptr, 100},
    {7, 1062, K::kLabel, "&Update period:", 95},
    {7, 571, K::kList, nullptr, 100},
    {7, 1063, K::kLabel, "Lower values reduce latency but may cause audio glitches.", 300},
    {7, 1064, K::kLabel, "Tempo/pitch &algorithm (changes apply on next file load):", 260},
    {7, 572, K::kList, nullptr, 200},
    {7, 1065, K::kLabel, "EQ frequencies (Hz) - changes apply on next EQ enable:", 290},
    {7, 1066, K::kLabel, "Bass (20-500):", 65},
    {7, 573, K::kNumberEdit, nullptr, 35},
    {7, 1067, K::kLabel, "Mid (200-5k):", 70},
    {7, 574, K::kNumberEdit, nullptr, 25},
    {7, 1068, K::kLabel, "Treble (2k-20k):", 65},
    {7, 575, K::kNumberEdit, nullptr, 45},
    {7, 576, K::kCheckBox, "&Legacy volume (faster, but affects recordings)", 260},
    {7, 577, K::kCheckBox, "Disable &batch delay (only catches one file at a time)", 220},
    {7, 578, K::kButton, "Reset station/podcast &order to alphabetical", 260},
    // 8 YouTube
    {8, 1071, K::kLabel, "YouTube Data &API key (optional, enables search):", 260},
    {8, 762, K::kPasswordEdit, nullptr, 256},
    {8, 1072, K::kLabel, kApiKeyConsoleLabel, 200},
    {8, 1073, K::kLabel, "Without API key, yt-dlp will be used for search (slower).", 270},
    {8, 763, K::kCheckBox, "Clear cache when Kestrel closes", 230},
    {8, 764, K::kButton, "Clear cache now...", 100},
    {8, 766, K::kLabel, "Limit cache size (MB, 0 = unlimited):", 145},
    {8, 765, K::kNumberEdit, nullptr, 50},
    // 9 SoundTouch
    {9, 1080, K::kLabel, "SoundTouch settings (changes apply on next file load):", 220},
    {9, 580, K::kCheckBox, "&Anti-alias filter", 100},
    {9, 1081, K::kLabel, "AA filter &length:", 90},
    {9, 581, K::kList, nullptr, 60},
    {9, 582, K::kCheckBox, "&Quick algorithm (lower quality, less CPU)", 210},
    {9, 586, K::kCheckBox, "&Prevent click (reduces artifacts)", 170},
    {9, 1082, K::kLabel, "&Interpolation:", 65},
    {9, 587, K::kList, nullptr, 80},
    {9, 1083, K::kLabel, "&Sequence (ms):", 55},
    {9, 583, K::kNumberEdit, nullptr, 35},
    {9, 1084, K::kLabel, "See&k window:", 50},
    {9, 584, K::kNumberEdit, nullptr, 35},
    {9, 1085, K::kLabel, "&Overlap:", 40},
    {9, 585, K::kNumberEdit, nullptr, 25},
    {9, 1086, K::kLabel, "(0 = automatic for Sequence/Seek window)", 200},
    // 10 Speedy
    {10, 1090, K::kLabel, "Google Speedy algorithm settings:", 200},
    {10, 1091, K::kLabel, "Speedy uses nonlinear speedup optimized for speech.", 290},
    {10, 1092, K::kLabel, "It compresses vowels more than consonants for clarity.", 290},
    {10, 610, K::kCheckBox, "&Enable nonlinear speedup (recommended for speech)", 270},
    // 11 Signalsmith
    {11, 1100, K::kLabel, "Signalsmith Stretch settings (changes apply on next file load):", 280},
    {11, 1101, K::kLabel, "&Quality preset:", 80},
    {11, 615, K::kList, nullptr, 120},
    {11, 1102, K::kLabel, "&Tonality limit (Hz, 0 = auto):", 140},
    {11, 616, K::kNumberEdit, nullptr, 50},
    {11, 1103, K::kLabel, "Higher tonality limits preserve more harmonics during pitch shift.", 295},
    {11, 1104, K::kLabel, "Use 0 for automatic, or 4000-8000 for speech, 8000-16000 for music.", 300},
    // 12 MIDI
    {12, 1110, K::kLabel, "MIDI playback settings (BASSMIDI):", 150},
    {12, 1111, K::kLabel, "&SoundFont (.sf2/.sf3):", 100},
    {12, 620, K::kEdit, nullptr, 200},
    {12, 621, K::kButton, "&Browse...", 50},
    {12, 1112, K::kLabel, "Ma&x voices (polyphony):", 125},
    {12, 622, K::kNumberEdit, nullptr, 40},
    {12, 1113, K::kLabel, "(1-1000, default 128)", 105},
    {12, 623, K::kCheckBox, "Use s&inc interpolation (higher quality, more CPU)", 260},
};

}  // namespace

// The span views the static array, so it stays valid for the life of the program and always holds
// kOptionsPageCount captions, one per page number.
std::span<const char* const> OptionsPageCaptions() { return kPageCaptions; }
// Also a view of static data: its length is the number of entries in kControls, in the
// page-by-page order written above, which callers take as tab order.
std::span<const OptionControl> OptionControls() { return kControls; }

// A linear scan that returns the first entry with the id, or nullptr when none has it; opt::kOk
// (1), opt::kCancel (2) and opt::kTabs (501) have no entry here, so they give nullptr.
const OptionControl* FindOptionControl(int id) {
  for (const OptionControl& control : kControls) {
    // Example: 505 stops at the Playback list of width 118; the pointer is into the static table,
    // so it never dangles and must not be freed.
    if (control.id == id) return &control;
  }
  return nullptr;
}

}  // namespace kestrel
