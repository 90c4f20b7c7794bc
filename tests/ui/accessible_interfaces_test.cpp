// Menus and combo boxes as a screen reader reads them through Qt's accessibility layer: names
// without shortcuts, shortcuts as key bindings, menus named, a combo box's value offered as its
// value and its text. (tests/screen_reader checks what Orca then says.)
#include "ui/accessible_interfaces.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// Converting to std::string lets gtest print mismatches readably.
std::string Str(const QString& text) { return text.toStdString(); }

TEST(SplitMenuLabel, SeparatesNameShortcutAndMnemonic) {
  struct Case {
    const char* label;
    const char* name;
    const char* shortcut;
    const char* mnemonic;
  };
  // A tab splits the name from the shortcut; a single & marks the next letter as the mnemonic, and
  // && stands for a literal ampersand. A label with neither gives empty shortcut and mnemonic.
  const Case cases[] = {
      {"&Open...\tCtrl+O", "Open...", "Ctrl+O", "O"},
      {"O&ptions...\tCtrl+,", "Options...", "Ctrl+,", "P"},
      {"Play/Pause\tSpace", "Play/Pause", "Space", ""},
      {"Recent &Files", "Recent Files", "", "F"},
      {"&Arrêter\tV", "Arrêter", "V", "A"},
      {"Fish && &Chips", "Fish & Chips", "", "C"},
      {"(Empty)", "(Empty)", "", ""},
  };
  for (const Case& c : cases) {
    // fromUtf8 keeps the accented "ê" intact.
    const MenuLabel parts = SplitMenuLabel(QString::fromUtf8(c.label));
    EXPECT_EQ(Str(parts.name), c.name) << c.label;
    EXPECT_EQ(Str(parts.shortcut), c.shortcut) << c.label;
    EXPECT_EQ(Str(parts.mnemonic), c.mnemonic) << c.label;
  }
}

class AccessibleMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    // The File menu is built with four children in a fixed order: Open, the Recent Files submenu,
    // a separator and Shuffle. The tests below reach them by index.
    file_ = window_.menuBar()->addMenu(QStringLiteral("&File"));
    open_ = file_->addAction(QStringLiteral("&Open...\tCtrl+O"));
    recent_ = file_->addMenu(QStringLiteral("Recent &Files"));
    // The disabled placeholder checks that a disabled state reaches the accessible tree.
    recent_->addAction(QStringLiteral("(Empty)"))->setEnabled(false);
    file_->addSeparator();
    shuffle_ = file_->addAction(QStringLiteral("S&huffle\tH"));
    shuffle_->setCheckable(true);
    shuffle_->setChecked(true);
  }

  // Qt keeps the returned interface in its own cache; callers do not delete it.
  static QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

  // The window owns the menus and actions that the raw pointers below refer to.
  QMainWindow window_;
  QMenu* file_ = nullptr;
  QMenu* recent_ = nullptr;
  QAction* open_ = nullptr;
  QAction* shuffle_ = nullptr;
};

TEST_F(AccessibleMenus, EntriesAreNamedWithoutTheirShortcutWhichIsTheirKeyBinding) {
  QAccessibleInterface* popup = Of(file_);
  ASSERT_TRUE(popup);
  // The separator counts as a child, which is why Shuffle is at index 3.
  ASSERT_EQ(popup->childCount(), 4);
  QAccessibleInterface* open = popup->child(0);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->role(), QAccessible::MenuItem);
  EXPECT_EQ(Str(open->text(QAccessible::Name)), "Open...");
  EXPECT_EQ(Str(open->text(QAccessible::Accelerator)), "Ctrl+O");
  ASSERT_TRUE(open->actionInterface());
  // An entry offers only the press action.
  EXPECT_EQ(open->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  // AT-SPI's "mnemonic;path;shortcut": Orca speaks the shortcut after the name.
  EXPECT_THAT(open->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              ::testing::ElementsAre(QStringLiteral("O;;Ctrl+O")));
  EXPECT_EQ(popup->indexOfChild(open), 0);
  EXPECT_EQ(open->parent(), popup);

  EXPECT_EQ(popup->child(2)->role(), QAccessible::Separator);
  QAccessibleInterface* shuffle = popup->child(3);
  EXPECT_EQ(Str(shuffle->text(QAccessible::Name)), "Shuffle");
  EXPECT_TRUE(shuffle->state().checkable);
  EXPECT_TRUE(shuffle->state().checked);

  // Triggering through the screen reader runs the command.
  bool triggered = false;
  QObject::connect(open_, &QAction::triggered, [&] { triggered = true; });
  // Pressing through the interface must go through QAction::triggered, the same path as a click.
  open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(triggered);
}

