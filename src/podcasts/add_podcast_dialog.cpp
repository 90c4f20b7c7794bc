/*
 * Collects a podcast feed address and optional login in a modal dialog. OK runs TakeEntries, which
 * refuses an empty (after trimming) address with a warning and keeps the dialog open. Otherwise it
 * stores the request and accepts. AskForPodcastFeed runs the dialog and returns that request, or
 * nothing when it was not accepted. AddPodcastFromDialog passes a request on to AddPodcastByUrl.
 */
#include "podcasts/add_podcast_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/message_box.h"
#include "base/text_scan.h"
#include "i18n/hint_texts.h"
#include "i18n/translate.h"
#include "podcasts/feed_report_viewer.h"
#include "ui/relabel.h"
#include "ui/text_window.h"
#include "ui/user_seams.h"

namespace kestrel::podcasts {
namespace {

constexpr int kMaxUrlLength = 511;
constexpr int kMaxCredentialLength = 127;

// Turns a numeric id into an object name: 970 gives "id_970".
QString ControlName(int id) { return QStringLiteral("id_%1").arg(id); }

QLineEdit* AddField(QDialog& dialog, QGridLayout& grid, int row, const char* label_text, int id, int max_length) {
  auto* label = new QLabel(QString::fromUtf8(label_text), &dialog);
  auto* field = new QLineEdit(&dialog);
  field->setObjectName(ControlName(id));
  field->setMaxLength(max_length);
  // The buddy makes the "&" mnemonic in the label text move focus to this field.
  label->setBuddy(field);
  grid.addWidget(label, row, 0);
  grid.addWidget(field, row, 1);
  return field;
}

}  // namespace

AddPodcastDialog::AddPodcastDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(ControlName(970));
  setWindowTitle(QStringLiteral("Add Podcast"));
  auto* grid = new QGridLayout;
  url_ = AddField(*this, *grid, 0, "Feed &URL:", 972, kMaxUrlLength);
  grid->addWidget(new QLabel(QString::fromUtf8(kFeedUrlHint), this), 1, 1);
  user_ = AddField(*this, *grid, 2, "&Username:", 973, kMaxCredentialLength);
  password_ = AddField(*this, *grid, 3, "&Password:", 974, kMaxCredentialLength);
  // The password field masks its characters.
  password_->setEchoMode(QLineEdit::Password);
  grid->addWidget(new QLabel(QStringLiteral("(Leave blank if feed doesn't require authentication)"), this), 4, 1);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(ControlName(1));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(ControlName(2));
  connect(ok, &QPushButton::clicked, this, [this] { TakeEntries(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setMinimumWidth(420);
  RelabelDialog(*this);
  // Focus starts in the address field, which is the only required entry.
  url_->setFocus();
}

void AddPodcastDialog::TakeEntries() {
  // Only the address is trimmed. The user name and password are stored exactly as typed.
  const std::string url(Trim(url_->text().toStdString()));
  if (url.empty()) {
    ShowMessageBox({Translate("Please enter a feed URL."), Translate("Add Podcast"), MessageIcon::Warning,
                    MessageButtons::Ok});
    url_->setFocus();
    return;
  }
  // The request is filled before accept(). Request() holds it once exec() returns Accepted;
  // otherwise it stays default.
  request_ = {url, user_->text().toStdString(), password_->text().toStdString()};
  accept();
}

std::optional<AddPodcastRequest> AskForPodcastFeed(QWidget* owner) {
  AddPodcastDialog dialog(owner);
  // Cancel, or closing the window, returns nothing, so AddPodcastFromDialog never calls
  // AddPodcastByUrl or `added`.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Request();
}

void AddPodcastFromDialog(QWidget* owner, std::function<void(int id)> added) {
  const std::optional<AddPodcastRequest> request = AskForPodcastFeed(owner);
  if (request) AddPodcastByUrl(*request, std::move(added));
}

void InstallPodcastUserSeams() {
  // The installed viewer shows each feed report in a text window over whatever OwnerWindow()
  // returns when the report comes in.
  InstallFeedReportViewer([](const std::string& caption, const std::string& report) {
    ShowTextWindow(OwnerWindow(), QString::fromStdString(caption), QString::fromStdString(report));
  });
}

}  // namespace kestrel::podcasts
