// The Internet Radio dialog offscreen, driven by real key events: both pages named for screen
// readers in English and French, the favorites keys, searches that run while the dialog answers
// keys (called off by Escape, replaced by a newer search), the stream menu and the messages.
#include "radio/radio_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/file_pickers.h"
#include "base/off_ui_thread.h"
#include "net/network_work.h"
#include "playlist/navigation_fixture.h"
#include "radio/country_list.h"
#include "radio/directory_answers.h"
#include "radio/directory_fixture.h"
#include "radio/station_dialog.h"
#include "storage/database.h"
#include "support/dialog_walk.h"
#include "support/event_wait.h"
#include "ui/ui_wait_loop.h"

namespace kestrel {
namespace {

using test::FixtureConnection;
using test::FixtureRequest;
using test::SendKey;

// Collects every row's text in list order, so a whole list is compared in one expectation; an
// empty list gives an empty vector.
std::vector<std::string> Rows(QListWidget& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
  return rows;
}

// findChild searches the whole tree below the dialog; throwing with the id means a renamed control
// fails the test by name rather than through a null dereference.
template <typename Widget>
Widget& Find(QDialog& dialog, const char* id) {
  auto* found = dialog.findChild<Widget*>(QString::fromUtf8(id));
  if (!found) throw std::runtime_error(std::string("no control ") + id);
  return *found;
}

// Runs `act` on the top popup menu once it is up (or on nothing, after a while).
void WhenMenuOpens(std::function<void(QMenu&)> act, int tries = 200) {
  // The check is queued before the key that opens the menu, because that key does not return while
  // the menu is up. At 20 ms a try and 200 tries by default, it gives up after about four seconds,
  // and then act never runs.
  QTimer::singleShot(20, [act = std::move(act), tries] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      act(*menu);
    } else if (tries > 0) {
      // Each retry carries act and one fewer try, so the chain makes tries + 1 checks at most.
      WhenMenuOpens(act, tries - 1);
    }
  });
}

