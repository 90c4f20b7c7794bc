#pragma once

#include <cstdint>

class QWidget;

// The Options dialog (command 103) and what the program installs for it and for the global
// hotkeys when its main window is created.
namespace kestrel {

void CommandOptionsDialog(int id, std::int64_t lparam);

// The main window's hooks the Options dialog calls (title, menu bar).
void InstallOptionsHooks(QWidget& main_window);
void RemoveOptionsHooks();

}  // namespace kestrel
