#pragma once

#include <functional>

class QDialog;
class QDialogButtonBox;

// The OK and Cancel row of the program's small entry dialogs, named by the design's ids: OK
// ("id_1", the default button) runs `confirm`, which checks the entry and accepts the dialog when
// it is good; Cancel ("id_2") rejects it. The caller places the row in its layout.
namespace kestrel {

QDialogButtonBox* OkCancelButtons(QDialog& dialog, std::function<void()> confirm);

}  // namespace kestrel