// What was said since the last call, as one text: texts queued before the window's next turn
// are joined into one utterance, so how they come apart depends on timing.
std::string JoinSpoken(const std::vector<std::string>& said) {
  std::string text;
  // {"Searching", "Found 2 stations"} becomes "Searching, Found 2 stations", the same text however
  // the speech was split.
  for (const std::string& part : said) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Two countries, so once loaded the country box holds three items: the any-country entry first,
// then these.
const std::string kCountries =
    R"([{"name":"Germany","iso_3166_1":"DE","stationcount":4000},{"name":"France","stationcount":3000}])";

class RadioDialogTest : public test::NavigationTest {
 protected:
  // The wait loop and transfer limits are set before any dialog runs, and the database is reopened
  // in this test's folder so favorites from other tests do not appear. The countries target is
  // served before the first dialog asks for it.
  void SetUp() override {
    NavigationTest::SetUp();
    ASSERT_EQ(test::Directories().error, "");
    InstallQtUiWaitLoop();
    TransferLimits limits;
    limits.memory_stall_seconds = 1;
    SetTransferLimits(limits);
    CloseDatabase();
    ASSERT_TRUE(OpenDatabaseAt(temp_.path() / "Kestrel.db"));
    server().Serve(kRadioBrowserCountriesTarget, test::HttpResponse(200, kCountries));
  }
  void TearDown() override {
    // The country list is fetched on a thread of its own; the process must not end under it.
    ResetCountriesForTesting();
    // The wait loop and transfer limits go back to their defaults, and the database closes before
    // the base fixture's own teardown.
    SetUiWaitLoop({});
    SetTransferLimits(TransferLimits());
    CloseDatabase();
    NavigationTest::TearDown();
  }

  // The shared fixture server from test::Directories(), whose setup SetUp asserts returned no
  // error.
  test::FixtureHttpServer& server() { return test::Directories().server; }
  // Scripts a 200 answer carrying body for that request target.
  void Answer(const std::string& target, const std::string& body) {
    server().Serve(target, test::HttpResponse(200, body));
  }

  // Opens the dialog as command 107 does; `act` runs once it is up.
  bool RunDialog(const std::function<void(QDialog&)>& act) {
    // ShowRadioDialog runs modally with no parent, and act runs while it is up; every test wraps
    // the result in ASSERT_TRUE.
    return test::RunModalDialog([] { ShowRadioDialog(nullptr); }, act);
  }

  // Types a search and presses Enter in the search box.
  static void SearchFor(QDialog& dialog, const char* provider, const char* query, const char* country = "") {
    // The Search page must be current so that the search box takes the key. The source is set
    // before the country, since the country box follows the provider (TuneIn hides it). A provider
    // name that findText cannot find gives -1, which leaves no source selected.
    Find<QTabWidget>(dialog, "id_851").setCurrentIndex(1);
    auto& source = Find<QComboBox>(dialog, "id_859");
    source.setCurrentIndex(source.findText(QString::fromUtf8(provider)));
    Find<QComboBox>(dialog, "id_864").setEditText(QString::fromUtf8(country));
    auto& box = Find<QLineEdit>(dialog, "id_855");
    box.setText(QString::fromUtf8(query));
    SendKey(box, Qt::Key_Return);
  }
};

// Each focusable control must appear in the table for that language, so a new control fails this
// test until it is named in both languages.
TEST_F(RadioDialogTest, EveryControlIsNamedInEnglishAndFrench) {
  struct Language {
    const char* code;
    std::map<std::string, std::string> names;
  };
  // id_864 and id_864_text are both expected to read their label text "Country:" or "Pays :".
  const Language languages[] = {
      {"en",
       {{"id_851", ""}, {"id_852", "Favorites"}, {"id_853", "Add..."}, {"id_854", "Import..."},
        {"id_863", "Export..."}, {"id_859", "Source:"}, {"id_855", "Search"}, {"id_856", "Search"},
        {"id_864", "Country:"}, {"id_864_text", "Country:"}, {"id_857", "Stations:"}, {"id_858", "Add to Favorites"}, {"id_2", "Close"}}},
      {"fr",
       {{"id_851", ""}, {"id_852", "Favoris"}, {"id_853", "Ajouter..."}, {"id_854", "Importer..."},
        {"id_863", "Exporter..."}, {"id_859", "Source :"}, {"id_855", "Rechercher"}, {"id_856", "Rechercher"},
        {"id_864", "Pays :"}, {"id_864_text", "Pays :"}, {"id_857", "Stations :"}, {"id_858", "Ajouter aux favoris"}, {"id_2", "Fermer"}}},
  };
  for (const Language& language : languages) {
    // The language is set before the dialog is built so that its texts are made in it; English is
    // restored after the loop for the tests that follow.
    SetLanguage(language.code);
    ASSERT_TRUE(RunDialog([&](QDialog& dialog) {
      const auto controls = test::FocusableControls(dialog);
      for (const auto& [id, spoken] : controls) {
        if (id == "id_851" || id.starts_with("qt_")) continue;  // the tab bar speaks its tabs
        EXPECT_FALSE(spoken.name.empty()) << language.code << " " << id;
        if (id.empty()) continue;  // a part of a control (the country box's list): named above
        const auto expected = language.names.find(id);
        ASSERT_NE(expected, language.names.end()) << "unexpected control " << id << " \"" << spoken.name << '"';
        // A combo box is named by its label, which Qt reads without the ampersand.
        EXPECT_EQ(spoken.name, expected->second) << language.code << " " << id;
      }
      auto& tabs = Find<QTabWidget>(dialog, "id_851");
      // Tab 0's text, with its ampersand removed, must match the name expected for the favorites
      // list, id_852.
      EXPECT_EQ(tabs.tabText(0).remove('&').toStdString(), language.names.at("id_852"));
      // Item 0 of the country box is the any-country entry, and it is translated too.
      EXPECT_EQ(Find<QComboBox>(dialog, "id_864").itemText(0).toStdString(),
                std::string(language.code) == "fr" ? "(Tous)" : "(Any)");
    }));
  }
  SetLanguage("en");
}

TEST_F(RadioDialogTest, TheStationFormIsNamedInEnglishAndFrenchForAddingAndEditing) {
  using Controls = std::map<std::string, test::ControlSpeech>;
  const auto edit = QAccessible::EditableText;
  const auto button = QAccessible::Button;
  struct Case {
    const char* language;
    StationDialog::Purpose purpose;
    const char* title;
    Controls controls;
  };
  const Controls english = {{"id_861", {"Station name:", edit}}, {"id_862", {"Stream URL:", edit}},
                            {"id_1", {"OK", button}}, {"id_2", {"Cancel", button}}};
  const Controls french = {{"id_861", {"Nom de la station :", edit}}, {"id_862", {"URL du flux :", edit}},
                           {"id_1", {"OK", button}}, {"id_2", {"Annuler", button}}};
  // Adding and editing share the same controls and names; only the window title differs.
  const Case cases[] = {
      {"en", StationDialog::Purpose::kAdd, "Add Radio Station", english},
      {"en", StationDialog::Purpose::kEdit, "Edit Station", english},
      {"fr", StationDialog::Purpose::kAdd, "Ajouter une station de radio", french},
      {"fr", StationDialog::Purpose::kEdit, "Modifier la station", french},
  };
  for (const Case& c : cases) {
    SetLanguage(c.language);
    // The form is only constructed, never run, so its title and controls are read straight after
    // construction.
    StationDialog dialog(nullptr, c.purpose, "Bench FM", "http://stations.kestrel.test/bench");
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.title) << c.language;
    // Whole maps are compared, so an extra focusable control fails as well as a wrongly named one.
    EXPECT_EQ(test::FocusableControls(dialog), c.controls) << c.title;
  }
  SetLanguage("en");
}

