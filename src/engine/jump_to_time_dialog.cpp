/*
 * Asks for a time to jump to, starting from the current position, and seeks there when the dialog
 * is accepted.
 */
#include "engine/jump_to_time_dialog.h"

#include <QLineEdit>

#include "engine/transport.h"
#include "tags/jump_to_time.h"
#include "tags/time_text.h"
#include "ui/line_entry_dialog.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

// The field holds what the design's 64-unit buffer held: 63 UTF-16 units.
constexpr int kTimeFieldLength = 63;

}  // namespace

JumpToTimeDialog::JumpToTimeDialog(QWidget* owner) : QDialog(owner) {
  time_field_ = BuildLineEntryDialog(*this, 660, "Jump to Time",
                                     "Enter &time (mm:ss or hh:mm:ss):", 661, kTimeFieldLength,
                                     280, [this] { AcceptEntry(); });

  RelabelDialog(*this);
  // Prefilled with the current position and selected, so typing replaces it and Enter alone keeps
  // it.
  time_field_->setText(QString::fromStdString(TimeText(CurrentPositionSeconds())));
  time_field_->selectAll();
  time_field_->setFocus();
}

void JumpToTimeDialog::AcceptEntry() {
  // Anything past the field's length is cut off before parsing.
  entered_seconds_ = ParseJumpTime(time_field_->text().left(kTimeFieldLength).toStdString());
  accept();
}

void ShowJumpToTimeDialog(QWidget* owner) {
  JumpToTimeDialog dialog(owner);
  if (dialog.exec() != QDialog::Accepted) return;
  const double seconds = dialog.EnteredSeconds();
  // Only results of zero and above seek; a negative one leaves the position as it was.
  if (seconds >= 0) SeekTo(seconds);
}

}  // namespace kestrel
