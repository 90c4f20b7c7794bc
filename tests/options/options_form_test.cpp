// The Options dialog's values without a window: what it opens with, how its number fields read,
// and what OK stores, applies and saves, step by step.
#include "options/options_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/audio_output.h"
#include "engine/output_fixture.h"
#include "i18n/translate.h"
#include "options/option_controls.h"
#include "options/option_numbers.h"
#include "options/options_seams.h"
#include "storage/settings.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

// Binary mode writes the bytes as given, with no newline translation.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class OptionsFormTest : public test::AudioOutputTest {
 protected:
  void SetUp() override {
    AudioOutputTest::SetUp();
    ASSERT_TRUE(InitAudioOutput());
  }
  void TearDown() override {
    // Both hooks are emptied so a stub from one test never serves the next.
    InstallMainWindowHooks({});
    InstallFileTypeRegistration({});
    AudioOutputTest::TearDown();
  }

  // Loads a hand-written settings file as the program does at start.
  void LoadIni(const std::string& text) {
    // Unlike the dialog tests, hotkeys are not loaded here.
    WriteFile(SettingsFilePath(), text);
    ResetSettingsStoreForTesting();
    TheSettings() = Settings{};
    LoadSettings();
    LoadEffectSettings();
  }
};

TEST_F(OptionsFormTest, OpensWithTheStoredValuesAndTheFallbackItems) {
  LoadIni(
      "[Playback]\nRememberPosMinutes=15\nVolumeStep=3\nRewindOnPauseMs=250\n"
      "[Advanced]\nBufferSize=250\nUpdatePeriod=20\nEQBassFreq=50.4\nEQTrebleFreq=12000\n"
      "[Recording]\nPath=/srv/rec\nBitrate=200\nFormat=2\n"
      "[SoundTouch]\nAAFilterLength=48\nSequenceMs=0\n"
      "[General]\nLanguage=fr\n"
      "[DSPEffects]\nConvolutionIR=C:\\ir\\Large Hall.wav\nEcho=1\n"
      "[YouTube]\nCacheLimitMB=300\n");
  // OpenOptionsForm fills the form's choices, texts and checks from the stored settings without
  // building a window.
  const OptionsForm form = OpenOptionsForm();
  struct Case {
    int id;
    int item;
  };
  // A stored value that matches no item opens the item named in each row's comment instead.
  const Case lists[] = {
      {opt::kRememberPosition, 0},  // 15 is no item: "Off"
      {opt::kVolumeStep, 1},        // 3 % is no item: "2%"
      {opt::kBufferSize, 3},        // 250 is no item: "500 ms"
      {opt::kUpdatePeriod, 2},      // "20 ms"
      {opt::kRecordingBitrate, 2},  // 200 is no item: "192 kbps"
      {opt::kRecordingFormat, 2},
      {opt::kAaFilterLength, 2},    // 48 is no item: "32"
      {opt::kLanguage, 1},          // "Français"
  };
  for (const Case& list : lists) EXPECT_EQ(form.Choice(list.id), list.item) << "list " << list.id;
  // A stored bass of 50.4 shows as the whole number "50", while 12000 shows unchanged.
  EXPECT_EQ(form.Text(opt::kEqBass), "50");
  EXPECT_EQ(form.Text(opt::kEqTreble), "12000");
  EXPECT_EQ(form.Text(opt::kRewindOnPause), "250");
  // Only the file name is shown: the text after the last backslash of the stored path.
  EXPECT_EQ(form.Text(opt::kImpulseResponseName), "Large Hall.wav");
  EXPECT_EQ(form.Text(opt::kRecordingPath), "/srv/rec");
  // A stored 0 shows as "0", not as an empty field.
  EXPECT_EQ(form.Text(opt::kSequence), "0");
  EXPECT_EQ(form.Text(opt::kCacheLimit), "300");
  EXPECT_TRUE(form.Checked(opt::kEcho));
  EXPECT_FALSE(form.Checked(opt::kEq));
  // The device in use (the first null device, the system default) is the one selected.
  ASSERT_FALSE(form.devices.empty());
  // With the system default current (-1), the selected item must be the device named "Null output
  // 1"; otherwise it is the current device's number.
  EXPECT_EQ(form.devices[static_cast<std::size_t>(form.Choice(opt::kDevice))].number,
            CurrentDeviceIndex() == -1 ? DeviceIndexByName("Null output 1") : CurrentDeviceIndex());
}

