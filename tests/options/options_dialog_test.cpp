// The Options dialog offscreen: every control named for a screen reader in English and French,
// every page reached by keyboard, OK storing and saving, Cancel leaving the file untouched, and
// the controls that act at once.
#include "options/options_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <fstream>
#include <set>
#include <sstream>

#include "base/file_pickers.h"
#include "base/message_box.h"
#include "engine/output_fixture.h"
#include "hotkeys/global_hotkeys.h"
#include "i18n/translate.h"
#include "options/option_controls.h"
#include "options/options_seams.h"
#include "storage/hotkey_store.h"
#include "storage/settings.h"
#include "support/dialog_walk.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

// Every test needs audio output initialised, and SetUp stops the test at once if that fails,
// before any dialog is built.
class OptionsDialogTest : public test::AudioOutputTest {
 protected:
  void SetUp() override {
    AudioOutputTest::SetUp();
    ASSERT_TRUE(InitAudioOutput());
  }
  void TearDown() override {
    // The test seams are cleared and English is set again here, so a stub installed by one test,
    // or French chosen in another, never reaches the next test.
    SetFolderPickerForTesting(nullptr);
    SetOpenFilesPickerForTesting(nullptr);
    InstallImpulseResponseLoader(nullptr);
    InstallHotkeyEditor(nullptr);
    SetLanguage("en");
    AudioOutputTest::TearDown();
  }

  // The file is written in binary so \r\n line ends stay byte for byte. The store and the settings
  // are reset to defaults before loading, so keys missing from the text take defaults rather than
  // a previous test's values.
  void LoadIni(const std::string& text) {
    std::ofstream(SettingsFilePath(), std::ios::binary) << text;
    ResetSettingsStoreForTesting();
    TheSettings() = Settings{};
    LoadSettings();
    LoadEffectSettings();
    LoadHotkeys();
  }

  // Controls are found by the object name "id_" followed by their number, so 902 gives "id_902". A
  // missing control is reported with its number.
  template <typename Widget>
  static Widget& Find(QWidget& dialog, int id) {
    auto* widget = dialog.findChild<Widget*>(QStringLiteral("id_%1").arg(id));
    EXPECT_TRUE(widget) << "no control " << id;
    return *widget;
  }
};

TEST_F(OptionsDialogTest, EveryControlHasANameAndARoleInEnglishAndFrench) {
  for (const char* language : {"en", "fr"}) {
    // A fresh dialog is built after each SetLanguage, so its texts come from that language.
    SetLanguage(language);
    const auto dialog = CreateOptionsDialog(nullptr);
    const auto controls = test::FocusableControls(*dialog);
    for (const OptionControl& control : OptionControls()) {
      // Labels take no focus; they only lend their text to their fields.
      if (control.kind == ControlKind::kLabel) continue;
      const auto found = controls.find("id_" + std::to_string(control.id));
      ASSERT_NE(found, controls.end()) << language << ": control " << control.id << " cannot be reached";
      EXPECT_FALSE(found->second.name.empty()) << language << ": control " << control.id << " has no name";
      EXPECT_NE(found->second.role, QAccessible::NoRole) << language << ": control " << control.id;
    }
    // This second pass also covers focusable widgets that are not rows of the control table.
    for (const auto& [id, spoken] : controls) {
      EXPECT_FALSE(spoken.name.empty()) << language << ": " << id << " has no name";
    }
  }
  // French stays chosen for the checks below; TearDown sets English back.
  SetLanguage("fr");
  const auto dialog = CreateOptionsDialog(nullptr);
  // The title is the same word in both languages, while page 3's tab and box 840's text are
  // translated.
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
  EXPECT_EQ(Find<QTabWidget>(*dialog, opt::kTabs).tabText(3), QStringLiteral("Parole"));
  EXPECT_EQ(Find<QCheckBox>(*dialog, 840).text(), QStringLiteral("&Annoncer les changements de piste"));
  // List items are the same in every language.
  EXPECT_EQ(Find<QComboBox>(*dialog, opt::kLanguage).itemText(1), QStringLiteral("Français"));
  EXPECT_EQ(Find<QComboBox>(*dialog, opt::kReverb).itemText(1), QStringLiteral("Freeverb (Musical)"));
}

