/*
 * Builds the scheduled-event dialog, fills it from a stored event or with defaults, and on OK
 * stores what it says. Confirm runs ReadForm, has EventFromForm check the result, and then adds or
 * updates the row; the dialog closes only after the store takes it. When editing, opened_as_shown_
 * keeps what the controls held at opening, so Confirm can pass it to MergeEdit with the row as it
 * is now and keep a due time or Enabled state that the schedule changed while the user left that
 * field alone. ShowSourceFields swaps the file row and the station box whenever the source choice
 * changes.
 */
#include "scheduler/event_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "base/file_pickers.h"
#include "base/message_box.h"
#include "i18n/translate.h"
#include "player/playlist.h"
#include "playlist/open_commands.h"
#include "scheduler/scheduler.h"
#include "storage/database.h"
#include "storage/ini_values.h"
#include "ui/ok_cancel_buttons.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

// The codes of each choice are their rows, in this order.
constexpr const char* kActionTexts[] = {"Playback", "Recording", "Both"};
// Row 1, Radio, is the source code that EventFromForm treats as a station event and that
// ShowSourceFields compares with kSourceRadio.
constexpr const char* kSourceTexts[] = {"File", "Radio"};
constexpr const char* kRepeatTexts[] = {"Once", "Daily", "Weekly", "Weekdays", "Weekends", "Monthly"};
constexpr const char* kStopTexts[] = {"Both", "Playback only", "Recording only"};

// QLineEdit counts this limit in characters, so the UTF-8 name that is stored can run to more
// bytes than this.
constexpr int kNameLength = 256;
// A new event starts one hour after the database clock.
constexpr int kSecondsPerHour = 3600;

// The length comes from the string itself, so no terminator is searched for and an empty string
// gives an empty QString.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// N is deduced from the array, so every text gets a row and each row index is the stored code of
// its choice.
template <std::size_t N>
QComboBox* ChoiceBox(QWidget* owner, const char* id, const char* const (&texts)[N]) {
  auto* box = new QComboBox(owner);
  box->setObjectName(QString::fromLatin1(id));
  for (const char* text : texts) box->addItem(Text(Translate(text)));
  box->setCurrentIndex(0);
  return box;
}

// A stored code as a row of its box; an unknown code shows the first choice.
void SelectCode(QComboBox* box, int code) { box->setCurrentIndex(code >= 0 && code < box->count() ? code : 0); }

// The label's buddy is the field that its ampersand key sends focus to.
QLabel* LabelFor(QWidget* owner, const char* text, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), owner);
  label->setBuddy(buddy);
  return label;
}

// A date or time field hands its focus to the text field inside it, which is what a screen
// reader meets: that field carries the label's name too.
void NameInnerField(QAbstractSpinBox* field, const QLabel* label) {
  // The label text is read here, after RelabelDialog has run in the constructor, so the field is
  // named with the label's final text.
  QString name = label->text();
  // The mnemonic marker is dropped from the spoken name: "&Date:" becomes "Date:".
  name.remove(QLatin1Char('&'));
  field->setAccessibleName(name);
  // If the field has no inner QLineEdit, only the outer field gets the name.
  if (auto* inner = field->findChild<QLineEdit*>()) inner->setAccessibleName(name);
}

std::string CurrentPlaylistItem() {
  const Playlist& playlist = ThePlaylist();
  // With no current item (index -1) or a stale index, the field starts empty, and EventFromForm
  // then rejects a file event until a file is chosen.
  if (playlist.current_index < 0 || playlist.current_index >= static_cast<int>(playlist.items.size())) return {};
  return playlist.items[static_cast<std::size_t>(playlist.current_index)];
}

void ShowLocalMinute(QDateEdit* date, QTimeEdit* time, const LocalMinute& due) {
  date->setDate(QDate(due.year, due.month, due.day));
  time->setTime(QTime(due.hour, due.minute));
}

}  // namespace