TEST_F(OptionsFormTest, OpeningShowsTheMusicFolderForAnEmptyRecordingFolderButStoresNothing) {
  LoadIni("[Recording]\nPath=\n");
  const std::string before = test::ReadWholeFile(SettingsFilePath());
  const OptionsForm form = OpenOptionsForm();
  // Opening the form neither stores the shown folder nor rewrites the file.
  EXPECT_FALSE(form.Text(opt::kRecordingPath).empty());
  EXPECT_TRUE(TheSettings().recording_path.empty());
  EXPECT_EQ(test::ReadWholeFile(SettingsFilePath()), before);
}

TEST(OptionNumbers, ReadLikeTheirFieldsDo) {
  struct WholeCase {
    const char* text;
    std::optional<int> value;
  };
  // ReadWholeUnsigned trims spaces but rejects empty text, trailing characters, any sign, and
  // anything above 2147483647, the largest int. Twenty nines fail rather than wrap.
  for (const WholeCase& c : std::initializer_list<WholeCase>{
           {"250", 250}, {" 42 ", 42}, {"", std::nullopt}, {"12a", std::nullopt},
           {"-5", std::nullopt}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
           {"99999999999999999999", std::nullopt}}) {
    EXPECT_EQ(ReadWholeUnsigned(c.text), c.value) << '"' << c.text << '"';
  }
  // ReadLeadingInt reads an optional sign and digits after leading spaces and stops at the first
  // other character, so "5.9" gives 5. No digits give 0; only a value too large for int gives no
  // value.
  for (const WholeCase& c : std::initializer_list<WholeCase>{
           {"82", 82}, {"", 0}, {"abc", 0}, {"  -7x", -7}, {"+12", 12}, {"5.9", 5},
           {"99999999999", std::nullopt}}) {
    EXPECT_EQ(ReadLeadingInt(c.text), c.value) << '"' << c.text << '"';
  }
  struct NumberCase {
    const char* text;
    double value;
  };
  // ReadLeadingNumber reads a leading number with a decimal point and an exponent, so "2e3" gives
  // 2000. A comma ends it, so "125,5" gives 125; no number gives 0.
  for (const NumberCase& c : std::initializer_list<NumberCase>{
           {"125.5", 125.5}, {"125,5", 125}, {" 80Hz", 80}, {"", 0}, {"x", 0}, {"2e3", 2000},
           {"+40", 40}, {"-3", -3}}) {
    EXPECT_DOUBLE_EQ(ReadLeadingNumber(c.text), c.value) << '"' << c.text << '"';
  }
  // Only the first 31 characters are read.
  EXPECT_EQ(ReadLeadingInt(std::string(31, '0') + "7"), 0);
}

