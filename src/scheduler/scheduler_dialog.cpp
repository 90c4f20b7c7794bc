/*
 * Shows the stored scheduled events one per line and keeps `events_` in step with the list rows,
 * so a row index finds its event's id. Toggle, remove, add and edit each change the store first.
 * They then rebuild the rows with Fill and speak what happened. A store call that fails leaves the
 * list as it was and says nothing. Toggle and edit read the event again by id before acting,
 * because the running schedule may have changed it since the list was filled. Enter, Delete and
 * Escape reach the list through HandleListKeys.
 */
#include "scheduler/scheduler_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "i18n/translate.h"
#include "scheduler/event_editor.h"
#include "scheduler/event_form.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "ui/list_keys.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

constexpr const char* kListLabel = "Scheduled events (Enter = toggle, Delete = remove, Escape = close):";

// Takes the whole byte range with its explicit length, so the conversion does not stop at an
// embedded NUL.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

SchedulerDialog::SchedulerDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("id_870"));
  setWindowTitle(QStringLiteral("Scheduler"));

  auto* label = new QLabel(QString::fromUtf8(kListLabel), this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("id_871"));
  label->setBuddy(list_);
  auto* add = new QPushButton(QStringLiteral("&Add..."), this);
  add->setObjectName(QStringLiteral("id_872"));
  auto* edit = new QPushButton(QStringLiteral("&Edit..."), this);
  edit->setObjectName(QStringLiteral("id_873"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("id_2"));
  for (QPushButton* button : {add, edit, close}) button->setAutoDefault(false);  // Enter belongs to the list
  connect(add, &QPushButton::clicked, this, [this] { AddEvent(); });
  connect(edit, &QPushButton::clicked, this, [this] { EditSelected(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ToggleSelected(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(edit);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 6, 7, 6);
  layout->addWidget(label);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  setMinimumSize(300, 200);
  setSizeGripEnabled(true);

  RelabelDialog(*this);
  list_->setAccessibleName(Text(Translate(kListLabel)));
  // The three actions are given in the order the label names them: Enter toggles, Delete removes,
  // Escape closes.
  HandleListKeys(*list_, {[this] { ToggleSelected(); }, [this] { RemoveSelected(); }, [this] { reject(); }});
  Fill(0);
  list_->setFocus();
}

// Reads every event again and rebuilds the rows, so row i always shows events_[i]. The wanted row
// is clamped into range: after removing the last of three rows, Fill(2) with two events left
// selects row 1. An empty store leaves nothing selected.
void SchedulerDialog::Fill(int select_row) {
  events_ = ListScheduledEvents();
  list_->clear();
  for (const ScheduledEvent& event : events_) list_->addItem(Text(event.label));
  if (events_.empty()) return;
  list_->setCurrentRow(std::clamp(select_row, 0, static_cast<int>(events_.size()) - 1));
}

void SchedulerDialog::ToggleSelected() {
  const int row = list_->currentRow();
  // currentRow() is -1 when nothing is selected, so this also covers an empty list.
  if (row < 0 || row >= static_cast<int>(events_.size())) return;
  // Flipped as it is stored now: the schedule may have switched a one-time event off meanwhile.
  const std::optional<ScheduledEvent> event = FindScheduledEvent(events_[static_cast<std::size_t>(row)].id);
  if (!event) return;
  const bool enabled = !event->enabled;
  // A change the store did not take leaves the list as it was, and nothing is claimed.
  if (!SetScheduledEventEnabled(event->id, enabled)) return;
  Speak(Translate(enabled ? "Enabled" : "Disabled"), true);
  Fill(row);
}

void SchedulerDialog::RemoveSelected() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(events_.size())) return;
  if (!DeleteScheduledEvent(events_[static_cast<std::size_t>(row)].id)) return;
  Speak(Translate("Schedule removed"), true);
  // Passing the same row leaves the cursor where it was, now on the event after the one removed,
  // or on the new last event.
  Fill(row);
}

void SchedulerDialog::AddEvent() {
  // Nothing is refilled or spoken when the editor returns false.
  if (!EditScheduledEvent(this, std::nullopt)) return;
  Fill(list_->currentRow());
  Speak(Translate("Schedule added"), true);
  list_->setFocus();
}

void SchedulerDialog::EditSelected() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(events_.size())) {
    Speak(Translate("No schedule selected"), true);
    return;
  }
  // The row as it is now, not as it was listed: the schedule may have fired it meanwhile.
  const int id = events_[static_cast<std::size_t>(row)].id;
  const std::optional<ScheduledEvent> event = FindScheduledEvent(id);
  if (!event || !EditScheduledEvent(this, event)) return;
  Fill(row);
  // The list is in time order: the event may have moved.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    // When the id is gone from the refilled list, for example because the event was deleted
    // meanwhile, the selection stays on the clamped row that Fill chose.
    if (events_[i].id == id) list_->setCurrentRow(static_cast<int>(i));
  }
  Speak(Translate("Schedule updated"), true);
  list_->setFocus();
}

// Modal: the dialog lives on the stack and is destroyed when exec returns.
void ShowSchedulerDialog(QWidget* owner) {
  SchedulerDialog dialog(owner);
  dialog.exec();
}

}  // namespace kestrel
