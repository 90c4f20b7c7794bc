#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/event_form.h"
#include "storage/database_records.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// The scheduled event editor: a new event, or one that is stored. It stores the event itself on
// OK and stays open, saying why, while a field is wrong or the store refuses. Control names
// follow the design's ids: the dialog "id_880", name "id_881", action "id_882", source "id_883",
// file "id_884" with its browse button "id_885", station "id_886", date "id_887", time "id_888",
// repeat "id_889", Enabled "id_890", duration "id_891", stop "id_892", OK "id_1", Cancel "id_2".
namespace kestrel {

class EventEditor : public QDialog {
 public:
  // `editing`: the stored event to change; none: a new one.
  EventEditor(QWidget* owner, std::optional<ScheduledEvent> editing);

 private:
  void ShowSourceFields();
  void Browse();
  EventForm ReadForm() const;
  void Confirm();
  QWidget* FieldOf(FormField field) const;

  std::optional<ScheduledEvent> editing_;
  std::optional<ScheduledEvent> opened_as_shown_;  // what the controls said when it opened
  std::vector<RadioFavorite> favorites_;
  QLineEdit* name_ = nullptr;
  QComboBox* action_ = nullptr;
  QComboBox* source_ = nullptr;
  QLineEdit* file_ = nullptr;
  QPushButton* browse_ = nullptr;
  QComboBox* radio_ = nullptr;
  QDateEdit* date_ = nullptr;
  QTimeEdit* time_ = nullptr;
  QComboBox* repeat_ = nullptr;
  QLineEdit* duration_ = nullptr;
  QComboBox* stop_ = nullptr;
  QCheckBox* enabled_ = nullptr;
};

// Runs the editor; true when an event was stored.
bool EditScheduledEvent(QWidget* owner, std::optional<ScheduledEvent> editing);

}  // namespace kestrel
