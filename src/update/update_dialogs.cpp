/*
 * Handles the user's side of an update on the interface thread. ShowUpdateResult reports the check
 * (quietly for the start-up check), asks the user, and then either opens the release page or
 * starts the download under a modal progress dialog. A ready download's staging folder is stored
 * in a function-local static and kMsgRunInstaller is posted. InstallUpdate later takes that
 * folder, swaps the files in, requests the restart and closes the main window.
 */
#include "update/update_dialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "base/app_paths.h"
#include "base/message_box.h"
#include "base/ui_messages.h"
#include "diag/logger.h"
#include "i18n/translate.h"
#include "speech/speech.h"
#include "ui/relabel.h"
#include "ui/user_seams.h"
#include "update/portable_update.h"
#include "update/update_check.h"
#include "update/update_download.h"

namespace kestrel::update {
namespace {

// The unpacked update waiting for message 1225.
std::filesystem::path& StagedUpdate() {
  // Set only by ShowUpdateResult when the download is ready, and emptied by InstallUpdate's
  // exchange, so a repeated install message finds nothing to install.
  static std::filesystem::path staged;
  return staged;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string OfferText(const UpdateInfo& info) {
  std::string text = Translate("A new version of Kestrel is available!") + "\n\n";
  text += Translate("Current version: ") + std::string(RunningVersion());
  if (!RunningCommit().empty()) text += " (" + std::string(RunningCommit()) + ")";
  text += "\n" + Translate("Latest version: ") + info.version;
  if (!info.commit.empty()) text += " (" + info.commit.substr(0, 7) + ")";
  text += "\n\n";
  text += Translate(info.packaged ? "Do you want to open the release page to download it?"
                                  : "Do you want to download and install the update?");
  return text;
}

std::string ProgressText(std::uint64_t done, std::uint64_t total) {
  // A zero total, meaning the length was not announced, shows 0% instead of dividing by zero.
  const int percent = total == 0 ? 0 : static_cast<int>(done * 100 / total);
  char text[160];
  std::snprintf(text, sizeof text, Translate("Downloading: %.1f MB / %.1f MB (%d%%)").c_str(),
                static_cast<double>(done) / 1048576.0, static_cast<double>(total) / 1048576.0, percent);
  return text;
}

// The progress dialog (995): bar 996, text line 997, Cancel. It reads the shared progress on a
// timer; Cancel or Escape sets the cancel flag and closes it at once. The download thread keeps
// its own share of the state, ends soon and removes its partial files itself.
UpdateProgress::Outcome RunProgressDialog(const std::shared_ptr<UpdateProgress>& progress) {
  QDialog dialog(OwnerWindow());
  dialog.setObjectName(QStringLiteral("id_995"));
  dialog.setWindowTitle(Q(Translate("Downloading Update")));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(Q(Translate("Preparing download...")), &dialog);
  text->setObjectName(QStringLiteral("id_997"));
  auto* bar = new QProgressBar(&dialog);
  bar->setObjectName(QStringLiteral("id_996"));
  bar->setRange(0, 100);
  bar->setAccessibleName(Q(Translate("Downloading Update")));
  auto* cancel = new QPushButton(Q(Translate("Cancel")), &dialog);
  cancel->setObjectName(QStringLiteral("id_2"));
  layout->addWidget(text);
  layout->addWidget(bar);
  layout->addWidget(cancel);
  // Cancel rejects the dialog, and Escape rejects a QDialog as well, so both end up as
  // cancellation.
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QTimer poll;
  // Runs every 100 ms on the interface thread; the acquire load pairs with Finish's release store,
  // so the outcome and staging written before it are visible once the dialog is accepted.
  QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
    if (progress->finished.load(std::memory_order_acquire)) {
      dialog.accept();
      return;
    }
    const std::uint64_t done = progress->bytes_done.load();
    const std::uint64_t total = progress->bytes_total.load();
    // Until the first byte arrives, the "Preparing download..." text stays.
    if (done == 0) return;
    bar->setValue(total == 0 ? 0 : static_cast<int>(done * 100 / total));
    text->setText(Q(ProgressText(done, total)));
  });
  poll.start(100);
  // Any close other than the timer's accept counts as a cancel: the flag is set and the function
  // returns without waiting for the thread, which holds its own shared_ptr.
  if (dialog.exec() != QDialog::Accepted) {
    progress->cancel.store(true);
    return UpdateProgress::Outcome::kCancelled;
  }
  // Reached only after `finished` was seen, so this is the thread's final outcome.
  return progress->outcome;
}

}  // namespace

