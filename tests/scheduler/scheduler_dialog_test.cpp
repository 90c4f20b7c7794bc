// The Scheduler dialog and its editor offscreen, driven by keys and buttons: what a screen reader
// is told in English and French, the editor's checks, Enter and Delete in the list, and an edit
// over an event the schedule moved while the editor was open.
#include "scheduler/scheduler_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>

#include "base/file_pickers.h"
#include "playlist/navigation_fixture.h"
#include "scheduler/event_form.h"
#include "scheduler/time_zone.h"
#include "storage/database.h"
#include "support/dialog_walk.h"

namespace kestrel {
namespace {

// One time shared by the test and the database: SetUp sets it and installs a hook that reads it at
// every call, so the database's "now" is 1 March 2026 17:20 Paris unless a test changes it. Being
// a function-local static, it lives across tests and is reset by each SetUp.
std::int64_t& Clock() {
  static std::int64_t now = 0;
  return now;
}

// Looks a control up by its object name, the id strings the dialogs give their controls; a missing
// id is reported with that id.
template <typename T>
T& Find(QWidget& dialog, const char* id) {
  T* widget = dialog.findChild<T*>(QString::fromLatin1(id));
  EXPECT_NE(widget, nullptr) << id;
  return *widget;
}

// The list's rows as displayed, in order, so one comparison checks both each row's wording and the
// order of events.
std::vector<std::string> Rows(QListWidget& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
  return rows;
}

// Builds on NavigationTest but replaces its database with a fresh file in temp_, so each test
// starts with no events or favorites.
class SchedulerDialogTest : public test::NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    // The database is closed before reopening at the temporary path.
    CloseDatabase();
    ASSERT_TRUE(OpenDatabaseAt(temp_.path() / "Kestrel.db"));
    // The clock value is set before the hook is installed, so the database never reads a zero
    // time.
    Clock() = test::Local(2026, 3, 1, 17, 20);
    SetDatabaseClockForTesting([] { return Clock(); });
  }

  // Undoes in turn what the tests install: the fake picker, the clock hook, the database and the
  // French language, so a test stopping midway leaves none of them to the next.
  void TearDown() override {
    SetOpenFilesPickerForTesting(nullptr);
    SetDatabaseClockForTesting(nullptr);
    CloseDatabase();
    SetLanguage("en");
    NavigationTest::TearDown();
  }

  // Defaults give a daily recording of thirty minutes from a file; rows show action 1 as "Record"
  // and repeat 1 as "Daily", while AddEvent(..., 0, 0, 0) shows "Play", "Once" and no minutes.
  // Returns the id AddScheduledEvent gives.
  int AddEvent(const std::string& name, std::int64_t when, int action = 1, int repeat = 1, int duration = 30) {
    ScheduledEvent event;
    event.name = name;
    event.action = action;
    event.source_path = "/music/news.mp3";
    event.scheduled_time = when;
    event.repeat_type = repeat;
    event.duration = duration;
    return AddScheduledEvent(event);
  }

  // Opens the dialog as command 108 does; `act` runs once it is up.
  bool RunDialog(const std::function<void(QDialog&)>& act) {
    return test::RunModalDialog([] { ShowSchedulerDialog(nullptr); }, act);
  }

  // Presses a button of `dialog` that opens the editor; `act` runs once the editor is up.
  static bool RunEditor(QDialog& dialog, const char* button, const std::function<void(QDialog&)>& act) {
    // The editor is opened by a click inside the outer dialog's callback, so two modal loops nest
    // and `dialog` stays alive for the click.
    return test::RunModalDialog([&] { Find<QPushButton>(dialog, button).click(); }, act);
  }

  // Text of the latest message box recorded in boxes_, or empty if none was shown.
  std::string LastBox() { return boxes_.empty() ? std::string() : boxes_.back().text; }

  // A member is constructed with the fixture, before SetUp, so the test::Local call in SetUp
  // already reads Paris time and row dates match.
  test::ScopedTimeZone zone_{"Europe/Paris"};
};

// A language code with the name a screen reader must hear for each control id; an "editor " key
// overrides the plain id inside the editor, since id_2 is Close in the list dialog and Cancel in
// the editor.
struct Language {
  const char* code;
  std::map<std::string, std::string> names;
};