TEST_F(RadioDialogTest, FavoritesKeysPlayMoveEditRemoveAndCopy) {
  // Added in this order, so the list starts as Alpha, Bravo, Charlie with row 0 current.
  for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
    AddRadioFavorite(name, std::string("http://stations.kestrel.test/") + name);
  }
  // Drains speech from setup so each expectation below sees only what its own key caused.
  Spoken();
  ASSERT_TRUE(RunDialog([this](QDialog& dialog) {
    auto& list = Find<QListWidget>(dialog, "id_852");
    EXPECT_EQ(dialog.focusWidget(), &list);
    EXPECT_EQ(list.currentRow(), 0);
    SendKey(list, Qt::Key_Up, Qt::ControlModifier);  // the first cannot go up
    EXPECT_TRUE(Spoken().empty());
    // Ctrl+Down swaps the current item with the next one and the current row follows it: Alpha
    // goes from row 0 to row 1 and is announced against Bravo, now above it.
    SendKey(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Bravo", "Alpha", "Charlie"}));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Alpha moved below Bravo"}));
    // Back at row 0, the move is announced as the top rather than as below an item.
    SendKey(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Alpha moved to top"}));
    // After the two moves cancel out, row 2 is Charlie again.
    list.setCurrentRow(2);
    SendKey(list, Qt::Key_Down, Qt::ControlModifier);  // the last cannot go down
    EXPECT_TRUE(Spoken().empty());

    // Ctrl+C copies the stream URL, not the name shown in the row.
    SendKey(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "http://stations.kestrel.test/Charlie");
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"URL copied"}));

    // F2 edits: the texts are trimmed; a name of spaces changes nothing.
    QTimer::singleShot(0, [] {
      // A zero-delay timer queued before F2 fires inside the form's own modal loop, because F2
      // does not return until the form closes; activeModalWidget is then the station form.
      auto* edit = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->windowTitle().toStdString(), "Edit Station");
      Find<QLineEdit>(*edit, "id_861").setText(QStringLiteral("  Charlie FM\t"));
      Find<QPushButton>(*edit, "id_1").click();
    });
    SendKey(list, Qt::Key_F2);
    // Leading spaces and the trailing tab are gone, and the edited row stays current.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Alpha", "Bravo", "Charlie FM"}));
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Station updated"}));
    QTimer::singleShot(0, [] {
      auto* edit = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(edit, nullptr);
      Find<QLineEdit>(*edit, "id_861").setText(QStringLiteral("   "));
      Find<QPushButton>(*edit, "id_1").click();
    });
    SendKey(list, Qt::Key_F2);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Alpha", "Bravo", "Charlie FM"}));
    EXPECT_TRUE(Spoken().empty());

    SendKey(list, Qt::Key_Delete);  // the last row: the new last is selected
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Station removed"}));

    // Return plays the current favorite, which is Bravo at row 1 after the delete, by putting its
    // URL in the playlist.
    SendKey(list, Qt::Key_Return);
    EXPECT_EQ(ThePlaylist().items, (std::vector<std::string>{"http://stations.kestrel.test/Bravo"}));
    EXPECT_TRUE(dialog.isVisible());  // playing leaves the dialog open

    // Ctrl+Tab goes to the Search page.
    SendKey(list, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Find<QTabWidget>(dialog, "id_851").currentIndex(), 1);
  }));
  // Read from the store after the dialog has closed, so the delete is kept and two favorites
  // remain.
  EXPECT_EQ(ListRadioFavorites().size(), 2u);
}