TEST_F(OptionsDialogTest, CtrlTabReachesEveryPageAndShowsOnlyItsControls) {
  const auto dialog = CreateOptionsDialog(nullptr);
  dialog->show();
  auto& tabs = Find<QTabWidget>(*dialog, opt::kTabs);
  EXPECT_EQ(tabs.count(), kOptionsPageCount);
  std::set<int> seen;
  // Each pass checks that exactly the current page's table controls are visible, then presses
  // Ctrl+Tab once. After kOptionsPageCount presses the set must hold every page index.
  for (int i = 0; i < kOptionsPageCount; ++i) {
    seen.insert(tabs.currentIndex());
    for (const OptionControl& control : OptionControls()) {
      QWidget& widget = Find<QWidget>(*dialog, control.id);
      EXPECT_EQ(widget.isVisible(), control.page == tabs.currentIndex()) << "control " << control.id;
    }
    // Offscreen there may be no focus widget; the key then goes to the current page itself.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : tabs.currentWidget();
    test::SendKey(*focus, Qt::Key_Tab, Qt::ControlModifier);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kOptionsPageCount));
  EXPECT_EQ(tabs.currentIndex(), 0);  // and round to the first again
}

TEST_F(OptionsDialogTest, LabelsNameTheirFieldsAndMnemonicsReachThem) {
  const auto dialog = CreateOptionsDialog(nullptr);
  // A field's spoken name is its label's text.
  const auto controls = test::FocusableControls(*dialog);
  // For example, field 573 is spoken as "Bass (20-500):", its label's text.
  EXPECT_EQ(controls.at("id_902").name, "Rewind on pause (ms):");
  EXPECT_EQ(controls.at("id_573").name, "Bass (20-500):");
  EXPECT_EQ(controls.at("id_620").name, "SoundFont (.sf2/.sf3):");
  EXPECT_EQ(controls.at("id_540").name, "Global Hotkeys");
  // The dialog is shown and activated so key events and focus move as they would on screen.
  dialog->show();
  dialog->activateWindow();
  // Alt with a label's letter moves to its field, on the page shown.
  Find<QTabWidget>(*dialog, opt::kTabs).setCurrentIndex(9);
  // processEvents lets the page change take effect before Alt+S is sent, and lets the focus move
  // before it is read.
  QApplication::processEvents();
  auto& sequence = Find<QLineEdit>(*dialog, opt::kSequence);
  test::SendKey(*dialog, Qt::Key_S, Qt::AltModifier, QStringLiteral("s"));
  QApplication::processEvents();
  EXPECT_TRUE(sequence.hasFocus());
}

TEST_F(OptionsDialogTest, OkStoresThePagesAndSavesTheFile) {
  LoadIni("[Recording]\nPath=/srv/rec\n");
  const auto dialog = CreateOptionsDialog(nullptr);
  Find<QCheckBox>(*dialog, 504).setChecked(true);
  // Item 2 of the remember-position list stores 10 minutes, as the check after OK shows.
  Find<QComboBox>(*dialog, opt::kRememberPosition).setCurrentIndex(2);
  Find<QLineEdit>(*dialog, opt::kMaxVoices).setText(QStringLiteral("256"));
  // The bitrate list follows the format choice at once, before OK: item 0 disables it and item 2
  // enables it.
  Find<QComboBox>(*dialog, opt::kRecordingFormat).setCurrentIndex(0);
  EXPECT_FALSE(Find<QComboBox>(*dialog, opt::kRecordingBitrate).isEnabled());
  Find<QComboBox>(*dialog, opt::kRecordingFormat).setCurrentIndex(2);
  EXPECT_TRUE(Find<QComboBox>(*dialog, opt::kRecordingBitrate).isEnabled());
  // OK both accepts the dialog and writes the file, so each value is checked in memory and then as
  // a key in the file's text.
  Find<QPushButton>(*dialog, opt::kOk).click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(TheSettings().remember_state);
  EXPECT_EQ(TheSettings().remember_pos_minutes, 10);
  EXPECT_EQ(TheSettings().max_voices, 256);
  EXPECT_EQ(TheSettings().recording_format, 2);
  const std::string file = test::ReadWholeFile(SettingsFilePath());
  EXPECT_NE(file.find("RememberState=1"), std::string::npos);
  EXPECT_NE(file.find("MaxVoices=256"), std::string::npos);
}