TEST_F(SchedulerDialogTest, EveryControlIsNamedInEnglishAndFrench) {
  AddEvent("News", test::Local(2025, 3, 1, 18, 0));
  AddRadioFavorite("FIP", "http://fip.test/live");
  const Language languages[] = {
      {"en",
       {{"id_871", "Scheduled events (Enter = toggle, Delete = remove, Escape = close):"},
        {"id_872", "Add..."}, {"id_873", "Edit..."}, {"id_2", "Close"},
        {"id_881", "Name:"}, {"id_882", "Action:"}, {"id_883", "Source:"}, {"id_884", "File:"},
        {"id_885", "Browse..."}, {"id_886", "Radio:"}, {"id_887", "Date:"}, {"id_888", "Time:"},
        {"id_889", "Repeat:"}, {"id_891", "Duration:"}, {"id_892", "Stop:"}, {"id_890", "Enabled"},
        {"id_1", "OK"}, {"editor id_2", "Cancel"}}},
      {"fr",
       {{"id_871", "Événements programmés (Entrée = activer ou désactiver, Suppr = supprimer, Échap = fermer) :"},
        {"id_872", "Ajouter..."}, {"id_873", "Modifier..."}, {"id_2", "Fermer"},
        {"id_881", "Nom :"}, {"id_882", "Action :"}, {"id_883", "Source :"}, {"id_884", "Fichier :"},
        {"id_885", "Parcourir..."}, {"id_886", "Radio :"}, {"id_887", "Date :"}, {"id_888", "Heure :"},
        {"id_889", "Répétition :"}, {"id_891", "Durée :"}, {"id_892", "Arrêt :"}, {"id_890", "Activé"},
        {"id_1", "OK"}, {"editor id_2", "Annuler"}}},
  };
  for (const Language& language : languages) {
    SetLanguage(language.code);
    const auto check = [&](QDialog& dialog, const std::string& prefix) {
      for (const auto& [id, spoken] : test::FocusableControls(dialog)) {
        EXPECT_FALSE(spoken.name.empty()) << language.code << " " << id;
        // Every focusable control must have a name, checked above; unnamed parts and qt_ parts are
        // exempt only from the table lookup.
        if (id.empty() || id.starts_with("qt_")) continue;  // a part of a control named above
        const auto expected = language.names.find(prefix + id);
        const auto plain = language.names.find(id);
        // The editor-prefixed entry wins over the plain id when both exist.
        const auto& found = expected != language.names.end() ? expected : plain;
        // A control missing from the table fails, so any new control needs a name in both
        // languages.
        ASSERT_NE(found, language.names.end()) << "unexpected control " << id << " \"" << spoken.name << '"';
        EXPECT_EQ(spoken.name, found->second) << language.code << " " << id;
      }
    };
    ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle().toStdString(), std::string(language.code) == "fr" ? "Planificateur" : "Scheduler");
      check(dialog, "");
      auto& list = Find<QListWidget>(dialog, "id_871");
      EXPECT_EQ(dialog.focusWidget(), &list);
      // Row text stays English in French too; only labels, titles and combo entries are
      // translated.
      EXPECT_EQ(Rows(list), std::vector<std::string>{"[On] News - Record @ 2025-03-01 18:00 (Daily) [30 min]"})
          << "the list's words are not translated";
      ASSERT_TRUE(RunEditor(dialog, "id_873", [&](QDialog& editor) {
        check(editor, "editor ");
        EXPECT_EQ(Find<QComboBox>(editor, "id_882").currentText().toStdString(),
                  std::string(language.code) == "fr" ? "Enregistrement" : "Recording");
        EXPECT_EQ(Find<QComboBox>(editor, "id_889").currentText().toStdString(),
                  std::string(language.code) == "fr" ? "Tous les jours" : "Daily");
      }));
    }));
  }
}