TEST_F(RadioDialogTest, ImportAddsTheFileStationsOnce) {
  const std::string file = (temp_.path() / "list.pls").string();
  // Two entries, the second without a title, which is listed by its URL.
  std::ofstream(file) << "[playlist]\nFile1=http://a/1\nTitle1=One\nFile2=http://a/2\n";
  // The picker hands back this file without showing a window, and its first filter must name the
  // playlist types.
  SetOpenFilesPickerForTesting([&](const FilePickerRequest& request) {
    EXPECT_EQ(request.filters.front(), "Playlist Files (*.m3u *.m3u8 *.pls)");
    return std::vector<std::string>{file};
  });
  Spoken();
  ASSERT_TRUE(RunDialog([this](QDialog& dialog) {
    auto& list = Find<QListWidget>(dialog, "id_852");
    Find<QPushButton>(dialog, "id_854").click();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"http://a/2", "One"}));
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Imported 2 stations"}));
    // Importing the same file again adds no second copy of either station, and that is reported.
    Find<QPushButton>(dialog, "id_854").click();
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"No stations found to import"}));
  }));
  // Removes the picker set for this test.
  SetOpenFilesPickerForTesting(nullptr);
}

TEST_F(RadioDialogTest, SearchFindsStationsAndTheCountryFollowsTheProvider) {
  Answer("/json/stations/search?limit=100&hidebroken=true&name=klassik&country=Atlantis",
         test::RadioBrowserAnswer());
  // Counted before the first opening; the last check allows exactly one more fetch across both
  // openings.
  const std::size_t country_fetches = server().RequestsFor(kRadioBrowserCountriesTarget).size();
  Spoken();
  ASSERT_TRUE(RunDialog([this](QDialog& dialog) {
    auto& results = Find<QListWidget>(dialog, "id_857");
    auto& country = Find<QComboBox>(dialog, "id_864");
    // The countries arrive from their own thread.
    EXPECT_TRUE(test::WaitPumpingEvents([&] { return country.count() == 3; }));
    // Item 0 is the any-country entry, so the first served country is item 1.
    EXPECT_EQ(country.itemText(1).toStdString(), "Germany");

    SearchFor(dialog, "RadioBrowser", "klassik", "Atlantis");  // a country not in the list is sent
    // Joined because "Searching" and the result may be spoken together or apart.
    EXPECT_EQ(JoinSpoken(Spoken()), "Searching, Found 2 stations");
    EXPECT_EQ(Rows(results), (std::vector<std::string>{"Klassik {Live} Radio (Germany) [128k]",
                                                       "Caf\xC3\xA9 Jazz \\\"Nuit\\\" (France)"}));
    // Once results arrive, the first row is current and focus has moved to the results list.
    EXPECT_EQ(results.currentRow(), 0);
    EXPECT_EQ(dialog.focusWidget(), &results);
    results.setCurrentRow(1);
    SendKey(results, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "http://stations.kestrel.test/cafe");
    EXPECT_EQ(JoinSpoken(Spoken()), "URL copied");
    results.setCurrentRow(0);
    SendKey(results, Qt::Key_Return);  // its address is the stream itself
    EXPECT_EQ(ThePlaylist().items, (std::vector<std::string>{"http://stations.kestrel.test/klassik.mp3"}));
    Spoken();

    // An empty query is refused before any request is made, and choosing TuneIn hides the country
    // box.
    SearchFor(dialog, "TuneIn", "", "Germany");
    EXPECT_TRUE(country.isHidden());
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Enter a search term"}));
    SearchFor(dialog, "iHeartRadio", "nothing-here");
    EXPECT_EQ(JoinSpoken(Spoken()), "Searching, No stations found");
    // With no current result after the empty search, Add to Favorites (id_858) is refused with a
    // message.
    Find<QPushButton>(dialog, "id_858").click();
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Select a station first"}));
  }));
  // A second opening does not fetch the countries again.
  ASSERT_TRUE(RunDialog([](QDialog& dialog) { EXPECT_EQ(Find<QComboBox>(dialog, "id_864").count(), 3); }));
  EXPECT_EQ(server().RequestsFor(kRadioBrowserCountriesTarget).size(), country_fetches + 1);
}

