/*
 * Shows one form for a station's name and stream address, used both to add a station and to edit
 * one. The constructor picks length limits and title by purpose and fills the fields; OK runs
 * Confirm, which for adding checks both fields and stores the station through AddRadioFavorite
 * before closing, and for editing closes at once. AskToAddStation reports whether a station was
 * stored; AskToEditStation copies the texts back into the caller's strings only after OK.
 */
#include "radio/station_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/message_box.h"
#include "i18n/hint_texts.h"
#include "i18n/translate.h"
#include "radio/favorite_commands.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "ui/ok_cancel_buttons.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

// How much of each field is kept: adding stores short texts, editing allows long addresses.
struct FieldLengths {
  int name;
  int url;
};
constexpr FieldLengths kAddLengths{255, 511};
constexpr FieldLengths kEditLengths{511, 4095};

// The size is passed explicitly, so the bytes are read as UTF-8 up to the string's length.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

void Warn(const char* text, MessageIcon icon) {
  ShowMessageBox({Translate(text), Translate("Add Station"), icon, MessageButtons::Ok});
}

}  // namespace

StationDialog::StationDialog(QWidget* owner, Purpose purpose, const std::string& name, const std::string& url)
    : QDialog(owner), purpose_(purpose) {
  setObjectName(QStringLiteral("id_860"));
  setWindowTitle(QStringLiteral("Add Radio Station"));
  // setMaxLength limits typing and cuts preset text at these counts, so an address of 3000 bytes
  // stays whole when editing but not when adding.
  const FieldLengths lengths = purpose == Purpose::kAdd ? kAddLengths : kEditLengths;

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("id_861"));
  name_->setMaxLength(lengths.name);
  url_ = new QLineEdit(this);
  url_->setObjectName(QStringLiteral("id_862"));
  url_->setMaxLength(lengths.url);
  auto* name_label = new QLabel(QStringLiteral("Station &name:"), this);
  name_label->setBuddy(name_);
  auto* url_label = new QLabel(QStringLiteral("Stream &URL:"), this);
  url_label->setBuddy(url_);
  auto* hint = new QLabel(QString::fromUtf8(kStationUrlHint), this);

  QDialogButtonBox* buttons = OkCancelButtons(*this, [this] { Confirm(); });

  auto* form = new QFormLayout;
  form->addRow(name_label, name_);
  form->addRow(url_label, url_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(hint);
  layout->addWidget(buttons);
  setMinimumWidth(380);

  RelabelDialog(*this);
  if (purpose == Purpose::kEdit) setWindowTitle(Text(Translate("Edit Station")));
  name_->setText(Text(name));
  // The Add path passes an empty name, so that field starts blank; selecting its text lets typing
  // replace an existing name when editing.
  if (!url.empty()) url_->setText(Text(url));
  name_->selectAll();
  name_->setFocus();
}

std::string StationDialog::Name() const { return name_->text().toStdString(); }
std::string StationDialog::Url() const { return url_->text().toStdString(); }

void StationDialog::Confirm() {
  if (purpose_ == Purpose::kEdit) {
    accept();
    return;
  }
  // The name is checked before the address, and focus goes to the empty field; the dialog stays
  // open after each warning.
  if (name_->text().isEmpty()) {
    Warn("Please enter a station name.", MessageIcon::Warning);
    name_->setFocus();
    return;
  }
  if (url_->text().isEmpty()) {
    Warn("Please enter a stream URL.", MessageIcon::Warning);
    url_->setFocus();
    return;
  }
  // A negative result counts as failure, and the form stays open with its texts so the user can
  // retry or cancel.
  if (AddRadioFavorite(Name(), Url()) < 0) {
    Warn("Failed to add station.", MessageIcon::Error);
    return;
  }
  accept();
}

bool AskToAddStation(QWidget* owner, const std::string& url) {
  StationDialog dialog(owner, StationDialog::Purpose::kAdd, {}, url);
  return dialog.exec() == QDialog::Accepted;
}

bool AskToEditStation(QWidget* owner, std::string& name, std::string& url) {
  StationDialog dialog(owner, StationDialog::Purpose::kEdit, name, url);
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.Name();
  url = dialog.Url();
  return true;
}

void AddPlayingStreamToFavorites(QWidget* owner) {
  const std::optional<std::string> url = PlayingStreamToAdd();
  if (!url) return;
  if (AskToAddStation(owner, *url)) Speak(Translate("Station added"), true);
}

}  // namespace kestrel