// Walks the editor's checks in their order (name, file, radio station, duration): each failure
// shows a warning box, keeps the editor open and puts focus on the field at fault.
TEST_F(SchedulerDialogTest, TheEditorSaysWhatIsMissingKeepsItsPlaceAndAddsTheEvent) {
  const std::string song = Tone("song.wav", 1);
  // Browse gets `song` from this fake picker instead of a file window, and the picker's caption is
  // checked on the way.
  SetOpenFilesPickerForTesting([&](const FilePickerRequest& request) {
    EXPECT_EQ(request.caption, "Select Audio File");
    return std::vector<std::string>{song};
  });
  ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
    ASSERT_TRUE(RunEditor(dialog, "id_872", [&](QDialog& editor) {
      EXPECT_EQ(editor.windowTitle().toStdString(), "Add Scheduled Event");
      // A new event: an hour from now, on, without a duration, no file while nothing plays.
      EXPECT_EQ(Find<QDateEdit>(editor, "id_887").date(), QDate(2026, 3, 1));
      // An hour after the clock's 17:20.
      EXPECT_EQ(Find<QTimeEdit>(editor, "id_888").time(), QTime(18, 20));
      EXPECT_TRUE(Find<QCheckBox>(editor, "id_890").isChecked());
      EXPECT_EQ(Find<QLineEdit>(editor, "id_891").text().toStdString(), "0");
      EXPECT_TRUE(Find<QLineEdit>(editor, "id_884").text().isEmpty());
      auto& ok = Find<QPushButton>(editor, "id_1");
      auto& name = Find<QLineEdit>(editor, "id_881");
      auto& file = Find<QLineEdit>(editor, "id_884");
      auto& duration = Find<QLineEdit>(editor, "id_891");

      ok.click();
      EXPECT_EQ(LastBox(), "Please enter a name.");
      EXPECT_EQ(boxes_.back().caption, "Add Schedule");
      EXPECT_EQ(boxes_.back().icon, MessageIcon::Warning);
      EXPECT_EQ(editor.focusWidget(), &name);
      EXPECT_TRUE(editor.isVisible());

      name.setText(QStringLiteral("Evening"));
      ok.click();
      EXPECT_EQ(LastBox(), "Please select a file.");
      EXPECT_EQ(editor.focusWidget(), &file);

      // Index 1 is Radio: the file field hides and the station box shows, and with no favorites
      // stored there is no station to pick.
      Find<QComboBox>(editor, "id_883").setCurrentIndex(1);  // Radio, with no station kept
      EXPECT_TRUE(file.isHidden());
      EXPECT_FALSE(Find<QComboBox>(editor, "id_886").isHidden());
      ok.click();
      EXPECT_EQ(LastBox(), "Please select a radio station.");
      // Back to a file source, so the event is saved with source_type 0.
      Find<QComboBox>(editor, "id_883").setCurrentIndex(0);
      EXPECT_FALSE(file.isHidden());

      Find<QPushButton>(editor, "id_885").click();
      EXPECT_EQ(file.text().toStdString(), song);
      duration.setText(QStringLiteral("thirty"));
      ok.click();
      EXPECT_EQ(LastBox(), "Please enter the duration as a whole number of minutes (0 = no limit).");
      EXPECT_EQ(editor.focusWidget(), &duration);
      EXPECT_TRUE(editor.isVisible());

      duration.setText(QStringLiteral("45"));
      // Action index 2 shows as "Play+Record" and repeat index 5 as "Monthly" in the row; stop
      // index 1 is stored as stop_action 1.
      Find<QComboBox>(editor, "id_882").setCurrentIndex(2);
      Find<QComboBox>(editor, "id_889").setCurrentIndex(5);
      Find<QComboBox>(editor, "id_892").setCurrentIndex(1);
      ok.click();
      EXPECT_FALSE(editor.isVisible());
    }));
    EXPECT_EQ(Rows(Find<QListWidget>(dialog, "id_871")),
              std::vector<std::string>{"[On] Evening - Play+Record @ 2026-03-01 18:20 (Monthly) [45 min]"});
  }));
  EXPECT_NE(Spoken(), std::vector<std::string>{});
  const std::vector<ScheduledEvent> events = ListScheduledEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].source_path, song);
  EXPECT_EQ(events[0].source_type, 0);
  EXPECT_EQ(events[0].stop_action, 1);
  // The due time is the editor's default 18:20, untouched before OK.
  EXPECT_EQ(events[0].scheduled_time, test::Local(2026, 3, 1, 18, 20));
}

TEST_F(SchedulerDialogTest, EnterTogglesDeleteRemovesAndEditWithoutARowSaysSo) {
  AddEvent("Alpha", test::Local(2026, 3, 2, 7, 0));
  AddEvent("Bravo", test::Local(2026, 3, 3, 7, 0), 0, 0, 0);
  // Drains what was spoken before the dialog opened, so each later Spoken() holds only that step's
  // announcement.
  Spoken();
  ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
    auto& list = Find<QListWidget>(dialog, "id_871");
    ASSERT_EQ(list.currentRow(), 0);
    // Return and the keypad Enter both toggle the current row and keep it selected.
    test::SendKey(list, Qt::Key_Return);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"[Off] Alpha - Record @ 2026-03-02 07:00 (Daily) [30 min]",
                                                    "[On] Bravo - Play @ 2026-03-03 07:00 (Once)"}));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Disabled"});
    test::SendKey(list, Qt::Key_Enter);
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Enabled"});

    list.setCurrentRow(1);
    test::SendKey(list, Qt::Key_Delete);
    EXPECT_EQ(Rows(list), std::vector<std::string>{"[On] Alpha - Record @ 2026-03-02 07:00 (Daily) [30 min]"});
    // Deleting Bravo, the last row, moves selection to Alpha; deleting Alpha then empties the
    // list.
    EXPECT_EQ(list.currentRow(), 0) << "the last row was removed: the new last is chosen";
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Schedule removed"});
    test::SendKey(list, Qt::Key_Delete);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Schedule removed"});

    // With no row, Edit announces instead of opening an editor.
    Find<QPushButton>(dialog, "id_873").click();
    EXPECT_EQ(Spoken(), std::vector<std::string>{"No schedule selected"});
    test::SendKey(list, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  }));
  // Both deletions reached the database, not just the list.
  EXPECT_TRUE(ListScheduledEvents().empty());
}