TEST_F(AccessibleMenus, MenusAreNamedAndHangBelowTheEntriesThatOpenThem) {
  window_.menuBar()->setAccessibleName(QStringLiteral("Menu bar"));
  QAccessibleInterface* bar = Of(window_.menuBar());
  ASSERT_TRUE(bar);
  EXPECT_EQ(Str(bar->text(QAccessible::Name)), "Menu bar");
  // Qt may add children of its own to the bar, so only the first entry is checked.
  ASSERT_GE(bar->childCount(), 1);

  // The menu bar's entry opens a named popup menu.
  QAccessibleInterface* entry = bar->child(0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(Str(entry->text(QAccessible::Name)), "File");
  EXPECT_TRUE(entry->state().hasPopup);
  EXPECT_TRUE(entry->state().expandable);
  EXPECT_EQ(entry->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
  ASSERT_EQ(entry->childCount(), 1);
  QAccessibleInterface* popup = entry->child(0);
  // The popup reached through the bar is the same interface as one queried from the menu directly,
  // so both paths lead to one node.
  EXPECT_EQ(popup, Of(file_));
  EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
  EXPECT_EQ(Str(popup->text(QAccessible::Name)), "File");
  EXPECT_EQ(popup->parent(), entry);

  // So does a submenu's entry.
  QAccessibleInterface* recent = popup->child(1);
  EXPECT_EQ(Str(recent->text(QAccessible::Name)), "Recent Files");
  EXPECT_TRUE(recent->state().hasPopup);
  ASSERT_EQ(recent->childCount(), 1);
  // The submenu's popup takes its entry's name, without the mnemonic marker.
  EXPECT_EQ(Str(recent->child(0)->text(QAccessible::Name)), "Recent Files");
  EXPECT_EQ(recent->child(0)->role(), QAccessible::PopupMenu);
  EXPECT_EQ(Str(recent->child(0)->child(0)->text(QAccessible::Name)), "(Empty)");
  EXPECT_TRUE(recent->child(0)->child(0)->state().disabled);

  // Names follow relabelling.
  file_->setTitle(QStringLiteral("&Fichier"));
  EXPECT_EQ(Str(entry->text(QAccessible::Name)), "Fichier");
  EXPECT_EQ(Str(popup->text(QAccessible::Name)), "Fichier");
}

class AccessibleComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The combo box has no text of its own; its accessible name comes from this buddy label,
    // without the &.
    label_ = new QLabel(QStringLiteral("&Show:"), &dialog_);
    combo_ = new QComboBox(&dialog_);
    label_->setBuddy(combo_);
    combo_->addItem(QStringLiteral("Current file"));
    combo_->addItem(QStringLiteral("All bookmarks"));
    auto* layout = new QHBoxLayout(&dialog_);
    layout->addWidget(label_);
    layout->addWidget(combo_);
  }

  // The dialog owns the label, the combo box and the layout, which are created with it as parent.
  QDialog dialog_;
  QLabel* label_ = nullptr;
  QComboBox* combo_ = nullptr;
};

TEST_F(AccessibleComboBoxTest, SaysItsLabelRoleAndValueAndNamesItsList) {
  QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(combo_);
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->role(), QAccessible::ComboBox);
  EXPECT_EQ(Str(combo->text(QAccessible::Name)), "Show:");
  EXPECT_EQ(Str(combo->text(QAccessible::Value)), "Current file");
  // Orca reads a combo box's value from its text.
  QAccessibleTextInterface* text = combo->textInterface();
  ASSERT_TRUE(text);
  EXPECT_EQ(Str(text->text(0, -1)), "Current file");
  // "Current file" is 12 characters long.
  EXPECT_EQ(text->characterCount(), 12);
  int start = -1;
  int end = -1;
  // Offset 8 is the "f" right after the space, so the word boundary gives "file" over [8, 12).
  EXPECT_EQ(Str(text->textAtOffset(8, QAccessible::WordBoundary, &start, &end)), "file");
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 12);
  // The whole value is presented as one selection from 0 to 12.
  ASSERT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 12);
  EXPECT_TRUE(combo->state().collapsed);
  EXPECT_TRUE(combo->state().hasPopup);

  // The popup list carries the combo box's name.
  ASSERT_EQ(combo->childCount(), 1);
  QAccessibleInterface* list = combo->child(0);
  ASSERT_TRUE(list);
  // The single child is the combo box's own list view, not a separate object.
  EXPECT_EQ(list->object(), combo_->view());
  EXPECT_EQ(Str(list->text(QAccessible::Name)), "Show:");

  // The name follows the label when the dialog is relabelled.
  label_->setText(QStringLiteral("&Afficher :"));
  EXPECT_EQ(Str(combo->text(QAccessible::Name)), "Afficher :");
  EXPECT_EQ(Str(combo->child(0)->text(QAccessible::Name)), "Afficher :");
}

// (Offscreen, Qt hands accessibility events to no one; that Orca hears the new value is checked
// with the real Orca.)
TEST_F(AccessibleComboBoxTest, ANewValueIsItsValueAndItsText) {
  QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(combo_);
  ASSERT_TRUE(combo);
  // Changing the index must update both the value and the text interface, while the name stays
  // with the label.
  combo_->setCurrentIndex(1);
  EXPECT_EQ(Str(combo->text(QAccessible::Value)), "All bookmarks");
  EXPECT_EQ(Str(combo->textInterface()->text(0, -1)), "All bookmarks");
  EXPECT_EQ(Str(combo->text(QAccessible::Name)), "Show:");
}

}  // namespace
}  // namespace kestrel