TEST_F(OptionsFormTest, OkStoresNumberFieldsOnlyWithinTheirRanges) {
  struct Case {
    const char* what;
    int id;
    const char* text;
    std::function<double()> stored;
    double expected;
  };
  // s refers to the live settings, so each stored() lambda reads the value as ApplyOptionsForm
  // left it.
  const auto& s = TheSettings();
  // Cases marked "keeps" hold the value from before OK: bass outside 20-500 keeps 50, and seek
  // window 101 keeps 28. Sequence and tonality store 0 for an empty field. A rewind that isn't a
  // whole number stores 0 rather than keeping 400.
  const Case cases[] = {
      {"bass too low keeps", opt::kEqBass, "10", [&] { return s.eq_bass_freq; }, 50},
      {"bass too high keeps", opt::kEqBass, "600", [&] { return s.eq_bass_freq; }, 50},
      {"bass lowest", opt::kEqBass, "20", [&] { return s.eq_bass_freq; }, 20},
      {"bass highest", opt::kEqBass, "500", [&] { return s.eq_bass_freq; }, 500},
      {"mid with a fraction", opt::kEqMid, "1250.5", [&] { return s.eq_mid_freq; }, 1250.5},
      {"treble empty keeps", opt::kEqTreble, "", [&] { return s.eq_treble_freq; }, 12000},
      {"sequence emptied is automatic", opt::kSequence, "", [&] { return s.sequence_ms; }, 0},
      {"seek window out of range keeps", opt::kSeekWindow, "101", [&] { return s.seek_window_ms; }, 28},
      {"overlap", opt::kOverlap, "50", [&] { return s.overlap_ms; }, 50},
      {"voices emptied keeps", opt::kMaxVoices, "", [&] { return s.max_voices; }, 128},
      {"voices", opt::kMaxVoices, "1000", [&] { return s.max_voices; }, 1000},
      {"tonality emptied is automatic", opt::kTonalityLimit, "", [&] { return s.tonality_limit; }, 0},
      {"cache emptied keeps", opt::kCacheLimit, "", [&] { return s.cache_limit_mb; }, 300},
      {"cache too large keeps", opt::kCacheLimit, "4294967296", [&] { return s.cache_limit_mb; }, 300},
      {"cache", opt::kCacheLimit, "0", [&] { return s.cache_limit_mb; }, 0},
      {"rewind not a number is 0", opt::kRewindOnPause, "1e3", [&] { return s.rewind_on_pause_ms; }, 0},
      {"rewind", opt::kRewindOnPause, "750", [&] { return s.rewind_on_pause_ms; }, 750},
  };
  for (const Case& c : cases) {
    // Each case reloads the same file, so the cache is 300, the rewind 400 and every other field
    // its default before one text changes.
    LoadIni("[YouTube]\nCacheLimitMB=300\n[Playback]\nRewindOnPauseMs=400\n");
    OptionsForm form = OpenOptionsForm();
    form.texts[c.id] = c.text;
    ASSERT_TRUE(ApplyOptionsForm(form)) << c.what;
    EXPECT_DOUBLE_EQ(c.stored(), c.expected) << c.what;
  }
}

TEST_F(OptionsFormTest, OkKeepsTextFieldsAsLongAsTheSettingsFileKeepsThem) {
  // A deep folder on this system is longer than the 259 characters of a Windows path: it must
  // come through OK whole, and only text past what the file keeps is cut.
  const std::string deep = "/home/user/" + std::string(400, 'd') + "/\xC3\xA9t\xC3\xA9";
  // 5000 characters run past both caps checked below: the HRTF file keeps its first 4095 and the
  // API key its first 511. deep ends in é as UTF-8 bytes, so multibyte text must survive too.
  const std::string endless(5000, 'x');
  struct Case {
    int id;
    std::string text;
    // A pointer to a Settings string member, read back with .* after OK.
    std::string Settings::*field;
    std::string expected;
  };
  const Case cases[] = {
      {opt::kDownloadsPath, deep, &Settings::downloads_path, deep},
      {opt::kSoundFont, deep + ".sf2", &Settings::sound_font, deep + ".sf2"},
      {opt::kRecordingPath, deep, &Settings::recording_path, deep},
      {opt::kHrtfFile, deep + ".sofa", &Settings::hrtf_file, deep + ".sofa"},
      {opt::kHrtfFile, endless, &Settings::hrtf_file, endless.substr(0, 4095)},
      {opt::kApiKey, endless, &Settings::api_key, endless.substr(0, 511)},
  };
  for (const Case& c : cases) {
    // An empty file gives every field its default before each case.
    LoadIni("");
    OptionsForm form = OpenOptionsForm();
    form.texts[c.id] = c.text;
    ASSERT_TRUE(ApplyOptionsForm(form)) << c.id;
    EXPECT_EQ(TheSettings().*c.field, c.expected) << c.id;
  }
}