TEST_F(SchedulerDialogTest, AnEditOverAnEventTheScheduleMovedKeepsItsNewTime) {
  const int id = AddEvent("News", test::Local(2026, 3, 1, 18, 0));
  const std::int64_t moved = test::Local(2026, 3, 2, 18, 0);
  ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
    ASSERT_TRUE(RunEditor(dialog, "id_873", [&](QDialog& editor) {
      EXPECT_EQ(editor.windowTitle().toStdString(), "Edit Scheduled Event");
      EXPECT_EQ(Find<QLineEdit>(editor, "id_881").text().toStdString(), "News");
      EXPECT_EQ(Find<QTimeEdit>(editor, "id_888").time(), QTime(18, 0));
      EXPECT_EQ(Find<QLineEdit>(editor, "id_891").text().toStdString(), "30");
      // The schedule fires it while the editor is open, as the one-minute timer would.
      ASSERT_TRUE(SetScheduledEventLastRun(id, test::Local(2026, 3, 1, 18, 0)));
      ASSERT_TRUE(SetScheduledEventTime(id, moved));
      Find<QLineEdit>(editor, "id_881").setText(QStringLiteral("Evening news"));
      // OK merges the edit over the row as stored now: the new name is applied while the moved
      // time and last run stand.
      Find<QPushButton>(editor, "id_1").click();
      EXPECT_FALSE(editor.isVisible());
    }));
    EXPECT_EQ(Rows(Find<QListWidget>(dialog, "id_871")),
              std::vector<std::string>{"[On] Evening news - Record @ 2026-03-02 18:00 (Daily) [30 min]"});
  }));
  const std::optional<ScheduledEvent> stored = FindScheduledEvent(id);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->scheduled_time, moved) << "not the stale time the editor opened with";
  EXPECT_EQ(stored->last_run, test::Local(2026, 3, 1, 18, 0));
}

// A radio event opens on its stored station; once that favorite is deleted, the editor shows the
// first favorite, and OK stores that station's id and address.
TEST_F(SchedulerDialogTest, ARadioEventOpensOnItsStationOrTheFirstWhenItIsGone) {
  const int first = AddRadioFavorite("Alpha FM", "http://alpha.test/live");
  const int second = AddRadioFavorite("Bravo FM", "http://bravo.test/live");
  ScheduledEvent event;
  event.name = "Bravo";
  event.source_type = 1;
  event.source_path = "http://bravo.test/live";
  event.radio_station_id = second;
  event.scheduled_time = test::Local(2026, 3, 2, 7, 0);
  // A negative duration is shown as 0 and saved back as 0.
  event.duration = -5;  // a hand-edited row: no limit, as when it fires
  ASSERT_GE(AddScheduledEvent(event), 0);
  // Each call opens the list dialog afresh and its editor on the only row.
  const auto open_editor = [&](const std::function<void(QDialog&)>& act) {
    ASSERT_TRUE(RunDialog([&](QDialog& dialog) { ASSERT_TRUE(RunEditor(dialog, "id_873", act)); }));
  };
  open_editor([&](QDialog& editor) {
    auto& radio = Find<QComboBox>(editor, "id_886");
    EXPECT_EQ(radio.currentText().toStdString(), "Bravo FM");
    EXPECT_FALSE(radio.isHidden());
    EXPECT_TRUE(Find<QLineEdit>(editor, "id_884").isHidden());
    EXPECT_EQ(Find<QLineEdit>(editor, "id_891").text().toStdString(), "0");
  });
  ASSERT_TRUE(DeleteRadioFavorite(second));
  open_editor([&](QDialog& editor) {
    EXPECT_EQ(Find<QComboBox>(editor, "id_886").currentText().toStdString(), "Alpha FM");
    Find<QPushButton>(editor, "id_1").click();  // OK takes the station shown, as it is stored now
  });
  const std::vector<ScheduledEvent> events = ListScheduledEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].radio_station_id, first);
  EXPECT_EQ(events[0].source_path, "http://alpha.test/live");
  EXPECT_EQ(events[0].duration, 0);
}

}  // namespace
}  // namespace kestrel