TEST_F(RadioDialogTest, ANewerSearchReplacesOneStillRunningAndEscapeCallsOff) {
  const std::string slow = "/json/stations/search?limit=100&hidebroken=true&name=slow";
  // Shared with the server's handler thread, so it is atomic and held by shared_ptr, which keeps
  // it alive for as long as the handler holds its copy.
  auto slow_answers = std::make_shared<std::atomic<int>>(0);
  server().Handle(slow, [slow_answers](const FixtureRequest&, FixtureConnection& connection) {
    // The slow answer comes 1.5 s late, well after the fast search started at 300 ms.
    connection.Pause(1500);
    connection.Send(test::HttpResponse(200, test::RadioBrowserAnswer()));
    ++*slow_answers;
  });
  Answer("/json/stations/search?limit=100&hidebroken=true&name=fast",
         "[" + test::RadioBrowserStation("Fast FM", "http://a/fast", "", "Chile", 96) + "]");
  Spoken();
  ASSERT_TRUE(RunDialog([this, slow_answers](QDialog& dialog) {
    auto& results = Find<QListWidget>(dialog, "id_857");
    // While the slow search runs, the user types another and presses Enter: the dialog answers.
    QTimer::singleShot(300, [&dialog] { SearchFor(dialog, "RadioBrowser", "fast"); });
    SearchFor(dialog, "RadioBrowser", "slow");
    // Only the newer search's result is shown, after two "Searching" messages.
    EXPECT_EQ(Rows(results), (std::vector<std::string>{"Fast FM (Chile) [96k]"}));
    EXPECT_EQ(JoinSpoken(Spoken()), "Searching, Searching, Found 1 stations");
    // The slow answer, arriving later, is dropped.
    EXPECT_TRUE(test::WaitPumpingEvents([&] { return *slow_answers == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(Rows(results), (std::vector<std::string>{"Fast FM (Chile) [96k]"}));

    // Escape during a search calls it off and leaves the dialog open; the next Escape closes.
    QTimer::singleShot(300, [&dialog] { SendKey(*dialog.focusWidget(), Qt::Key_Escape); });
    SearchFor(dialog, "RadioBrowser", "slow");
    EXPECT_TRUE(dialog.isVisible());
    // Calling off leaves the results empty and speaks nothing after "Searching".
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Searching"}));
    SendKey(results, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  }));
  // The search called off runs on to its end alone; the process must not end under its transfer.
  EXPECT_TRUE(test::WaitPumpingEvents([&] { return *slow_answers == 2; }));
  EXPECT_TRUE(WaitForNetworkWork(std::chrono::seconds(20)));
}

TEST_F(RadioDialogTest, StreamMenuChoosesAndDismissingSaysNothing) {
  Answer("/api/v2/content/liveStations?countryCode=US&limit=20&q=z100", test::kIHeartHitsAnswer);
  Answer("/api/v2/content/liveStations/1469", test::kIHeartStationAnswer);
  // The station lookup scripted for 2281 has an empty streams object.
  Answer("/api/v2/content/liveStations/2281", R"({"hits":[{"streams":{}}]})");
  Spoken();
  ASSERT_TRUE(RunDialog([this](QDialog& dialog) {
    auto& results = Find<QListWidget>(dialog, "id_857");
    SearchFor(dialog, "iHeartRadio", "z100");
    ASSERT_EQ(results.count(), 2);
    Spoken();
    std::vector<std::string> labels;
    // Queued before Return, which does not return while the menu is open; it records the offered
    // labels and dismisses the menu with Escape.
    WhenMenuOpens([&labels](QMenu& menu) {
      for (QAction* action : menu.actions()) labels.push_back(action->text().toStdString());
      SendKey(menu, Qt::Key_Escape);
    });
    SendKey(results, Qt::Key_Return);
    // Both streams were offered; dismissing the menu plays nothing and says nothing.
    EXPECT_EQ(labels, (std::vector<std::string>{"Shoutcast", "HLS"}));
    EXPECT_TRUE(ThePlaylist().items.empty());
    EXPECT_TRUE(Spoken().empty());

    // Down then Return picks the second entry, HLS, whose URL is the one stored.
    WhenMenuOpens([](QMenu& menu) {
      SendKey(menu, Qt::Key_Down);
      SendKey(menu, Qt::Key_Return);
    });
    // Add to Favorites goes through the same stream menu as playing does.
    Find<QPushButton>(dialog, "id_858").click();
    ASSERT_EQ(ListRadioFavorites().size(), 1u);
    EXPECT_EQ(ListRadioFavorites()[0].name, "WHTZ-FM - Z100");
    EXPECT_EQ(ListRadioFavorites()[0].url, "http://stations.kestrel.test/z100/hls.m3u8");
    EXPECT_EQ(Find<QListWidget>(dialog, "id_852").count(), 1);
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Added to favorites"}));

    results.setCurrentRow(1);  // a station without streams
    SendKey(results, Qt::Key_Return);
    // A station with no streams gets a message and no playlist item.
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"Could not get stream URL"}));
    EXPECT_TRUE(ThePlaylist().items.empty());
  }));
}

TEST_F(RadioDialogTest, AddingThePlayingStreamAsksForANameAndRefusesEmptyFields) {
  const std::string live = "http://stations.kestrel.test/live";
  // The playing stream is the playlist's current item, and its URL fills the form's URL box.
  ThePlaylist().items = {live};
  ThePlaylist().current_index = 0;
  Spoken();
  ASSERT_TRUE(test::RunModalDialog([] { AddPlayingStreamToFavorites(nullptr); }, [this, live](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName().toStdString(), "id_860");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Add Radio Station");
    auto& name = Find<QLineEdit>(dialog, "id_861");
    auto& url = Find<QLineEdit>(dialog, "id_862");
    EXPECT_EQ(url.text().toStdString(), live);
    // Focus starts in the empty name box.
    EXPECT_EQ(dialog.focusWidget(), &name);
    // OK with no name shows a message box, recorded in boxes_, and keeps the form open.
    Find<QPushButton>(dialog, "id_1").click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Please enter a station name.");
    EXPECT_EQ(boxes_[0].caption, "Add Station");
    EXPECT_TRUE(dialog.isVisible());
    name.setText(QStringLiteral("Live \u00e9t\u00e9"));
    url.clear();
    Find<QPushButton>(dialog, "id_1").click();
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "Please enter a stream URL.");
    // After a missing URL, focus moves to the URL box.
    EXPECT_EQ(dialog.focusWidget(), &url);
    url.setText(QString::fromStdString(live));
    Find<QPushButton>(dialog, "id_1").click();
    EXPECT_FALSE(dialog.isVisible());
  }));
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Station added"}));
  ASSERT_EQ(ListRadioFavorites().size(), 1u);
  EXPECT_EQ(ListRadioFavorites()[0].name, "Live \xC3\xA9t\xC3\xA9");
  // Kept already: no dialog, and the user is told.
  AddPlayingStreamToFavorites(nullptr);
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Stream already in favorites"}));
}

}  // namespace
}  // namespace kestrel
