/*
 * Keeps the global-hotkey state for the user-interface thread: the installed registrar, the
 * installed editor dialog, and the ids of entries the system refused. Registering passes the media
 * keys and, when the switch is on, every entry of TheSettings().hotkeys to the registrar, and
 * records the refusals that HotkeyLine later shows. The Options operations change the settings
 * list, re-register what they touched and then save, telling the user when the file cannot be
 * written. A pressed hotkey's id is mapped back to a command, first among the media keys and then
 * among the entries, and posted to the main window.
 */
#include "hotkeys/global_hotkeys.h"

#include <iterator>
#include <set>

#include "base/message_box.h"
#include "base/post_to_ui.h"
#include "diag/logger.h"
#include "diag/not_built.h"
#include "hotkeys/hotkey_actions.h"
#include "hotkeys/key_table.h"
#include "i18n/translate.h"
#include "storage/hotkey_store.h"

namespace kestrel {
namespace {

// Play/pause, stop, previous and next, under the ids the main window has always used for them.
constexpr MediaKey kMediaKeys[] = {
    {0x7F00, 0xB3, 201},
    {0x7F01, 0xB2, 202},
    {0x7F02, 0xB1, 203},
    {0x7F03, 0xB0, 204},
};

// Shared by every function here; refused only ever holds ids whose latest registration attempt
// failed.
struct HotkeyState {
  HotkeyRegistrar* registrar = nullptr;
  HotkeyEditor editor;
  std::set<int> refused;  // ids the system refused at their last registration
};

HotkeyState& TheState() {
  // Allocated once and never deleted, so the state stays reachable even from code that runs during
  // static destruction.
  static auto* state = new HotkeyState;
  return *state;
}

void RegisterEntry(const HotkeyEntry& entry) {
  HotkeyState& state = TheState();
  // Cleared before anything else, so an entry registered while no registrar is installed is not
  // left marked refused from an earlier attempt.
  state.refused.erase(entry.id);
  if (!state.registrar) return;
  if (!state.registrar->Register(entry.id, entry.modifiers, entry.key)) {
    state.refused.insert(entry.id);
    LogFormat("HOTKEYS", "%s is held by another program", HotkeyText(entry.modifiers, entry.key).c_str());
  }
}

void UnregisterEntry(int id) {
  HotkeyState& state = TheState();
  state.refused.erase(id);
  if (state.registrar) state.registrar->Unregister(id);
}

// Writes the switch and the list; a file that cannot be written is said, never passed over.
bool Save() {
  if (SaveHotkeys()) return true;
  ShowMessageBox({Translate("The hotkeys could not be saved: the settings file cannot be written."),
                  "Kestrel", MessageIcon::Error});
  return false;
}

}  // namespace

std::span<const MediaKey> MediaKeys() { return kMediaKeys; }

void InstallHotkeyRegistrar(HotkeyRegistrar* registrar) { TheState().registrar = registrar; }

void RegisterHotkeys() {
  HotkeyState& state = TheState();
  if (!state.registrar) LogNotBuiltOnce("global hotkeys on this desktop (no registrar)");
  // The media keys are registered even when the user's switch is off; only the entries below
  // depend on it.
  if (state.registrar) state.registrar->RegisterMediaKeys();
  const Settings& settings = TheSettings();
  if (!settings.hotkeys_enabled) return;
  for (const HotkeyEntry& entry : settings.hotkeys) RegisterEntry(entry);
}

void UnregisterHotkeys() {
  HotkeyState& state = TheState();
  if (state.registrar) state.registrar->UnregisterMediaKeys();
  for (const HotkeyEntry& entry : TheSettings().hotkeys) UnregisterEntry(entry.id);
  state.refused.clear();
}

bool IsHotkeyRefused(int id) { return TheState().refused.contains(id); }

// Media key ids are checked first, so if an entry ever carried a media key's id, the media key
// would win. Example: id 0x7F00 gives 201 without looking at the entries.
int HotkeyCommand(int hotkey_id) {
  for (const MediaKey& key : kMediaKeys) {
    if (key.id == hotkey_id) return key.command;
  }
  for (const HotkeyEntry& entry : TheSettings().hotkeys) {
    if (entry.id == hotkey_id) return HotkeyActionCommand(entry.action);
  }
  return 0;
}

void OnHotkey(int hotkey_id) {
  const int command = HotkeyCommand(hotkey_id);
  if (command != 0) PostCommand(command);
}

std::string HotkeyLine(const HotkeyEntry& entry) {
  std::string line = HotkeyText(entry.modifiers, entry.key) + " - " +
                     Translate(HotkeyActionName(entry.action));
  if (IsHotkeyRefused(entry.id)) line += " " + Translate("(in use by another program)");
  return line;
}

bool SetHotkeysEnabled(bool on) {
  Settings& settings = TheSettings();
  // Registrations change only when the switch actually flips, but the settings are saved either
  // way.
  if (settings.hotkeys_enabled != on) {
    settings.hotkeys_enabled = on;
    if (on) {
      RegisterHotkeys();
    } else {
      UnregisterHotkeys();  // the media keys too, until the next start
    }
  }
  return Save();
}

bool AddHotkey(HotkeyEntry entry) {
  entry.id = NextHotkeyId();
  TheSettings().hotkeys.push_back(entry);
  // Everything is unregistered and registered again rather than just the new entry, which also
  // re-registers the media keys and rebuilds the refused set.
  UnregisterHotkeys();
  RegisterHotkeys();
  return Save();
}

bool ReplaceHotkey(std::size_t index, const HotkeyEntry& values) {
  Settings& settings = TheSettings();
  if (index >= settings.hotkeys.size()) return false;
  HotkeyEntry& entry = settings.hotkeys[index];
  UnregisterEntry(entry.id);
  entry.modifiers = values.modifiers;
  entry.key = values.key;
  entry.action = values.action;
  // With the switch off the new combination is only stored; it is registered when the switch next
  // goes on.
  if (settings.hotkeys_enabled) RegisterEntry(entry);
  return Save();
}

bool RemoveHotkey(std::size_t index) {
  Settings& settings = TheSettings();
  if (index >= settings.hotkeys.size()) return false;
  UnregisterEntry(settings.hotkeys[index].id);
  settings.hotkeys.erase(settings.hotkeys.begin() + static_cast<std::ptrdiff_t>(index));
  return Save();
}

void InstallHotkeyEditor(HotkeyEditor editor) { TheState().editor = std::move(editor); }

bool EditHotkey(HotkeyEntry& entry, bool is_edit) {
  if (!TheState().editor) {
    LogNotBuiltOnce("the Assign Global Hotkey dialog (no user interface)");
    return false;
  }
  return TheState().editor(entry, is_edit);
}

}  // namespace kestrel