TEST_F(OptionsFormTest, OkMovesTheCurrentSeekUnitAndEffectOnlyWhenTheirSwitchWentOff) {
  struct Case {
    const char* what;
    int current_seek;
    std::vector<int> boxes_off;
    int expected_seek;
  };
  // With Seek5s and Seek30s on, unit 1 moves to 3 when its box 511 goes off. With 513 off too
  // nothing is on, so 1 stays. A unit whose box stays on, and the chapter unit 12, both stay.
  const Case cases[] = {
      {"current unit off moves to the first on", 1, {511}, 3},  // 30 seconds stays on below
      {"every unit off stays", 1, {511, 513}, 1},
      {"a unit still on stays", 3, {511}, 3},
      {"the chapter unit stays", 12, {511, 900}, 12},
  };
  for (const Case& c : cases) {
    LoadIni("[Movement]\nSeek5s=1\nSeek30s=1\n");
    // current_seek is set after LoadIni, which has just reset the settings to defaults.
    TheSettings().current_seek = c.current_seek;
    OptionsForm form = OpenOptionsForm();
    for (int box : c.boxes_off) form.checks[box] = false;
    ASSERT_TRUE(ApplyOptionsForm(form));
    EXPECT_EQ(TheSettings().current_seek, c.expected_seek) << c.what;
  }

  // The Effects rows mark Volume, Pitch, Tempo and Rate as on or off, with effect 0, Volume,
  // current.
  LoadIni("[Effects]\nVolume=1\nPitch=0\nTempo=1\nRate=0\nCurrentEffect=0\n");
  OptionsForm form = OpenOptionsForm();
  form.checks[550] = false;  // Volume, the current effect, leaves the cycle
  ASSERT_TRUE(ApplyOptionsForm(form));
  // Tempo, index 2, is the only effect left on, since Pitch and Rate are off.
  EXPECT_EQ(TheSettings().current_effect, 2);  // Tempo
  // The form is reopened from the stored state with Volume already off, so turning 552 off leaves
  // no effect on.
  form = OpenOptionsForm();
  form.checks[552] = false;  // nothing on: the current effect stays
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_EQ(TheSettings().current_effect, 2);
}

TEST_F(OptionsFormTest, AmplifySwitchedOffBringsTheVolumeBackTo100AndSaysSo) {
  LoadIni("[Playback]\nAllowAmplify=1\nVolume=150\n[Speech]\nVolume=1\n");
  // Volume=150 loads as a factor of 1.5.
  EXPECT_FLOAT_EQ(TheSettings().playback_volume.load(), 1.5f);
  OptionsForm form = OpenOptionsForm();
  form.checks[opt::kAllowAmplify] = false;
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_FLOAT_EQ(TheSettings().playback_volume.load(), 1.0f);
  EXPECT_FALSE(TheSettings().allow_amplify);
  const auto said = Spoken();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "Volume 100%");
}

TEST_F(OptionsFormTest, OkSwitchesToTheChosenDeviceAndFromTheSystemDefaultToTheListedOne) {
  OptionsForm form = OpenOptionsForm();
  // The fixture offers two null devices.
  ASSERT_EQ(form.devices.size(), 2u);
  // From the system default (-1) to the device the list shows selected: switched explicitly.
  ASSERT_EQ(CurrentDeviceIndex(), -1);
  // An unchanged form still moves from -1 to the listed device's number and stores its name.
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_EQ(CurrentDeviceIndex(), form.devices[static_cast<std::size_t>(form.Choice(opt::kDevice))].number);
  EXPECT_EQ(TheSettings().device_name, "Null output 1");

  form = OpenOptionsForm();
  form.choices[opt::kDevice] = 1;
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_EQ(CurrentDeviceIndex(), form.devices[1].number);
  EXPECT_EQ(TheSettings().device_name, "Null output 2");
}

TEST_F(OptionsFormTest, FileTypesAreRegisteredOrUnregisteredOnlyWhenTheBoxChanged) {
  std::vector<std::string> calls;
  // The first hook records register calls and the second unregister calls; both report success.
  InstallFileTypeRegistration({[&] { calls.push_back("register"); return true; },
                               [&] { calls.push_back("unregister"); return true; }});
  LoadIni("");
  OptionsForm form = OpenOptionsForm();
  // An unchanged box calls neither hook.
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_TRUE(calls.empty());
  form.checks[opt::kRegisterFileTypes] = true;
  ASSERT_TRUE(ApplyOptionsForm(form));
  // The second apply finds the box already matching the stored setting, so two OKs register once.
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_EQ(calls, (std::vector<std::string>{"register"}));
  form.checks[opt::kRegisterFileTypes] = false;
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_EQ(calls, (std::vector<std::string>{"register", "unregister"}));
  EXPECT_FALSE(TheSettings().register_file_types);
}

