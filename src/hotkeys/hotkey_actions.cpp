/*
 * Holds the fixed table of hotkey actions and answers lookups into it by index, turning an index
 * outside the table into command 0 or an empty name instead of reading past the end.
 */
#include "hotkeys/hotkey_actions.h"

#include <iterator>

#include "storage/settings.h"

namespace kestrel {
namespace {

// Command ids are the main window's (app/command_ids.h names them; they never change, since
// menus, logs and stored hotkeys rely on them). This library sits far below the program, so the
// rows hold the numbers; the program's tests check every row against the named ids.
constexpr HotkeyAction kActions[] = {
    {201, "Play/Pause"},                  // 0
    {212, "Play"},                        // 1
    {213, "Pause"},                       // 2
    {202, "Stop"},                        // 3
    {203, "Previous Track"},              // 4
    {204, "Next Track"},                  // 5
    {205, "Seek Backward"},               // 6
    {206, "Seek Forward"},                // 7
    {220, "Previous Seek Unit"},          // 8
    {221, "Next Seek Unit"},              // 9
    {250, "Speak Seek Unit"},             // 10
    {207, "Volume Up"},                   // 11
    {208, "Volume Down"},                 // 12
    {209, "Speak Elapsed"},               // 13
    {210, "Speak Remaining"},             // 14
    {211, "Speak Total"},                 // 15
    {214, "Speak Now Playing"},           // 16
    {230, "Previous Effect"},             // 17
    {231, "Next Effect"},                 // 18
    {232, "Increase Effect"},             // 19
    {233, "Decrease Effect"},             // 20
    {240, "Toggle Volume"},               // 21
    {241, "Toggle Pitch"},                // 22
    {242, "Toggle Tempo"},                // 23
    {243, "Toggle Rate"},                 // 24
    {244, "Toggle Reverb"},               // 25
    {245, "Toggle Echo"},                 // 26
    {246, "Toggle EQ"},                   // 27
    {247, "Toggle Compressor"},           // 28
    {248, "Toggle Stereo Width"},         // 29
    {249, "Toggle Center Cancel"},        // 30
    {252, "Toggle Convolution Reverb"},   // 31
    {251, "Toggle 3D Audio"},             // 32
    {702, "Toggle Window"},               // 33
    {105, "YouTube Search"},              // 34
    {820, "Toggle Recording"},            // 35
    {215, "Toggle Shuffle"},              // 36
    {237, "Audio Device Menu"},           // 37
    {218, "Toggle Mute"},                 // 38
};
// Fails the build if a row is added or removed without changing kHotkeyActionCount, because a
// saved entry's action index is checked against that count.
static_assert(std::size(kActions) == kHotkeyActionCount,
              "the settings loader accepts exactly the action indexes of this table");

}  // namespace

std::span<const HotkeyAction> HotkeyActions() { return kActions; }
// Counted from the table itself, so by the assertion above it always equals kHotkeyActionCount.
int HotkeyActionCount() { return static_cast<int>(std::size(kActions)); }

int HotkeyActionCommand(int index) {
  // With 39 rows, indexes 0 to 38 are valid; -1 or 39 give 0, and OnHotkey posts nothing for a
  // command of 0.
  if (index < 0 || index >= HotkeyActionCount()) return 0;
  return kActions[index].command;
}

const char* HotkeyActionName(int index) {
  // Returns an empty string literal rather than a null pointer, so HotkeyLine can hand the result
  // straight to Translate.
  if (index < 0 || index >= HotkeyActionCount()) return "";
  return kActions[index].name;
}

}  // namespace kestrel
