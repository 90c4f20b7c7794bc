#include "app/options_commands.h"

#include "app/main_window.h"
#include "app/shell_state.h"
#include "app/window_title.h"
#include "options/options_dialog.h"
#include "options/options_seams.h"
#include "ui/relabel.h"

namespace kestrel {

void CommandOptionsDialog(int, std::int64_t) { ShowOptionsDialog(Shell().main_window); }

void InstallOptionsHooks(QWidget& main_window) {
  QWidget* window = &main_window;
  InstallMainWindowHooks({RefreshWindowTitle, [window] { RelabelMenu(*window); }});
}

void RemoveOptionsHooks() { InstallMainWindowHooks({}); }

}  // namespace kestrel