EventEditor::EventEditor(QWidget* owner, std::optional<ScheduledEvent> editing)
    : QDialog(owner), editing_(std::move(editing)) {
  setObjectName(QStringLiteral("id_880"));
  setWindowTitle(QStringLiteral("Add Scheduled Event"));

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("id_881"));
  name_->setMaxLength(kNameLength);
  action_ = ChoiceBox(this, "id_882", kActionTexts);
  source_ = ChoiceBox(this, "id_883", kSourceTexts);
  file_ = new QLineEdit(this);
  file_->setObjectName(QStringLiteral("id_884"));
  file_->setMaxLength(static_cast<int>(kLongestStoredPath));
  browse_ = new QPushButton(QStringLiteral("..."), this);
  browse_->setObjectName(QStringLiteral("id_885"));
  // Without this, Enter pressed while the button has focus would open the picker instead of
  // pressing the dialog's default button.
  browse_->setAutoDefault(false);
  radio_ = new QComboBox(this);
  radio_->setObjectName(QStringLiteral("id_886"));
  date_ = new QDateEdit(this);
  date_->setObjectName(QStringLiteral("id_887"));
  date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  // The earliest day is the second of January 1970, so no time these fields can name comes out
  // before the start of 1970 UTC in any zone less than a day from UTC.
  date_->setDateRange(QDate(1970, 1, 2), QDate(9999, 12, 31));
  time_ = new QTimeEdit(this);
  time_->setObjectName(QStringLiteral("id_888"));
  // The field shows minutes only, which matches LocalMinute; any seconds in a stored time are not
  // shown.
  time_->setDisplayFormat(QStringLiteral("HH:mm"));
  repeat_ = ChoiceBox(this, "id_889", kRepeatTexts);
  // The duration is free text that ParseDurationMinutes checks on OK. Twelve characters hold the
  // ten digits of the largest allowed value plus a little spacing.
  duration_ = new QLineEdit(QStringLiteral("0"), this);
  duration_->setObjectName(QStringLiteral("id_891"));
  duration_->setMaxLength(12);
  auto* duration_note = new QLabel(QStringLiteral("minutes (0 = no limit)"), this);
  stop_ = ChoiceBox(this, "id_892", kStopTexts);
  enabled_ = new QCheckBox(QStringLiteral("&Enabled"), this);
  enabled_->setObjectName(QStringLiteral("id_890"));
  enabled_->setChecked(true);

  // Confirm is the only place that accepts the dialog, and it returns early on any problem,
  // leaving the dialog open.
  QDialogButtonBox* buttons = OkCancelButtons(*this, [this] { Confirm(); });
  connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
  connect(source_, &QComboBox::currentIndexChanged, this, [this] { ShowSourceFields(); });

  auto* file_row = new QHBoxLayout;
  file_row->addWidget(file_, 1);
  file_row->addWidget(browse_);
  auto* duration_row = new QHBoxLayout;
  duration_row->addWidget(duration_);
  duration_row->addWidget(duration_note, 1);
  auto* form = new QFormLayout;
  form->addRow(LabelFor(this, "&Name:", name_), name_);
  form->addRow(LabelFor(this, "&Action:", action_), action_);
  form->addRow(LabelFor(this, "&Source:", source_), source_);
  form->addRow(LabelFor(this, "&File:", file_), file_row);
  form->addRow(LabelFor(this, "Ra&dio:", radio_), radio_);
  QLabel* date_label = LabelFor(this, "&Date:", date_);
  QLabel* time_label = LabelFor(this, "&Time:", time_);
  form->addRow(date_label, date_);
  form->addRow(time_label, time_);
  form->addRow(LabelFor(this, "&Repeat:", repeat_), repeat_);
  form->addRow(LabelFor(this, "D&uration:", duration_), duration_row);
  form->addRow(LabelFor(this, "S&top:", stop_), stop_);
  form->addRow(enabled_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(420);

  // This must run before NameInnerField, which copies the date and time labels' text after this
  // call has dealt with them.
  RelabelDialog(*this);
  // The visible text is only three dots, so the button gets a spoken name.
  browse_->setAccessibleName(Text(Translate("BTN_BROWSE")));
  NameInnerField(date_, date_label);
  NameInnerField(time_, time_label);

  favorites_ = ListRadioFavorites();
  // Each row's data is the favorite's id: ReadForm reads it back with currentData, and findData
  // looks it up when an event is edited.
  for (const RadioFavorite& favorite : favorites_) radio_->addItem(Text(favorite.name), favorite.id);
  SetNoTranslate(*radio_);
  // With no favorites the box stays empty at index -1, so ReadForm reports radio_id -1 and
  // EventFromForm asks for a station.
  if (radio_->count() > 0) radio_->setCurrentIndex(0);

  if (editing_) {
    setWindowTitle(Text(Translate("Edit Scheduled Event")));
    const ScheduledEvent& event = *editing_;
    name_->setText(Text(event.name));
    // A stored code that is out of range shows the first choice, and saving then stores that
    // choice's code.
    SelectCode(action_, event.action);
    SelectCode(source_, event.source_type);
    SelectCode(repeat_, event.repeat_type);
    SelectCode(stop_, event.stop_action);
    if (event.source_type == kSourceRadio) {
      // A station that is no longer a favorite is not found, so the row chosen above stays
      // selected.
      const int row = radio_->findData(event.radio_station_id);
      if (row >= 0) radio_->setCurrentIndex(row);
    } else {
      file_->setText(Text(event.source_path));
    }
    // LocalMinuteOf drops the seconds, so a stored time of 08:00:30 is shown as 08:00.
    ShowLocalMinute(date_, time_, LocalMinuteOf(event.scheduled_time));
    enabled_->setChecked(event.enabled);
    // A negative duration (a hand-edited row) means no limit, as it does when the event fires.
    duration_->setText(QString::number(std::max(0, event.duration)));
    // What the editor shows of the fields the schedule itself changes, to know whether the user
    // changed them.
    opened_as_shown_ = event;
    // ReadForm must run after the fields are filled. The stored time is replaced by what the
    // fields now name, so an untouched field compares equal in MergeEdit. For example, stored
    // 08:00:30 shows as 08:00 and reads back as 08:00:00; if opened kept 08:00:30, an unchanged
    // edit would look like a change and would override a time the schedule moved. value_or keeps
    // the stored time when the conversion fails.
    opened_as_shown_->scheduled_time = LocalDueTime(ReadForm().due).value_or(event.scheduled_time);
  } else {
    // The date and time a new event opens with, to the minute.
    ShowLocalMinute(date_, time_, LocalMinuteOf(DatabaseClockNow() + kSecondsPerHour));
    file_->setText(Text(CurrentPlaylistItem()));
  }
  // A source left at row 0 emits no change signal, so this call is needed to hide the fields that
  // do not apply.
  ShowSourceFields();
  name_->setFocus();
}