TEST_F(OptionsDialogTest, CancelLeavesTheFileByteIdenticalAndKeepsOnlyWhatActedAtOnce) {
  // A hand-edited file: odd spacing, a value out of range, a section of another program.
  const std::string original =
      "; my settings\r\n[Playback]\r\nRememberPosMinutes=15\r\nVolume = 80\r\n[Recording]\r\nPath=\r\n"
      "[Other]\r\nKey=value\r\n";
  LoadIni(original);
  // Loading alone must not rewrite the hand-edited file, so any later difference comes from the
  // dialog.
  const std::string before = test::ReadWholeFile(SettingsFilePath());
  ASSERT_EQ(before, original);
  const Settings loaded = TheSettings();
  std::vector<std::string> loaded_ir;
  // The loader stub records each path it gets and reports success, so the browse click applies the
  // impulse response.
  InstallImpulseResponseLoader([&](const std::string& path) {
    loaded_ir.push_back(path);
    return true;
  });
  SetOpenFilesPickerForTesting([](const FilePickerRequest&) { return std::vector<std::string>{"/srv/ir/hall.wav"}; });

  const auto dialog = CreateOptionsDialog(nullptr);
  Find<QCheckBox>(*dialog, 504).setChecked(true);
  Find<QLineEdit>(*dialog, opt::kEqBass).setText(QStringLiteral("100"));
  Find<QPushButton>(*dialog, opt::kImpulseResponseBrowse).click();
  EXPECT_EQ(Find<QLineEdit>(*dialog, opt::kImpulseResponseName).text(), QStringLiteral("hall.wav"));
  Find<QPushButton>(*dialog, opt::kCancel).click();

  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // Cancel writes nothing: the comment, CRLF ends, spacing, the out-of-range 15 and the foreign
  // section all stay.
  EXPECT_EQ(test::ReadWholeFile(SettingsFilePath()), before);
  EXPECT_EQ(TheSettings().remember_state, loaded.remember_state);
  EXPECT_EQ(TheSettings().eq_bass_freq, loaded.eq_bass_freq);
  EXPECT_TRUE(TheSettings().recording_path.empty());  // the Music folder was only shown
  // The impulse response acted at once and stays chosen.
  EXPECT_EQ(TheSettings().convolution_ir, "/srv/ir/hall.wav");
  // convolution_ir changed while the file stayed byte-identical, so the immediate choice lives
  // only in memory after Cancel. The loader ran once, with the picked path.
  EXPECT_EQ(loaded_ir, (std::vector<std::string>{"/srv/ir/hall.wav"}));
}

