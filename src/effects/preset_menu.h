#pragma once

class QMenu;
class QWidget;

// The effect presets pop-up menu (key P) and the dialog that names a new preset.
namespace kestrel {

// Fills `menu`: one item per preset (at most 100) with command ids 7000 + i, a separator and the
// submenu "&Delete preset" with the same names under 7100 + i; with no presets one greyed item
// "(No presets saved)". Then a separator and "&Save current as new preset..." (7200). Each item
// is named "id_<command>" and carries its command id as data.
void BuildPresetMenu(QMenu& menu);

// Shows the menu at the mouse pointer when it lies inside the main window, else 20 and 40 pixels
// in from the window's top left corner, and sends the command chosen to the main window.
void ShowPresetMenu(QWidget* main_window);

// "Save Effect Preset": "Preset &name:" and its field (focused, up to 127 characters), OK and
// Cancel. After OK the name is cleaned and the current effects are saved under it, which is said.
// Controls: the dialog "id_7300", the field "id_7301", OK "id_1", Cancel "id_2".
void ShowSavePresetDialog(QWidget* owner);

}  // namespace kestrel