void EventEditor::ShowSourceFields() {
  const bool radio = source_->currentIndex() == kSourceRadio;
  file_->setVisible(!radio);
  browse_->setVisible(!radio);
  radio_->setVisible(radio);
}

// Only the first picked file is used. A cancelled picker returns nothing and leaves the field as
// it was.
void EventEditor::Browse() {
  FilePickerRequest request;
  request.caption = Translate("Select Audio File");
  request.filters = OpenFileFilters();
  const std::vector<std::string> files = PickFilesToOpen(request);
  if (!files.empty()) file_->setText(Text(files.front()));
}

// Each box's row is taken as its stored code. The duration stays as typed and the date and time
// become a LocalMinute; EventFromForm does all checking.
EventForm EventEditor::ReadForm() const {
  EventForm form;
  form.name = Utf8(name_->text());
  form.action = action_->currentIndex();
  form.source_type = source_->currentIndex();
  form.file = Utf8(file_->text());
  // The value is -1 when no station row is selected, as EventForm expects.
  form.radio_id = radio_->currentIndex() >= 0 ? radio_->currentData().toInt() : -1;
  const QDate date = date_->date();
  const QTime time = time_->time();
  form.due = {date.year(), date.month(), date.day(), time.hour(), time.minute()};
  form.repeat_type = repeat_->currentIndex();
  form.duration = Utf8(duration_->text());
  form.stop_action = stop_->currentIndex();
  form.enabled = enabled_->isChecked();
  return form;
}

QWidget* EventEditor::FieldOf(FormField field) const {
  switch (field) {
    case FormField::kName: return name_;
    case FormField::kRadio: return radio_;
    case FormField::kFile: return file_;
    case FormField::kDuration: return duration_;
    case FormField::kDate: return date_;
  }
  // This is reached only for a value outside the enum, since every named field returns in the
  // switch.
  return name_;
}

void EventEditor::Confirm() {
  // The favorites are listed again at this point, so a station removed while the dialog was open
  // is reported as missing.
  std::variant<ScheduledEvent, FormProblem> read = EventFromForm(ReadForm(), ListRadioFavorites());
  if (const auto* problem = std::get_if<FormProblem>(&read)) {
    ShowMessageBox({Translate(problem->message), Translate("Add Schedule"), MessageIcon::Warning, MessageButtons::Ok});
    // The dialog stays open with focus on the field to mend.
    FieldOf(problem->field)->setFocus();
    return;
  }
  const ScheduledEvent& event = std::get<ScheduledEvent>(read);
  if (editing_) {
    // The row as it is now: the schedule may have fired it while the editor was open.
    const std::optional<ScheduledEvent> current = FindScheduledEvent(editing_->id);
    // A row deleted meanwhile gives no current row and counts as a failure. For example: the
    // dialog opened Enabled, the user left it checked, and a one-time event fired and was switched
    // off meanwhile. The current row's "off" is kept, while the user's other fields are written.
    // opened_as_shown_ is always set when editing_ is.
    if (!current || !UpdateScheduledEvent(editing_->id, MergeEdit(*opened_as_shown_, event, *current))) {
      ShowMessageBox({Translate("Failed to update scheduled event."), Translate("Edit Schedule"),
                      MessageIcon::Error, MessageButtons::Ok});
      return;
    }
  } else if (AddScheduledEvent(event) < 0) {
    ShowMessageBox({Translate("Failed to add scheduled event."), Translate("Add Schedule"), MessageIcon::Error,
                    MessageButtons::Ok});
    return;
  }
  // This is reached only after the store took the event.
  accept();
}

bool EditScheduledEvent(QWidget* owner, std::optional<ScheduledEvent> editing) {
  EventEditor editor(owner, std::move(editing));
  // exec runs the dialog modally, and only Confirm's accept returns Accepted.
  return editor.exec() == QDialog::Accepted;
}

}  // namespace kestrel
