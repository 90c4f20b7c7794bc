/*
 * Handlers for the shell commands: exiting, opening the readme or manual with the desktop's
 * viewer, toggling keyboard help and shuffle. They act on Shell() state and do nothing with the
 * main window when none exists.
 */
#include "app/shell_commands.h"

#include "app/main_window.h"
#include "app/shell_state.h"
#include "base/app_paths.h"
#include "base/message_box.h"
#include "diag/logger.h"
#include "i18n/translate.h"
#include "playlist/navigation.h"
#include "speech/speech.h"
#include "system/install_layout.h"
#include "ui/desktop_opener.h"

namespace kestrel {
namespace {

// The document is looked up in DocsFolder. If opening fails, the callback logs the reason and
// shows a translated warning. The path is captured by copy, so it stays valid after this function
// returns.
void OpenDocument(const char* file_name, const char* failure, const char* caption) {
  const auto path = DocsFolder() / file_name;
  OpenWithDesktop(path, [path, failure, caption](const std::string& reason) {
    LogFormat("SHELL", "could not open %s: %s", path.c_str(), reason.c_str());
    ShowMessageBox({Translate(failure), Translate(caption), MessageIcon::Warning});
  });
}

}  // namespace

void CommandExit(int, std::int64_t) {
  // Closing the window is the exit path; with no window there is nothing to close.
  if (Shell().main_window) Shell().main_window->close();
}

void CommandReadme(int, std::int64_t) {
  OpenDocument("readme.txt",
               "Could not open readme.txt. Make sure the docs folder is present alongside Kestrel.exe.",
               "Readme");
}

void CommandManual(int, std::int64_t) {
  // Only "fr" gets the French manual; every other language gets the English one.
  OpenDocument(LanguageCode() == "fr" ? "manual_fr.html" : "manual_en.html",
               "Could not open the manual. Make sure the docs folder is present alongside Kestrel.exe.",
               "Manual");
}

void CommandKeyboardHelp(int, std::int64_t) {
  // Flips the flag and speaks the new state, so the change is heard without looking.
  Shell().keyboard_help = !Shell().keyboard_help;
  Speak(Translate(Shell().keyboard_help ? "Keyboard help on" : "Keyboard help off"));
}

void CommandShuffle(int, std::int64_t) {
  // ToggleShuffle returns the new state, which the menu check mark then follows.
  const bool shuffle = ToggleShuffle();
  if (Shell().main_window) Shell().main_window->SetShuffleChecked(shuffle);
}

}  // namespace kestrel
