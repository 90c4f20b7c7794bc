#pragma once

#include <QDialog>
#include <vector>

#include "storage/database_records.h"

class QListWidget;

// The Scheduler dialog (File > Schedule..., Ctrl+S): the scheduled events, one line each
// ("[On] News - Record @ 2025-03-01 18:00 (Daily) [30 min]"). Enter or a double click switches
// the chosen event on or off, Delete removes it, Escape closes; Add and Edit open the editor.
// Control names follow the design's ids: the dialog "id_870", the list "id_871", Add "id_872",
// Edit "id_873", Close "id_2".
namespace kestrel {

class SchedulerDialog : public QDialog {
 public:
  explicit SchedulerDialog(QWidget* owner);

 private:
  void Fill(int select_row);
  void ToggleSelected();
  void RemoveSelected();
  void AddEvent();
  void EditSelected();

  QListWidget* list_ = nullptr;
  std::vector<ScheduledEvent> events_;
};

// Command 108.
void ShowSchedulerDialog(QWidget* owner);

}  // namespace kestrel
