// What the user meets after a check: the boxes for each outcome, the release page for a packaged
// copy, and a portable copy's progress dialog (named controls in English and French, Cancel
// quiet and leaving nothing behind).
#include <QDesktopServices>
#include <QUrl>
#include <gtest/gtest.h>

#include "base/app_paths.h"
#include "base/message_box.h"
#include "i18n/translate.h"
#include "net/fixture_http_server.h"
#include "net/network_work.h"
#include "support/dialog_walk.h"
#include "update/update_check.h"
#include "update/update_dialogs.h"

namespace kestrel::update {
namespace {

// Receives the URLs Qt would hand the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Each URL passed to Open, in the order the calls came.
  std::vector<std::string> opened;
 public slots:
  // QDesktopServices calls this by the slot name given to setUrlHandler, so the name and the
  // single QUrl parameter must stay as they are.
  void Open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

class UpdateDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    // Every box is recorded instead of shown, and each one gets answer_, so a test picks Yes or No
    // by setting answer_ before calling ShowUpdateResult.
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return answer_;
    });
    // https links go to catcher_ instead of a browser, so the release page of a packaged copy can
    // be checked and nothing opens on the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher_, "Open");
  }
  void TearDown() override {
    // The handler points at catcher_, a member of this fixture, so it must be removed before the
    // fixture goes away.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    SetMessageBoxHandlerForTesting(nullptr);
    // One test switches to French, so English is put back for the tests that follow.
    SetLanguage("en");
  }
  static std::unique_ptr<UiPayload> Payload(UpdateInfo info) { return std::make_unique<UpdateInfoPayload>(std::move(info)); }
  // An offer of 0.2.0. With packaged true the answer leads to the release page, and with false it
  // leads to the portable download.
  static UpdateInfo Available(bool packaged) {
    UpdateInfo info;
    info.available = true;
    info.version = "0.2.0";
    info.commit = "89abcdef0";
    info.packaged = packaged;
    info.release_page = "https://github.com/kestrelplayer/Kestrel/releases/tag/v0.2.0";
    info.asset_name = "kestrel-0.2.0-linux-x86_64.tar.gz";
    return info;
  }

  std::vector<MessageBoxRequest> boxes_;
  // No by default, so an offer is declined unless a test sets Yes.
  MessageResult answer_ = MessageResult::No;
  UrlCatcher catcher_;
};

TEST_F(UpdateDialogsTest, ErrorsAndNoNewsAreShownOnlyWhenAsked) {
  UpdateInfo failed;
  failed.error = "No Windows download available for this release.";
  failed.silent = true;
  ShowUpdateResult(Payload(failed));
  UpdateInfo nothing;
  nothing.silent = true;
  ShowUpdateResult(Payload(nothing));
  // Both results are silent, so neither the error nor the "no news" result may produce a box.
  EXPECT_TRUE(boxes_.empty()) << "the start-up check says nothing";

  failed.silent = false;
  ShowUpdateResult(Payload(failed));
  nothing.silent = false;
  ShowUpdateResult(Payload(nothing));
  // The boxes come in call order, the error first and the "no updates" message second.
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, "No Linux download available for this release.");
  EXPECT_EQ(boxes_[0].caption, "Check for Updates");
  EXPECT_EQ(boxes_[0].icon, MessageIcon::Error);
  EXPECT_EQ(boxes_[1].text, "No updates available. You are running the latest version.");
}

TEST_F(UpdateDialogsTest, APackagedCopyIsSentToTheReleasePage) {
  ShowUpdateResult(Payload(Available(true)));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].buttons, MessageButtons::YesNo);
  // The commit is shortened to seven characters, so "89abcdef0" is shown as "89abcde".
  EXPECT_NE(boxes_[0].text.find("Latest version: 0.2.0 (89abcde)"), std::string::npos) << boxes_[0].text;
  EXPECT_NE(boxes_[0].text.find("open the release page"), std::string::npos) << boxes_[0].text;
  // answer_ is still No, so the offer is declined and no URL may reach the handler.
  EXPECT_TRUE(catcher_.opened.empty()) << "declined";

  answer_ = MessageResult::Yes;
  ShowUpdateResult(Payload(Available(true)));
  // With Yes, exactly the release_page of the offer is opened, once.
  EXPECT_EQ(catcher_.opened, std::vector<std::string>{"https://github.com/kestrelplayer/Kestrel/releases/tag/v0.2.0"});
}

TEST_F(UpdateDialogsTest, TheProgressDialogIsNamedAndCancelEndsQuietlyLeavingNothing) {
  test::FixtureHttpServer server;
  // The headers promise 10000000 bytes, but only 4096 are sent before the pause, so the download
  // is still running while the dialog is inspected.
  server.Handle("/slow.tar.gz", [](const test::FixtureRequest&, test::FixtureConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\nConnection: close\r\n\r\n" + std::string(4096, 'x'));
    connection.Pause(60000);
  });
  UpdateInfo info = Available(false);
  // packaged is false, so accepting the offer starts the portable download from the local fixture
  // server, and its progress dialog opens modally.
  info.asset_url = "http://127.0.0.1:" + std::to_string(server.port()) + "/slow.tar.gz";
  answer_ = MessageResult::Yes;
  for (const char* language : {"en", "fr"}) {
    SCOPED_TRACE(language);
    SetLanguage(language);
    // The box count is checked per language, so the previous turn's boxes are dropped.
    boxes_.clear();
    std::map<std::string, test::ControlSpeech> controls;
    std::string title;
    // The second callback reads the title and the focusable controls while the modal dialog is up.
    EXPECT_TRUE(test::RunModalDialog([&] { ShowUpdateResult(Payload(info)); },
                                     [&](QDialog& dialog) {
                                       title = dialog.windowTitle().toStdString();
                                       controls = test::FocusableControls(dialog);
                                     }));
    EXPECT_EQ(title, Translate("Downloading Update"));
    // id_2 must be the Cancel control, and its accessible name must follow the current language.
    ASSERT_EQ(controls.count("id_2"), 1u);
    EXPECT_EQ(controls["id_2"].name, Translate("Cancel"));
    for (const auto& [id, control] : controls) EXPECT_FALSE(control.name.empty()) << id;
    // The offer's answer is the only box; cancelling must not add an error or any other message.
    EXPECT_EQ(boxes_.size(), 1u) << "only the offer: a cancel says nothing";
  }
  // The download thread notices the cancel, removes its partial file and lets go of the network.
  ASSERT_TRUE(WaitForNetworkWork(std::chrono::seconds(30)));
  // With ec, a missing cache folder ends the loop at once instead of throwing.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(KestrelFolder(UserFolder::Cache), ec)) {
    // Any file whose name starts with "update-" would be a leftover of the cancelled download.
    EXPECT_FALSE(entry.path().filename().string().starts_with("update-")) << entry.path();
  }
}

}  // namespace
}  // namespace kestrel::update

#include "update_dialogs_test.moc"
