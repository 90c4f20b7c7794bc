/*
 * Connects the Options dialog's seams to the running program. InstallOptionsHooks hands the dialog
 * its callbacks: the window title refresh, the menu relabel, file-type registration and
 * unregistration that report failures, the impulse-response loader and YouTube cache clearing.
 * RemoveOptionsHooks puts empty ones in their place, and must run before the main window goes
 * away.
 */
#include "app/options_commands.h"

#include "app/main_window.h"
#include "app/shell_state.h"
#include "app/window_title.h"
#include "base/message_box.h"
#include "effects/effect_chain.h"
#include "options/options_dialog.h"
#include "options/options_seams.h"
#include "system/file_types.h"
#include "ui/relabel.h"
#include "youtube/play_youtube.h"

namespace kestrel {
namespace {

// The Options dialog's file-types step: a registration that could not write its files is said,
// never passed over as done.
bool SayWhenFileTypesFailed(const FileTypeOutcome& outcome) {
  // A failed outcome shows its problem text in an error box, and the same flag is returned so the
  // dialog knows the step did not happen.
  if (!outcome.done) ShowMessageBox({outcome.problem, "Kestrel", MessageIcon::Error});
  return outcome.done;
}

}  // namespace

void CommandOptionsDialog(int, std::int64_t) { ShowOptionsDialog(Shell().main_window); }

void InstallOptionsHooks(QWidget& main_window) {
  // The lambda keeps only this pointer, so the widget must outlive the hooks until
  // RemoveOptionsHooks clears them.
  QWidget* window = &main_window;
  InstallMainWindowHooks({RefreshWindowTitle, [window] { RelabelMenu(*window); }});
  InstallFileTypeRegistration({[] { return SayWhenFileTypesFailed(RegisterAllFileTypes()); },
                               [] { return SayWhenFileTypesFailed(UnregisterAllFileTypes()); }});
  // Only kFailed counts as failure; every other load outcome tells the dialog the file was taken.
  InstallImpulseResponseLoader(
      [](const std::string& path) { return UseImpulseResponse(path) != ImpulseLoad::kFailed; });
  InstallYouTubeCacheClearing(youtube::ClearYouTubeCacheCommand);
}

void RemoveOptionsHooks() {
  InstallMainWindowHooks({});
  InstallFileTypeRegistration({});
  InstallImpulseResponseLoader(nullptr);
  InstallYouTubeCacheClearing(nullptr);
}

}  // namespace kestrel
