/*
 * Tests the preset menu built from the stored preset list, and the dialog that saves a new preset.
 * With no presets, the menu shows a greyed placeholder, a separator and the save command 7200.
 * With presets, it offers the first hundred as load commands 7000 plus their index, then a delete
 * submenu of 7100 plus the index, then save. Texts follow the current language. The dialog has the
 * object name id_7300 and a focused name field id_7301. OK stores the cleaned name, and cancelling
 * stores nothing. KESTREL_HOME points at a temporary folder, so presets written here land there.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <map>
#include <string>

#include "base/post_to_ui.h"
#include "effects/preset_menu.h"
#include "i18n/translate.h"
#include "storage/preset_store.h"
#include "storage/settings.h"
#include "support/dialog_walk.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

using test::ControlSpeech;

// The settings store is reset on both sides of each test, so no preset list leaks between tests.
// TearDown restores English because tests switch to French.
class PresetMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsStoreForTesting();
    TheSettings() = Settings{};
    RegisterAllTranslations();
    SetLanguage("en");
  }
  void TearDown() override {
    SetLanguage("en");
    ResetSettingsStoreForTesting();
  }
  test::TempFolder folder_;
  // Declared after folder_ because members are built in declaration order, and this one reads
  // folder_'s path.
  test::ScopedEnv home_{"KESTREL_HOME", folder_.path().c_str()};
};

// The menu's actions in order: text and command id (0 for a separator or a greyed item).
std::vector<std::pair<std::string, int>> Items(const QMenu& menu) {
  std::vector<std::pair<std::string, int>> items;
  for (QAction* action : menu.actions()) {
    // Separators show as "-". Actions without data, such as the placeholder, record 0.
    items.emplace_back(action->isSeparator() ? "-" : action->text().toStdString(),
                       action->data().isValid() ? action->data().toInt() : 0);
  }
  return items;
}

TEST_F(PresetMenuTest, TheMenuOffersEachPresetToLoadAndDeleteThenSave) {
  {
    QMenu menu;
    BuildPresetMenu(menu);
    EXPECT_EQ(Items(menu), (std::vector<std::pair<std::string, int>>{
                               {"(No presets saved)", 0}, {"-", 0},
                               {"&Save current as new preset...", 7200}}));
    // The placeholder cannot be chosen.
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
  }
  std::vector<std::string> names;
  // This is one name more than the menu offers, so P100 must be left out.
  for (int i = 0; i < 101; ++i) names.push_back("P" + std::to_string(i));
  ASSERT_TRUE(WritePresetList(names));
  SetLanguage("fr");
  QMenu menu;
  BuildPresetMenu(menu);
  const auto items = Items(menu);
  // That is 100 presets, a separator, the delete submenu, a separator and save, for 104 items.
  ASSERT_EQ(items.size(), 100u + 4u);  // the first 100, a separator, the submenu, a separator, save
  EXPECT_EQ(items[0], (std::pair<std::string, int>{"P0", 7000}));
  EXPECT_EQ(items[99], (std::pair<std::string, int>{"P99", 7099}));
  EXPECT_EQ(items[101].first, "&Supprimer un préréglage");
  EXPECT_EQ(items[103], (std::pair<std::string, int>{
                            "&Enregistrer les réglages actuels comme nouveau préréglage...", 7200}));
  QMenu* remove = menu.actions()[101]->menu();
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->actions().size(), 100);
  // The fourth delete entry gets command 7103. Its object name repeats the command as id_7103,
  // which lets tests find it.
  EXPECT_EQ(remove->actions()[3]->data().toInt(), 7103);
  EXPECT_EQ(remove->actions()[3]->objectName(), "id_7103");
}

TEST_F(PresetMenuTest, TheNameDialogIsNamedForScreenReadersAndSavesTheCleanedName) {
  struct Case {
    const char* language;
    const char* title;
    std::map<std::string, ControlSpeech> controls;
  };
  const Case cases[] = {
      {"en", "Save Effect Preset",
       {{"id_7301", {"Preset name:", QAccessible::EditableText}},
        {"id_1", {"OK", QAccessible::Button}},
        {"id_2", {"Cancel", QAccessible::Button}}}},
      {"fr", "Enregistrer le préréglage d'effets",
       {{"id_7301", {"Nom du préréglage :", QAccessible::EditableText}},
        {"id_1", {"OK", QAccessible::Button}},
        {"id_2", {"Annuler", QAccessible::Button}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetLanguage(c.language);
    // The inspecting callback only checks the dialog and presses nothing, and after the loop no
    // preset may have been stored.
    EXPECT_TRUE(test::RunModalDialog([] { ShowSavePresetDialog(nullptr); }, [&](QDialog& dialog) {
      EXPECT_EQ(dialog.objectName(), "id_7300");
      EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
      EXPECT_EQ(test::FocusableControls(dialog), c.controls);
      auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("id_7301"));
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(dialog.focusWidget(), field);
      // The field accepts at most 127 characters.
      EXPECT_EQ(field->maxLength(), 127);
    }));
  }
  EXPECT_TRUE(ListPresets().empty()) << "Cancel saves nothing";

  SetLanguage("en");
  EXPECT_TRUE(test::RunModalDialog([] { ShowSavePresetDialog(nullptr); }, [](QDialog& dialog) {
    // Saving trims the outer spaces and turns the brackets into underscores, so " Talk [slow] " is
    // stored as "Talk _slow_".
    dialog.findChild<QLineEdit*>(QStringLiteral("id_7301"))->setText(QStringLiteral(" Talk [slow] "));
    dialog.findChild<QPushButton*>(QStringLiteral("id_1"))->click();
  }));
  EXPECT_EQ(ListPresets(), std::vector<std::string>{"Talk _slow_"});
}

}  // namespace
}  // namespace kestrel