TEST_F(OptionsFormTest, LanguageSwitchRelabelsTheMenuAndSaysTheRestartInTheNewLanguage) {
  struct Case {
    const char* from;
    int choose;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"en", 1, "fr", "Le changement de langue sera pleinement appliqué après redémarrage."},
      {"fr", 0, "en", "Language change will fully apply after restart."},
  };
  for (const Case& c : cases) {
    LoadIni(std::string("[General]\nLanguage=") + c.from + "\n");
    int relabelled = 0;
    // The second main-window hook counts relabelling; the first is left null.
    InstallMainWindowHooks({nullptr, [&] { ++relabelled; }});
    // boxes collects the message boxes shown and is emptied before each case.
    boxes.clear();
    OptionsForm form = OpenOptionsForm();
    form.choices[opt::kLanguage] = c.choose;
    // One OK switches the language code and stores it, relabels once, and shows one box in the new
    // language with the program's caption.
    ASSERT_TRUE(ApplyOptionsForm(form));
    EXPECT_EQ(LanguageCode(), c.code);
    EXPECT_EQ(TheSettings().language, c.code);
    EXPECT_EQ(relabelled, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "Kestrel");
    // Unchanged: nothing relabelled, no box.
    ASSERT_TRUE(ApplyOptionsForm(OpenOptionsForm()));
    EXPECT_EQ(relabelled, 1);
    EXPECT_EQ(boxes.size(), 1u);
  }
  // English is set back here because TearDown does not reset the language.
  SetLanguage("en");
}

TEST_F(OptionsFormTest, WithNoLanguageStoredTheSystemsLanguageOpensAndOkKeepsIt) {
  // ScopedEnv sets LANG for this test only; with Language empty, the system's French is used.
  test::ScopedEnv french("LANG", "fr_FR.UTF-8");
  LoadIni("[General]\nLanguage=\n");
  ASSERT_EQ(LanguageCode(), "fr");
  const OptionsForm form = OpenOptionsForm();
  EXPECT_EQ(form.Choice(opt::kLanguage), 1);
  boxes.clear();
  ASSERT_TRUE(ApplyOptionsForm(form));
  EXPECT_EQ(LanguageCode(), "fr");
  // Keeping the system language counts as no change, so no restart box appears.
  EXPECT_TRUE(boxes.empty());
  SetLanguage("en");
}

// The whole file as OK leaves it, keys in their table order. A new settings row changes it: run
// this test once with KESTREL_WRITE_GOLDEN=1 to write the file again, and read the difference.
TEST_F(OptionsFormTest, TheFileAfterOkMatchesTheGoldenFile) {
  // yt-dlp is looked for on the search path; none is found here, whatever the machine has.
  test::ScopedEnv no_programs("PATH", home_.path().c_str());
  // A foreign [Custom] section is part of the input, so the golden file also pins what OK does
  // with it.
  LoadIni("[Recording]\nPath=/srv/recordings\n[Custom]\nKeptBy=another program\n");
  OptionsForm form = OpenOptionsForm();
  form.checks[503] = true;                        // allow amplify
  form.checks[513] = true;                        // 30 seconds
  form.checks[562] = true;                        // EQ
  form.choices[opt::kVolumeStep] = 3;             // 10%
  form.choices[opt::kRecordingFormat] = 1;        // MP3
  form.choices[opt::kRecordingBitrate] = 5;       // 320
  form.choices[opt::kBufferSize] = 4;             // 1000 ms
  form.choices[opt::kTempoAlgorithm] = 1;         // Speedy
  form.texts[opt::kEqMid] = "1500";
  form.texts[opt::kSoundFont] = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  form.texts[opt::kApiKey] = "key-123";
  ASSERT_TRUE(ApplyOptionsForm(form));
  const std::filesystem::path golden = std::filesystem::path(KESTREL_OPTIONS_DATA) / "after_ok.ini";
  // With the variable set, the golden file is overwritten first and the comparison that follows
  // always passes; without it, any difference fails.
  if (std::getenv("KESTREL_WRITE_GOLDEN")) WriteFile(golden, test::ReadWholeFile(SettingsFilePath()));
  EXPECT_EQ(test::ReadWholeFile(SettingsFilePath()), test::ReadWholeFile(golden));
}

TEST_F(OptionsFormTest, OkStepsRunInTheirFixedOrder) {
  const std::vector<std::string> names = OkStepNames();
  // Gives a step's position among the names, or the list's size when the name is absent.
  const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("output device"), at("volume above 100%"));
  EXPECT_LT(at("file types"), at("stream effects"));
  EXPECT_LT(at("buffers"), at("language"));
  EXPECT_EQ(names.back(), "language");
}

}  // namespace
}  // namespace kestrel
