// The Song History dialog offscreen, driven by keys and buttons: the rows it lists, copying a
// title, clearing with a question, closing, and what a screen reader is told.
#include "bookmarks/song_history_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/message_box.h"
#include "base/post_to_ui.h"
#include "i18n/translate.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "support/noting_reader.h"
#include "support/temp_folder.h"

#include "support/dialog_walk.h"

namespace kestrel {
namespace {

constexpr std::int64_t kFirstStamp = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

std::int64_t& Clock() {
  static std::int64_t now = kFirstStamp;
  return now;
}

using test::ControlSpeech;
using test::FocusableControls;
using test::SendKey;

// Delivers C with the Ctrl modifier through SendKey, so the list sees the same key event a user's
// copy shortcut would produce.
void SendCtrlC(QWidget& target) {
  SendKey(target, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
}

// Reads back each row's displayed text in list order, so tests compare the title and the time as
// one plain string.
std::vector<std::string> Rows(QListWidget& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
  return rows;
}

// Looks the history list up by its object name "id_992"; if the name changes, EXPECT_NE records
// the failure in whichever test called it.
QListWidget& List(QDialog& dialog) {
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("id_992"));
  EXPECT_NE(list, nullptr);
  return *list;
}

// Same lookup for a button, with the id streamed into the failure message so the missing button is
// named.
QPushButton& Button(QDialog& dialog, const char* id) {
  auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(id));
  EXPECT_NE(button, nullptr) << id;
  return *button;
}

// Pins language, time zone, database clock and file, message-box answers and speech capture for
// each test, and TearDown undoes each of them so no test leaks state into the next.
class SongHistoryDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    // Two hours east of UTC, with no daylight saving: local times differ from UTC by a date.
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
    // The zone in force before is saved just above, so TearDown can put it back or unset it.
    setenv("TZ", "KST-2", 1);
    // tzset makes the C runtime reread TZ now; without it, local times in the rows could still
    // follow the previous zone.
    tzset();
    Clock() = kFirstStamp;
    // The database takes each stamp from this clock. Clock()++ returns the current second and then
    // advances it, so the first capture gets kFirstStamp and each later one is a second after the
    // last.
    SetDatabaseClockForTesting([] { return Clock()++; });
    CloseDatabase();
    // A fresh database file in this test's own temporary folder, so history captured by other
    // tests never shows up.
    ASSERT_TRUE(OpenDatabaseAt(temp_.path() / "Kestrel.db"));
    // No box is shown. Each request is recorded in boxes_ and answered with answer_, which
    // defaults to No, so pressing Clear empties nothing unless a test sets Yes.
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return answer_;
    });
    SetUiMessageSink([](PostedMessage) {});  // speech is only queued while a window listens
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
    // Seeds the clipboard with a known value, so a copy that does nothing shows up as "before"
    // staying put.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  }

  void TearDown() override {
    // The hooks installed in SetUp are removed, then the database is closed and its clock hook
    // cleared, and finally TZ is restored or unset as it was found.
    speech_.reset();
    ClearUiMessageSink();
    SetMessageBoxHandlerForTesting(nullptr);
    CloseDatabase();
    SetDatabaseClockForTesting(nullptr);
    if (old_tz_) {
      setenv("TZ", old_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    // Set back to English because the naming test leaves French in force.
    SetLanguage("en");
  }

  // Titles captured one second apart, in this order.
  static void Capture(const std::vector<std::string>& titles) {
    for (const std::string& title : titles) AddSongHistory(title);
  }

  // Drains queued speech so everything said so far reaches said_, then takes it and empties it, so
  // each call returns only what was said since the previous call.
  std::vector<std::string> Said() {
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }

  static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

  // Opens the dialog as command 990 does; `act` runs once it is up. False when it never showed.
  bool RunDialog(const std::function<void(QDialog&)>& act) {
    return test::RunModalDialog([] { ShowSongHistoryDialog(nullptr); }, act);
  }

  test::TempFolder temp_;
  std::vector<MessageBoxRequest> boxes_;
  // The answer every message box gets; the Clear test switches it between No and Yes.
  MessageResult answer_ = MessageResult::No;

 private:
  // TZ as it was before SetUp; empty when it was unset.
  std::optional<std::string> old_tz_;
  std::vector<std::string> said_;
  std::optional<test::NotedSpeech> speech_;
};

// For each language this checks the object name, the title, every focusable control's accessible
// name and role, that focus starts on the list, and that Close is the default button.
TEST_F(SongHistoryDialogTest, EveryControlIsNamedForScreenReadersInBothLanguages) {
  struct Case {
    const char* language;
    const char* title;
    std::map<std::string, ControlSpeech> controls;
  };
  const Case cases[] = {
      {"en", "Song History",
       {{"id_992", {"Recent songs captured from stream metadata (Ctrl+C to copy):",
                    QAccessible::List}},
        {"id_993", {"Copy", QAccessible::Button}},
        {"id_994", {"Clear", QAccessible::Button}},
        {"id_2", {"Close", QAccessible::Button}}}},
      {"fr", "Historique des morceaux",
       {{"id_992", {"Morceaux récents relevés dans les métadonnées des flux (Ctrl+C pour copier) :",
                    QAccessible::List}},
        {"id_993", {"Copier", QAccessible::Button}},
        {"id_994", {"Effacer", QAccessible::Button}},
        {"id_2", {"Fermer", QAccessible::Button}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetLanguage(c.language);
    // Built after the language switch, so its texts come from the language just chosen.
    SongHistoryDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), "id_991");
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
    EXPECT_EQ(FocusableControls(dialog), c.controls);
    EXPECT_EQ(dialog.focusWidget(), &List(dialog));
    EXPECT_TRUE(Button(dialog, "id_2").isDefault());
  }
}

TEST_F(SongHistoryDialogTest, ListsTheNewestHundredFirstWithTheirLocalTimes) {
  std::vector<std::string> titles;
  for (int i = 0; i < 150; ++i) titles.push_back("Song " + std::to_string(i));
  Capture(titles);
  SongHistoryDialog dialog(nullptr);
  const std::vector<std::string> rows = Rows(List(dialog));
  // Of 150 captures only the newest hundred are listed, newest first, as "title<TAB>local time".
  // Song 50 was stamped 99 seconds before Song 149, and 00:15:49 less 99 s gives 00:14:10.
  ASSERT_EQ(rows.size(), 100u);
  // Song 149 was stamped 22:15:49 UTC, past midnight two hours east.
  EXPECT_EQ(rows.front(), "Song 149\t2023-11-15 00:15:49");
  EXPECT_EQ(rows[1], "Song 148\t2023-11-15 00:15:48");
  EXPECT_EQ(rows.back(), "Song 50\t2023-11-15 00:14:10");
  EXPECT_EQ(List(dialog).currentRow(), 0);
}

TEST_F(SongHistoryDialogTest, WithNothingCapturedTheListIsEmptyAndCopyDoesNothing) {
  SongHistoryDialog dialog(nullptr);
  EXPECT_EQ(List(dialog).count(), 0);
  SendCtrlC(List(dialog));
  Button(dialog, "id_993").click();
  EXPECT_EQ(Clipboard(), "before");
  EXPECT_TRUE(Said().empty());
}

TEST_F(SongHistoryDialogTest, CtrlCAndCopyPutTheSelectedTitleAloneOnTheClipboard) {
  // Captured oldest first and listed newest first, so row 0 holds the third title and row 2 the
  // first. The third title holds non-ASCII UTF-8 bytes, so the copy has to keep them intact.
  Capture({"Daft Punk - One More Time", "Air - La Femme d'Argent", "Caf\xC3\xA9 Tacvba - Eres"});
  struct Case {
    const char* how;
    int row;  // -1: no row selected
    std::string clipboard;
  };
  const Case cases[] = {
      {"ctrl+c", 0, "Caf\xC3\xA9 Tacvba - Eres"},
      {"ctrl+c", 2, "Daft Punk - One More Time"},
      {"ctrl+c", -1, "before"},
      {"button", 1, "Air - La Femme d'Argent"},
      {"button", -1, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.row));
    // The clipboard is reseeded and a fresh dialog built for every case, so a copy made in an
    // earlier case cannot pass as this case's result.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    SongHistoryDialog dialog(nullptr);
    // Row -1 clears the selection; that is the case where nothing may be copied or spoken.
    List(dialog).setCurrentRow(c.row);
    if (std::string(c.how) == "ctrl+c") {
      SendCtrlC(List(dialog));
    } else {
      Button(dialog, "id_993").click();
    }
    EXPECT_EQ(Clipboard(), c.clipboard);
    EXPECT_EQ(Said(), c.row < 0 ? std::vector<std::string>{}
                                : std::vector<std::string>{"Song copied"});
  }
}

// The same dialog is answered No and then Yes. Each press asks exactly one Yes/No question; No
// leaves all three rows in both the list and the database, and Yes empties both.
TEST_F(SongHistoryDialogTest, ClearAsksFirstAndOnlyYesEmptiesTheHistory) {
  Capture({"A - 1", "B - 2", "C - 3"});
  SongHistoryDialog dialog(nullptr);
  for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
    SCOPED_TRACE(answer == MessageResult::Yes ? "yes" : "no");
    answer_ = answer;
    boxes_.clear();
    Button(dialog, "id_994").click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Clear all song history?");
    EXPECT_EQ(boxes_[0].caption, "Song History");
    EXPECT_EQ(boxes_[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes_[0].buttons, MessageButtons::YesNo);
    const std::size_t left = answer == MessageResult::Yes ? 0u : 3u;
    EXPECT_EQ(static_cast<std::size_t>(List(dialog).count()), left);
    EXPECT_EQ(ListSongHistory().size(), left);
  }
  // After the question is answered, focus is back on the list.
  EXPECT_EQ(dialog.focusWidget(), &List(dialog));
}

TEST_F(SongHistoryDialogTest, EscapeInTheListAndTheCloseButtonClose) {
  Capture({"A - 1"});
  for (const char* how : {"escape", "close"}) {
    SCOPED_TRACE(how);
    bool closed = false;
    ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
      if (std::string(how) == "escape") {
        SendKey(List(dialog), Qt::Key_Escape);
      } else {
        Button(dialog, "id_2").click();
      }
      // Read inside the callback, right after the key or the click, while the dialog object still
      // exists; closing therefore has to happen at once.
      closed = !dialog.isVisible();
    }));
    EXPECT_TRUE(closed);
  }
  EXPECT_EQ(ListSongHistory().size(), 1u);  // closing changes nothing
}

TEST_F(SongHistoryDialogTest, TheListTakesTheRoomLeftWithinSevenPixelsEachSide) {
  Capture({"A - 1"});
  SongHistoryDialog dialog(nullptr);
  EXPECT_EQ(dialog.minimumSize(), QSize(300, 200));
  for (const QSize size : {QSize(300, 200), QSize(640, 480)}) {
    SCOPED_TRACE(size.width());
    dialog.resize(size);
    dialog.show();
    // Lets the layout apply the resize before any geometry is read.
    QApplication::processEvents();
    const QRect list = List(dialog).geometry();
    EXPECT_EQ(list.left(), 7);
    // QRect::right() is left + width - 1. At a width of 300, a list ending at x = 292 gives 300 -
    // 1 - 292 = 7.
    EXPECT_EQ(dialog.width() - 1 - list.right(), 7);
    const QRect close = Button(dialog, "id_2").geometry();
    EXPECT_EQ(dialog.width() - 1 - close.right(), 7);
    EXPECT_GT(close.top(), list.bottom());
    EXPECT_EQ(Button(dialog, "id_993").geometry().left(), 7);
    dialog.hide();
  }
}

}  // namespace
}  // namespace kestrel