TEST_F(OptionsDialogTest, AnImpulseResponseTheEngineCannotReadIsSaidAndChangesNothing) {
  LoadIni("[DSPEffects]\nConvolutionIR=/srv/ir/room.wav\n");
  // The loader stub refuses every file.
  InstallImpulseResponseLoader([](const std::string&) { return false; });
  SetOpenFilesPickerForTesting([](const FilePickerRequest&) { return std::vector<std::string>{"/srv/ir/broken.wav"}; });
  std::vector<std::string> said;
  // Each message box's text is recorded and answered with Ok, so no box waits for a user.
  SetMessageBoxHandlerForTesting([&](const MessageBoxRequest& request) {
    said.push_back(request.text);
    return MessageResult::Ok;
  });
  const auto dialog = CreateOptionsDialog(nullptr);
  Find<QPushButton>(*dialog, opt::kImpulseResponseBrowse).click();
  // The handler is removed right after the click, so only the browse's messages are counted.
  SetMessageBoxHandlerForTesting(nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Could not open the file.\n/srv/ir/broken.wav");
  EXPECT_EQ(TheSettings().convolution_ir, "/srv/ir/room.wav");
  // The field still shows the name from the stored path.
  EXPECT_EQ(Find<QLineEdit>(*dialog, opt::kImpulseResponseName).text(), QStringLiteral("room.wav"));
}

TEST_F(OptionsDialogTest, FolderAndFilePickersFillTheirFieldsAndCancelledPickersChangeNothing) {
  LoadIni("[Recording]\nPath=/srv/rec\n[MIDI]\nSoundFont=/old.sf2\n");
  // answer is captured by reference, so clearing it later makes the folder picker return an empty
  // string.
  std::string answer = "/home/me/Recordings";
  SetFolderPickerForTesting([&](const std::string&) { return answer; });
  std::vector<std::string> files = {"/usr/share/sounds/sf2/FluidR3_GM.sf2"};
  FilePickerRequest asked;
  // The file picker stub keeps the last request so its caption can be checked. It returns files,
  // where an empty vector means nothing was chosen.
  SetOpenFilesPickerForTesting([&](const FilePickerRequest& request) {
    asked = request;
    return files;
  });
  const auto dialog = CreateOptionsDialog(nullptr);
  Find<QPushButton>(*dialog, opt::kRecordingBrowse).click();
  EXPECT_EQ(Find<QLineEdit>(*dialog, opt::kRecordingPath).text(), QStringLiteral("/home/me/Recordings"));
  answer.clear();  // cancelled
  // The cancelled pick leaves the downloads field as empty as the file left it.
  Find<QPushButton>(*dialog, opt::kDownloadsBrowse).click();
  EXPECT_EQ(Find<QLineEdit>(*dialog, opt::kDownloadsPath).text(), QString());
  Find<QPushButton>(*dialog, opt::kSoundFontBrowse).click();
  EXPECT_EQ(asked.caption, "Select SoundFont file");
  EXPECT_EQ(Find<QLineEdit>(*dialog, opt::kSoundFont).text(), QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
  files.clear();
  // With no file chosen, the SoundFont field keeps the previous pick.
  Find<QPushButton>(*dialog, opt::kSoundFontBrowse).click();
  EXPECT_EQ(Find<QLineEdit>(*dialog, opt::kSoundFont).text(), QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
  // A path with a space comes through whole.
  files = {"/srv/hrtf/subject 7.sofa"};
  Find<QPushButton>(*dialog, opt::kHrtfBrowse).click();
  EXPECT_EQ(asked.caption, "Select HRTF file");
  EXPECT_EQ(Find<QLineEdit>(*dialog, opt::kHrtfFile).text(), QStringLiteral("/srv/hrtf/subject 7.sofa"));
  // Nothing is stored before OK; OK stores the fields.
  EXPECT_EQ(TheSettings().recording_path, "/srv/rec");
  EXPECT_EQ(TheSettings().sound_font, "/old.sf2");
  EXPECT_TRUE(TheSettings().hrtf_file.empty());
  Find<QPushButton>(*dialog, opt::kOk).click();
  EXPECT_EQ(TheSettings().hrtf_file, "/srv/hrtf/subject 7.sofa");
  EXPECT_EQ(TheSettings().sound_font, "/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

TEST_F(OptionsDialogTest, TheHotkeysPageActsAndSavesAtOnceWhateverTheDialogEndsWith) {
  // Each HotkeyN row is modifiers, key, action. For example, Hotkey0=6,80,0 is listed as
  // Ctrl+Shift+P.
  LoadIni("[Hotkeys]\nEnabled=1\nCount=2\nHotkey0=6,80,0\nHotkey1=3,39,7\n");
  std::vector<std::pair<HotkeyEntry, bool>> asked;
  HotkeyEntry answer{0, 2 | 8, 0x4E, 5};  // Ctrl+Win+N, Next Track
  // The stub records the entry it was handed and whether it edits, then overwrites modifiers, key
  // and action from answer and reports success.
  InstallHotkeyEditor([&](HotkeyEntry& entry, bool is_edit) {
    asked.emplace_back(entry, is_edit);
    entry.modifiers = answer.modifiers;
    entry.key = answer.key;
    entry.action = answer.action;
    return true;
  });
  const auto dialog = CreateOptionsDialog(nullptr);
  auto& list = Find<QListWidget>(*dialog, opt::kHotkeyList);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("Ctrl+Shift+P - Play/Pause"));
  EXPECT_EQ(list.item(1)->text(), QStringLiteral("Ctrl+Alt+Right - Seek Forward"));

  // Add hands the editor an empty entry, appends the result as row 2 and selects it.
  Find<QPushButton>(*dialog, opt::kHotkeyAdd).click();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(2)->text(), QStringLiteral("Ctrl+Win+N - Next Track"));
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_FALSE(asked.back().second);
  EXPECT_EQ(asked.back().first.key, 0u);  // an empty entry, action 0

  list.setCurrentRow(0);
  answer = {0, 1 | 4, 0x70, 3};  // Alt+Shift+F1, Stop
  // Edit hands the editor row 0 as loaded, whose modifiers 6 come from Hotkey0=6,80,0.
  Find<QPushButton>(*dialog, opt::kHotkeyEdit).click();
  EXPECT_TRUE(asked.back().second);
  EXPECT_EQ(asked.back().first.modifiers, 6u);
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("Alt+Shift+F1 - Stop"));

  list.setCurrentRow(1);
  // Removing row 1 of three leaves Alt+Shift+F1 and Ctrl+Win+N, and the selection stays at row 1,
  // now the added hotkey.
  Find<QPushButton>(*dialog, opt::kHotkeyRemove).click();
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.currentRow(), 1);
  Find<QCheckBox>(*dialog, opt::kHotkeysEnabled).setChecked(false);
  Find<QPushButton>(*dialog, opt::kCancel).click();

  // Though cancelled, the file holds the page's state. Hotkey0 is the edit: 1|4 = 5, 0x70 = 112,
  // action 3. Hotkey1 is the add: 2|8 = 10, 0x4E = 78, action 5.
  const std::string file = test::ReadWholeFile(SettingsFilePath());
  EXPECT_NE(file.find("Enabled=0"), std::string::npos);
  EXPECT_NE(file.find("Count=2"), std::string::npos);
  EXPECT_NE(file.find("Hotkey0=5,112,3"), std::string::npos);
  EXPECT_NE(file.find("Hotkey1=10,78,5"), std::string::npos);
}

TEST_F(OptionsDialogTest, ClearCacheNowAndTheOrderResetActAtOnce) {
  int cleared = 0;
  // The hook counts its calls and is removed right after the click.
  InstallYouTubeCacheClearing([&] { ++cleared; });
  const auto dialog = CreateOptionsDialog(nullptr);
  Find<QPushButton>(*dialog, opt::kClearCacheNow).click();
  InstallYouTubeCacheClearing(nullptr);
  EXPECT_EQ(cleared, 1);
  // The order reset acts at once and says so.
  Spoken();
  Find<QPushButton>(*dialog, opt::kResetOrder).click();
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Order reset to alphabetical"}));
}

}  // namespace
}  // namespace kestrel