void CommandCheckForUpdates(int, std::int64_t) { StartUpdateCheck(false); }

void StartStartupUpdateCheck() {
  LogText("UPDATE", "the start-up check runs in 3 seconds");
  StartUpdateCheck(true);
}

void ShowUpdateResult(std::unique_ptr<UiPayload> payload) {
  auto* carried = dynamic_cast<UpdateInfoPayload*>(payload.get());
  if (!carried) return;
  const UpdateInfo& info = carried->info;
  if (!info.error.empty()) {
    // Error texts are untranslated keys and are translated here; the start-up check shows nothing.
    if (!info.silent) ShowMessageBox({Translate(info.error), Translate("Check for Updates"), MessageIcon::Error});
    return;
  }
  if (!info.available) {
    if (info.silent) return;
    const std::string text = Translate("No updates available. You are running the latest version.");
    Speak(text);
    ShowMessageBox({text, Translate("Check for Updates"), MessageIcon::Information});
    return;
  }
  Speak(Translate("Update available. ") + info.version);
  const MessageResult answer =
      ShowMessageBox({OfferText(info), Translate("Update Available"), MessageIcon::Question, MessageButtons::YesNo});
  if (answer != MessageResult::Yes) return;

  // An empty asset URL also leads here, since there is nothing to download in-process.
  if (info.packaged || info.asset_url.empty()) {
    // The package manager owns a packaged copy's files: the user installs the new package.
    if (info.release_page.empty() || !QDesktopServices::openUrl(QUrl(Q(info.release_page)))) {
      ShowMessageBox({Translate("Could not open the release page.") + "\n" + info.release_page,
                      Translate("Update Error"), MessageIcon::Error});
    }
    return;
  }
  const std::shared_ptr<UpdateProgress> progress = StartUpdateDownload(info, CurrentUpdatePlaces());
  switch (RunProgressDialog(progress)) {
    case UpdateProgress::Outcome::kCancelled:
      return;  // quietly: the thread removes what it downloaded
    case UpdateProgress::Outcome::kFailed:
      ShowMessageBox({Translate(progress->problem), Translate("Error"), MessageIcon::Error});
      return;
    case UpdateProgress::Outcome::kReady:
      // Only the path is stored and a message posted, so the install runs later from the message
      // loop rather than inside this handler.
      StagedUpdate() = progress->staging;
      PostToUi(kMsgRunInstaller);
      return;
  }
}

void InstallUpdate(const std::function<void()>& close_main_window) {
  // The exchange empties the static, so the staged folder is used at most once.
  const std::filesystem::path staged = std::exchange(StagedUpdate(), {});
  std::error_code ec;
  if (staged.empty() || !std::filesystem::is_directory(staged, ec)) {
    ShowMessageBox({Translate("Update file not found. The download may have failed."), Translate("Update Error"),
                    MessageIcon::Error});
    return;
  }
  std::string problem;
  if (!ReplaceProgramFiles(staged, ExecutableDir(), problem)) {
    // The staging folder is removed on failure; files moved before the failing one remain in the
    // program folder.
    std::filesystem::remove_all(staged, ec);
    ShowMessageBox({Translate(problem), Translate("Update Error"), MessageIcon::Error});
    return;
  }
  // The new program starts in this process's place once the window has closed.
  RequestRestart(ExecutablePath());
  // Closed after RequestRestart, because the restart is carried out at the end of the process.
  close_main_window();
}

}  // namespace kestrel::update
