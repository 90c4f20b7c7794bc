/*
 * Handlers for the output commands: a box listing the loaded plugins, the device menu over the
 * main window, and picking a device.
 */
#include "app/output_commands.h"

#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "base/message_box.h"
#include "engine/audio_output.h"
#include "engine/device_menu.h"
#include "engine/plugin_report.h"
#include "i18n/translate.h"

namespace kestrel {

void CommandPluginReport(int, std::int64_t) {
  ShowMessageBox({PluginReport(), Translate("Loaded Plugins"), MessageIcon::Information});
}

void CommandDeviceMenu(int, std::int64_t) { ShowDeviceMenu(Shell().main_window); }

// Device commands use consecutive ids, so kAudioDeviceFirst + 2 selects device 2.
void CommandSelectDevice(int id, std::int64_t) { SelectDevice(id - cmd::kAudioDeviceFirst); }

}  // namespace kestrel
