// The Add Podcast dialog and the feed report window, walked with the keyboard in English and in
// French (offscreen Qt).
#include "podcasts/add_podcast_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/message_box.h"
#include "i18n/translate.h"
#include "podcasts/feed_report_viewer.h"
#include "support/dialog_walk.h"

namespace kestrel::test {
namespace {

using namespace podcasts;

// Every message box is recorded in boxes_ and answered Ok, so none blocks the test. Translations
// are registered once per test, and English is set back afterwards.
class AddPodcastDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return MessageResult::Ok;
    });
  }
  void TearDown() override {
    SetMessageBoxHandlerForTesting(nullptr);
    SetLanguage("en");
  }
  // Looks a line edit up by its object name and reports a missing one with that name.
  static QLineEdit& Field(QDialog& dialog, const char* name) {
    auto* field = dialog.findChild<QLineEdit*>(name);
    EXPECT_NE(field, nullptr) << name;
    return *field;
  }
  // Clicks a button found by object name, firing its handler synchronously.
  static void Click(QDialog& dialog, const char* name) { dialog.findChild<QPushButton*>(name)->click(); }
  std::vector<MessageBoxRequest> boxes_;
};

// The whole map is compared, so an extra, missing or misnamed focusable control fails as well as a
// wrong role. OK keeps one text in both languages.
TEST_F(AddPodcastDialogTest, EveryControlHasItsNameInBothLanguages) {
  const std::map<std::string, ControlSpeech> english = {
      {"id_972", {"Feed URL:", QAccessible::EditableText}},
      {"id_973", {"Username:", QAccessible::EditableText}},
      {"id_974", {"Password:", QAccessible::EditableText}},
      {"id_1", {"OK", QAccessible::Button}},
      {"id_2", {"Cancel", QAccessible::Button}},
  };
  const std::map<std::string, ControlSpeech> french = {
      {"id_972", {"URL du flux :", QAccessible::EditableText}},
      {"id_973", {"Nom d'utilisateur :", QAccessible::EditableText}},
      {"id_974", {"Mot de passe :", QAccessible::EditableText}},
      {"id_1", {"OK", QAccessible::Button}},
      {"id_2", {"Annuler", QAccessible::Button}},
  };
  // The same ids are checked in each language, with the dialog built after SetLanguage so it takes
  // that language's texts.
  for (const auto& [language, expected] : {std::pair{"en", english}, std::pair{"fr", french}}) {
    SetLanguage(language);
    AddPodcastDialog dialog(nullptr);
    EXPECT_EQ(FocusableControls(dialog), expected) << language;
    EXPECT_EQ(dialog.windowTitle().toStdString(), std::string(language) == "fr" ? "Ajouter un podcast" : "Add Podcast");
  }
}

TEST_F(AddPodcastDialogTest, AnEmptyAddressIsRefusedAndTheEntriesComeBackTrimmed) {
  std::optional<AddPodcastRequest> request;
  EXPECT_TRUE(RunModalDialog([&] { request = AskForPodcastFeed(nullptr); }, [&](QDialog& dialog) {
    // A URL of blanks and a tab counts as empty: the warning is shown and the dialog stays open
    // for another try.
    Field(dialog, "id_972").setText(" \t ");
    Click(dialog, "id_1");
    EXPECT_TRUE(dialog.isVisible());  // still open after the warning
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Please enter a feed URL.");
    EXPECT_EQ(boxes_[0].caption, "Add Podcast");
    EXPECT_EQ(boxes_[0].icon, MessageIcon::Warning);
    EXPECT_EQ(Field(dialog, "id_974").echoMode(), QLineEdit::Password);
    // The URL field takes at most 511 characters and the user name at most 127.
    EXPECT_EQ(Field(dialog, "id_972").maxLength(), 511);
    EXPECT_EQ(Field(dialog, "id_973").maxLength(), 127);
    // Blanks round the URL and the user name are trimmed on OK.
    Field(dialog, "id_972").setText("  https://feeds.example.com/private.rss\t");
    Field(dialog, "id_973").setText("listener");
    Field(dialog, "id_974").setText(" secret ");
    Click(dialog, "id_1");
  }));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->url, "https://feeds.example.com/private.rss");
  EXPECT_EQ(request->user, "listener");
  EXPECT_EQ(request->password, " secret ");  // a password is taken as typed

  EXPECT_TRUE(RunModalDialog([&] { request = AskForPodcastFeed(nullptr); }, [&](QDialog& dialog) {
    Field(dialog, "id_972").setText("https://x");
    // Cancel leaves the optional empty, replacing the request from the previous run.
    Click(dialog, "id_2");
  }));
  EXPECT_FALSE(request.has_value());
}

TEST_F(AddPodcastDialogTest, TheFeedReportOpensSelectedInTheTextWindow) {
  InstallPodcastUserSeams();
  // The report window holds read-only text with everything selected when it opens, and Escape in
  // that text closes the window.
  EXPECT_TRUE(RunModalDialog([] { ShowFeedReport("Podcast Fetch Failed", "Feed URL:\r\nhttps://x\r\n"); },
                             [](QDialog& window) {
                               EXPECT_EQ(window.objectName(), "id_910");
                               EXPECT_EQ(window.windowTitle(), "Podcast Fetch Failed");
                               auto* text = window.findChild<QPlainTextEdit*>("id_911");
                               ASSERT_NE(text, nullptr);
                               EXPECT_TRUE(text->isReadOnly());
                               EXPECT_TRUE(text->textCursor().hasSelection());
                               SendKey(*text, Qt::Key_Escape);
                               EXPECT_FALSE(window.isVisible());
                             }));
  // The viewer is set back to nullptr once the window has closed, so later tests do not reach it.
  InstallFeedReportViewer(nullptr);
}

}  // namespace
}  // namespace kestrel::test
