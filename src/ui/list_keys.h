#pragma once

#include <functional>

class QWidget;

// Enter, Delete and Escape in a dialog's list box belong to the list: Enter acts on the chosen
// row instead of pressing the dialog's default button, Delete removes it, Escape closes. The list
// takes them before anything else sees them; a key without a handler passes on as usual.
namespace kestrel {

struct ListKeyHandlers {
  std::function<void()> enter;    // Return or the keypad's Enter
  std::function<void()> remove;   // Delete
  std::function<void()> escape;
};

// Installs the handlers on `list` for as long as it lives.
void HandleListKeys(QWidget& list, ListKeyHandlers handlers);

}  // namespace kestrel
