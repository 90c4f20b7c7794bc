// The list-like sections of the settings file: recent files, hotkeys, presets and the session.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "french_locale.h"
#include "settings_fixture.h"
#include "storage/hotkey_store.h"
#include "storage/numbered_keys.h"
#include "storage/preset_store.h"
#include "storage/recent_files.h"
#include "storage/session_store.h"

namespace kestrel {
namespace {

using Strings = std::vector<std::string>;
using ListFile = test::SettingsFileTest;

// ---- Numbered keys.

TEST(NumberedKeys, OnlyTheSpellingThatPrintfGivesCounts) {
  // Only the spelling printf("%d") would give counts: the prefix matched without regard to case,
  // then digits with no sign, no leading zero and nothing after them, within int range.
  // "File2147483647" passes; "File2147483648" and longer numbers give nullopt rather than
  // overflowing.
  struct Case {
    const char* key;
    std::optional<int> index;
  } cases[] = {
      {"File0", 0},          {"File9", 9},           {"file12", 12},         {"FILE3", 3},
      {"File", std::nullopt}, {"File03", std::nullopt}, {"File-1", std::nullopt},
      {"File1x", std::nullopt}, {"Files1", std::nullopt}, {"File2147483647", 2147483647},
      {"File2147483648", std::nullopt}, {"File99999999999", std::nullopt}, {"Fil1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberedKeyIndex(c.key, "File"), c.index) << c.key;
}

// Count claims 2147483647 keys, yet only three exist. Reading must go by the keys present rather
// than walk every index up to Count, which the one-second bound checks; results come back ordered
// by index (0, 5, 2147483646), not in file order.
TEST(NumberedKeys, AHugeCountOnlyVisitsTheKeysPresent) {
  const IniDocument document =
      IniDocument::Parse("[L]\nCount=2147483647\nItem5=five\nItem0=zero\nItem2147483646=last\n");
  const auto started = std::chrono::steady_clock::now();
  const auto values = ReadNumberedValues(document, "L", "Item", 2147483647, 10);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].value, "zero");
  EXPECT_EQ(values[1].value, "five");
  EXPECT_EQ(values[2].index, 2147483646);
}

// ---- Recent files.

TEST(RecentFiles, WritingKeepsTenWritableEntriesNumberedWithoutGaps) {
  // Twelve inputs where at most ten are written.
  Strings files;
  for (int i = 0; i < 12; ++i) files.push_back("/m/" + std::to_string(i) + ".mp3");
  // A file name may hold a line break; an address cannot be written with one.
  files[1] = "/m/evil\nFile5=/etc/passwd";
  // An address cannot be encoded that way, so it is left out, and WriteRecentFiles returns false
  // to report it. Twelve inputs minus this one leaves eleven, and the first ten are kept: 0, 1,
  // then 3 through 10.
  files[2] = "http://radio/a\nFile6=/etc/passwd";
  // The old File0 and File7 must be replaced by the new list, and no File10 may appear.
  IniDocument document = IniDocument::Parse("[RecentFiles]\nFile0=/old.mp3\nFile7=/old7.mp3\n");
  EXPECT_FALSE(WriteRecentFiles(document, files));
  const Strings read = ReadRecentFiles(document);
  Strings expected = {"/m/0.mp3", "/m/evil\nFile5=/etc/passwd"};
  for (int i = 3; i <= 10; ++i) expected.push_back("/m/" + std::to_string(i) + ".mp3");
  EXPECT_EQ(read, expected);
  EXPECT_EQ(document.Find("RecentFiles", "File1"), "file:///m/evil%0AFile5=/etc/passwd");
  EXPECT_FALSE(document.Find("RecentFiles", "File10"));

  // An empty list is written successfully and clears every FileN key.
  EXPECT_TRUE(WriteRecentFiles(document, {}));
  EXPECT_TRUE(ReadRecentFiles(document).empty());
  EXPECT_FALSE(document.Find("RecentFiles", "File0"));
}

TEST(RecentFiles, LongPathsAreCutWhenRead) {
  // A deep path is kept whole up to the longest path this system takes.
  const std::string deep_path = "/" + std::string(3000, 'a');
  const std::string long_path = "/" + std::string(5000, 'a');
  IniDocument document;
  ASSERT_TRUE(WriteRecentFiles(document, {deep_path, long_path}));
  // The 3001-character path comes back whole; the 5001-character one comes back as its first 4095
  // characters.
  EXPECT_EQ(ReadRecentFiles(document), (Strings{deep_path, long_path.substr(0, 4095)}));
}

// ---- Hotkeys.

TEST(Hotkeys, ValuesParseLikeTheirFormat) {
  // Fields after valid keep their zero defaults, which invalid cases never reach.
  struct Case {
    const char* value;
    bool valid;
    std::uint32_t modifiers = 0;
    std::uint32_t key = 0;
    int action = 0;
  } cases[] = {
      {"6,80,0", true, 6, 80, 0},
      {"0,80,0", true, 0, 80, 0},  // no modifier: loads, though the dialog would refuse it
      {"2,80,38", true, 2, 80, 38},
      {"2,80,39", false},
      {"2,80,-1", false},
      {" 6, 80, 0", true, 6, 80, 0},
      {"+6,+80,+5", true, 6, 80, 5},
      {"6,80,0 trailing", true, 6, 80, 0},
      {"6,80,7x", true, 6, 80, 7},
      {"6 ,80,0", false},
      {"6,80", false},
      {"6,80,", false},
      {"a,b,c", false},
      {"", false},
      {"-1,80,0", false},
      {"6,-80,0", false},
      {"4294967295,4294967295,1", true, 4294967295u, 4294967295u, 1},
      {"4294967296,80,1", false},
      {"99999999999999999999999,80,1", false},
  };
  // ASSERT stops at the first validity mismatch, so the field checks only ever run on a parsed
  // entry.
  for (const Case& c : cases) {
    const auto entry = ParseHotkeyValue(c.value);
    ASSERT_EQ(entry.has_value(), c.valid) << c.value;
    if (!entry) continue;
    EXPECT_EQ(entry->modifiers, c.modifiers) << c.value;
    EXPECT_EQ(entry->key, c.key) << c.value;
    EXPECT_EQ(entry->action, c.action) << c.value;
    // Formatting an entry and parsing it again gives the same entry, whatever spacing, plus signs
    // or trailing text the input had.
    EXPECT_EQ(ParseHotkeyValue(FormatHotkeyValue(*entry)), entry) << c.value;
  }
}

TEST(Hotkeys, ReadingSkipsMalformedEntriesAndKeysBeyondTheCount) {
  // Section and key names are lowercase here. Hotkey1 is garbage, Hotkey2's action 39 is out of
  // range and the quoted Hotkey3 is refused, while Hotkey5 lies beyond Count=5 (indices 0 to 4).
  // That leaves Hotkey0 (key 80) and Hotkey4 (action 5).
  const StoredHotkeys stored = ReadHotkeys(IniDocument::Parse(
      "[hotkeys]\nenabled=0\ncount=5\nHotkey0=6,80,0\nHotkey1=garbage\nHotkey2=2,80,39\n"
      "Hotkey3=\"" + std::string(62, ' ') + "1,2,3\"\nHotkey4=3,112,5\nHotkey5=1,65,1\n"));
  EXPECT_FALSE(stored.enabled);
  ASSERT_EQ(stored.entries.size(), 2u);
  EXPECT_EQ(stored.entries[0].key, 80u);
  EXPECT_EQ(stored.entries[1].action, 5);

  // With no section at all, hotkeys are enabled and none are listed.
  const StoredHotkeys defaults = ReadHotkeys(IniDocument());
  EXPECT_TRUE(defaults.enabled);
  EXPECT_TRUE(defaults.entries.empty());
}

TEST_F(ListFile, HotkeysLoadWithFreshIdsAndSaveAtOnce) {
  // Hotkey1 has only two fields and is dropped; the two kept entries get consecutive ids, and the
  // next free id is one past the last.
  Write("[Hotkeys]\nEnabled=1\nCount=3\nHotkey0=6,80,0\nHotkey1=1,2\nHotkey2=3,112,5\n");
  LoadHotkeys();
  Settings& s = TheSettings();
  ASSERT_EQ(s.hotkeys.size(), 2u);
  EXPECT_GT(s.hotkeys[0].id, 0);
  EXPECT_EQ(s.hotkeys[1].id, s.hotkeys[0].id + 1);
  EXPECT_EQ(NextHotkeyId(), s.hotkeys[1].id + 1);

  // Dropping the first entry leaves Count=1 with the remaining entry as Hotkey0. Hotkey2 lies
  // beyond the new Count and is left in the file untouched.
  s.hotkeys.erase(s.hotkeys.begin());
  s.hotkeys_enabled = false;
  ASSERT_TRUE(SaveHotkeys());
  const IniDocument saved = SavedDocument();
  EXPECT_EQ(saved.Find("Hotkeys", "Enabled"), "0");
  EXPECT_EQ(saved.Find("Hotkeys", "Count"), "1");
  EXPECT_EQ(saved.Find("Hotkeys", "Hotkey0"), "3,112,5");
  EXPECT_EQ(saved.Find("Hotkeys", "Hotkey2"), "3,112,5");  // beyond Count, left as it was

  // Reloading hands out new ids above every earlier one.
  const int before = s.hotkeys[0].id;
  LoadHotkeys();
  EXPECT_FALSE(s.hotkeys_enabled);
  ASSERT_EQ(s.hotkeys.size(), 1u);
  EXPECT_EQ(s.hotkeys[0].modifiers, 3u);
  EXPECT_GT(s.hotkeys[0].id, before) << "ids are never reused";
}

// ---- Presets.

TEST(Presets, NamesAreCleanedForTheFile) {
  // Brackets, '=', CR and LF each become '_', and blanks are trimmed from both ends. The name is
  // cut to 127 bytes before trimming, so 130 spaces plus "late" becomes 127 spaces and then empty.
  // UTF-8 bytes pass through unchanged.
  struct Case {
    std::string typed;
    std::string cleaned;
  } cases[] = {
      {"Talk [slow]", "Talk _slow_"},
      {" \t Talk \t ", "Talk"},
      {"a=b", "a_b"},
      {"two\r\nlines", "two__lines"},
      {"   ", ""},
      {std::string(200, 'x'), std::string(127, 'x')},
      {std::string(130, ' ') + "late", ""},  // cut before trimming, as the edit box holds 127
      {"Lecture rapide \xC3\xA9t\xC3\xA9", "Lecture rapide \xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPresetName(c.typed), c.cleaned) << c.typed;
}

TEST(Presets, TheListSkipsEmptyNamesAndKeysBeyondTheCount) {
  // Count=4 covers Name0 to Name3. Empty Name1 is skipped, the 130-character Name3 is cut to 127,
  // and Name4 is ignored.
  IniDocument document = IniDocument::Parse(
      "[Presets]\nCount=4\nName0=Talk\nName1=\nName2=Music\nName3=" + std::string(130, 'n') +
      "\nName4=Beyond\n");
  EXPECT_EQ(ReadPresetNames(document), (Strings{"Talk", "Music", std::string(127, 'n')}));

  // "bad\nname" is dropped, so Count becomes 2. Name2 and Name3 lay below the old Count of 4 and
  // are removed; Name4 is left.
  WritePresetNames(document, {"Music", "bad\nname", "Talk"});
  EXPECT_EQ(document.Find("Presets", "Count"), "2");
  EXPECT_EQ(ReadPresetNames(document), (Strings{"Music", "Talk"}));
  EXPECT_FALSE(document.Find("Presets", "Name2"));
  EXPECT_FALSE(document.Find("Presets", "Name3"));
  EXPECT_EQ(document.Find("Presets", "Name4"), "Beyond") << "only keys below the old Count go";
}

TEST(Presets, AMissingValueTakesTheCurrentOne) {
  // current supplies every value a section leaves out or cannot give.
  EffectPreset current = CurrentEffectPreset(Settings{});
  current.stream_enabled = {true, true, false, false};
  current.dsp_enabled = {true, false, true, false, false, false, false, false};
  current.params[14] = 333.0f;
  current.params[15] = 44.0f;

  // A section without Pitch reads as no preset, and so does an empty name.
  EXPECT_FALSE(ReadPresetSection(IniDocument::Parse("[Preset_A]\nTempo=5\n"), "A", current))
      << "a preset without Pitch does not exist";
  EXPECT_FALSE(ReadPresetSection(IniDocument::Parse("[Preset_]\nPitch=1\n"), "", current));

  // The section is found as "preset_a" for the name "A". ReverbAlgorithm=9 does not take (the
  // result is 3) and DSPEnabled0 is not read. Param14 (empty), Param15 (nan) and Param30 (1e999)
  // keep current's values, while Param16 is read.
  const auto preset = ReadPresetSection(
      IniDocument::Parse("[preset_a]\nPitch=2\nStreamEnabled2=1\nReverbAlgorithm=9\n"
                         "DSPEnabled0=0\nDSPEnabled4=1\nParam14=\nParam15=nan\nParam16=77.5\n"
                         "Param30=1e999\n"),
      "A", current);
  ASSERT_TRUE(preset);
  EXPECT_FLOAT_EQ(preset->pitch, 2.0f);
  EXPECT_FLOAT_EQ(preset->tempo, 0.0f);
  EXPECT_FLOAT_EQ(preset->rate, 1.0f);
  EXPECT_EQ(preset->stream_enabled, (std::array<bool, 4>{true, true, true, false}));
  EXPECT_EQ(preset->reverb_algorithm, 3);
  EXPECT_TRUE(preset->dsp_enabled[0]) << "flag 0 is not read";
  EXPECT_TRUE(preset->dsp_enabled[2]);
  EXPECT_TRUE(preset->dsp_enabled[4]);
  EXPECT_FLOAT_EQ(preset->params[14], 333.0f);
  EXPECT_FLOAT_EQ(preset->params[15], 44.0f);
  EXPECT_FLOAT_EQ(preset->params[16], 77.5f);
  EXPECT_FLOAT_EQ(preset->params[30], current.params[30]);
}

TEST_F(ListFile, APresetSavesLoadsAndDeletes) {
  Settings& s = TheSettings();
  s.playback_pitch = 2.0f;
  s.playback_tempo = 50.0f;
  s.playback_rate = 1.25f;
  s.playback_volume = 0.3f;
  s.effects_tempo = true;
  s.reverb_algorithm = 3;
  s.dsp_eq = true;
  s.effect_values[18] = -3.0f;
  s.effect_values[23] = 0.01f;
  const EffectPreset saved_state = CurrentEffectPreset(s);

  const std::string name = CleanPresetName("Talk [slow]");
  ASSERT_TRUE(SavePreset(name));
  EXPECT_EQ(ListPresets(), Strings{"Talk _slow_"});
  const IniDocument file = SavedDocument();
  // Pitch and Rate are written with four decimals and ParamN with six. The tempo of 50 shows up as
  // Param2, and the volume (Param0) is not written.
  EXPECT_EQ(file.Find("Preset_Talk _slow_", "Pitch"), "2.0000");
  EXPECT_EQ(file.Find("Preset_Talk _slow_", "Rate"), "1.2500");
  EXPECT_EQ(file.Find("Preset_Talk _slow_", "Param2"), "50.000000");
  EXPECT_EQ(file.Find("Preset_Talk _slow_", "Param23"), "0.010000");
  EXPECT_EQ(file.Find("Preset_Talk _slow_", "StreamEnabled2"), "1");
  EXPECT_EQ(file.Find("Preset_Talk _slow_", "DSPEnabled2"), "1");
  EXPECT_EQ(file.Find("Preset_Talk _slow_", "ReverbAlgorithm"), "3");
  EXPECT_FALSE(file.Find("Preset_Talk _slow_", "Param0")) << "the volume is never saved";

  // Settings are reset so the comparison proves the values come from the file. The loop starts at
  // 1 because Param0 is never saved.
  s = Settings{};
  const auto loaded = ReadPreset(name);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->pitch, saved_state.pitch);
  EXPECT_EQ(loaded->stream_enabled, saved_state.stream_enabled);
  EXPECT_EQ(loaded->reverb_algorithm, 3);
  EXPECT_TRUE(loaded->dsp_enabled[2]);
  for (int id = 1; id < kEffectParameterCount; ++id) {
    EXPECT_FLOAT_EQ(loaded->params[id], saved_state.params[id]) << id;
  }

  // Deleting removes both the list entry and the Preset_ section; a second delete returns false.
  EXPECT_TRUE(DeletePreset(name));
  EXPECT_TRUE(ListPresets().empty());
  EXPECT_FALSE(SavedDocument().HasSection("Preset_Talk _slow_"));
  EXPECT_FALSE(ReadPreset(name));
  EXPECT_FALSE(DeletePreset(name)) << "no longer listed";
}

TEST_F(ListFile, SavingOverAPresetKeepsTheListOrder) {
  ASSERT_TRUE(SavePreset("Music"));
  ASSERT_TRUE(SavePreset("Talk"));
  TheSettings().playback_pitch = -4.0f;
  // Saving over "Music" keeps its place in the list and takes the new pitch.
  ASSERT_TRUE(SavePreset("Music"));
  EXPECT_EQ(ListPresets(), (Strings{"Music", "Talk"}));
  EXPECT_FLOAT_EQ(ReadPreset("Music")->pitch, -4.0f);
  EXPECT_FLOAT_EQ(ReadPreset("Talk")->pitch, 0.0f);

  // The file's section names ignore case, so "talk" is the same preset as "Talk".
  TheSettings().playback_pitch = 3.0f;
  // "talk" replaces "Talk" in place under the new spelling, and "TALK" deletes it.
  ASSERT_TRUE(SavePreset("talk"));
  EXPECT_EQ(ListPresets(), (Strings{"Music", "talk"}));
  EXPECT_FLOAT_EQ(ReadPreset("Talk")->pitch, 3.0f);
  EXPECT_TRUE(DeletePreset("TALK"));
  EXPECT_EQ(ListPresets(), Strings{"Music"});

  // An empty name or one with a line break is refused, and the list is unchanged.
  EXPECT_FALSE(SavePreset(""));
  EXPECT_FALSE(SavePreset("bad\nname"));
  EXPECT_EQ(ListPresets(), Strings{"Music"});
}

TEST_F(ListFile, DeletingAnUnlistedPresetStillRemovesItsSection) {
  // The section exists but Count=0 lists nothing: delete returns false yet still removes the
  // section.
  Write("[Preset_Ghost]\nPitch=1\n[Presets]\nCount=0\n");
  EXPECT_FALSE(DeletePreset("Ghost"));
  EXPECT_FALSE(SavedDocument().HasSection("Preset_Ghost"));
}

TEST(Presets, NumbersUseAPointUnderAFrenchLocale) {
  // Under this locale snprintf writes "125,50", so these checks show that preset numbers are still
  // written and read with a point.
  test::FrenchLocale french;
  ASSERT_TRUE(french.active()) << test::FrenchLocale::kCannotMake;
  EffectPreset preset;
  preset.pitch = -1.5f;
  preset.params[11] = 2.25f;
  IniDocument document;
  ASSERT_TRUE(WritePresetSection(document, "P", preset));
  EXPECT_EQ(document.Find("Preset_P", "Pitch"), "-1.5000");
  EXPECT_EQ(document.Find("Preset_P", "Param11"), "2.250000");
  EXPECT_FLOAT_EQ(ReadPresetSection(document, "P", EffectPreset{})->params[11], 2.25f);
}

// ---- The saved session.

TEST_F(ListFile, TheSessionIsSavedAndRestored) {
  // The old playlist has four tracks; saving three must also clear Track3. LastFile is the track
  // at the current index, and the position is written with two decimals.
  Write("[Playlist]\nTrack0=/old/0.mp3\nTrack1=/old/1.mp3\nTrack2=/old/2.mp3\nTrack3=/old/3.mp3\n");
  ASSERT_TRUE(SaveSessionState({"/m/a.mp3", "/m/b.mp3", "http://radio/stream"}, 1, 125.5));
  const IniDocument file = SavedDocument();
  EXPECT_EQ(file.Find("State", "TrackCount"), "3");
  EXPECT_EQ(file.Find("State", "CurrentTrack"), "1");
  EXPECT_EQ(file.Find("State", "LastFile"), "/m/b.mp3");
  EXPECT_EQ(file.Find("State", "LastPosition"), "125.50");
  EXPECT_FALSE(file.Find("Playlist", "Track3")) << "the old playlist is cleared";

  const SessionState state = LoadSessionState();
  EXPECT_EQ(state.tracks, (Strings{"/m/a.mp3", "/m/b.mp3", "http://radio/stream"}));
  EXPECT_EQ(state.current_track, 1);
  EXPECT_EQ(state.last_file, "/m/b.mp3");
  EXPECT_DOUBLE_EQ(state.last_position, 125.5);
}

TEST_F(ListFile, WithoutACurrentItemOrWhenForgottenTheStateIsEmpty) {
  // A current index of -1 writes an empty LastFile and a position of 0, not 99.
  ASSERT_TRUE(SaveSessionState({"/m/a.mp3"}, -1, 99.0));
  IniDocument file = SavedDocument();
  EXPECT_EQ(file.Find("State", "CurrentTrack"), "-1");
  EXPECT_EQ(file.Find("State", "LastFile"), "");
  EXPECT_EQ(file.Find("State", "LastPosition"), "0");
  EXPECT_EQ(file.Find("Playlist", "Track0"), "/m/a.mp3");

  // Forgetting clears the playlist and zeroes TrackCount, CurrentTrack and the position.
  ASSERT_TRUE(ForgetSessionState());
  file = SavedDocument();
  EXPECT_FALSE(file.Find("Playlist", "Track0"));
  EXPECT_EQ(file.Find("State", "TrackCount"), "0");
  EXPECT_EQ(file.Find("State", "CurrentTrack"), "0");
  EXPECT_EQ(file.Find("State", "LastFile"), "");
  EXPECT_EQ(file.Find("State", "LastPosition"), "0");
  const SessionState state = LoadSessionState();
  EXPECT_TRUE(state.tracks.empty());
  EXPECT_EQ(state.last_file, "");
}

TEST_F(ListFile, AnItemThatCannotBeWrittenIsLeftOutAndTheIndexFollows) {
  // Only an address can hold a line break that no form of the file can carry; the rest of the
  // session is saved all the same.
  const std::string bad = "http://radio/bad\nname";
  // The address at index 1 is dropped, so the current index 2 (c.mp3) becomes 1.
  EXPECT_TRUE(SaveSessionState({"/m/a.mp3", bad, "/m/c.mp3"}, 2, 10.0));
  SessionState state = LoadSessionState();
  EXPECT_EQ(state.tracks, (Strings{"/m/a.mp3", "/m/c.mp3"}));
  EXPECT_EQ(state.current_track, 1);
  EXPECT_EQ(state.last_file, "/m/c.mp3");

  // When the dropped item is the current one, no current index or last file is left.
  EXPECT_TRUE(SaveSessionState({"/m/a.mp3", bad}, 1, 10.0));
  state = LoadSessionState();
  EXPECT_EQ(state.current_track, -1);
  EXPECT_EQ(state.last_file, "");

  IniDocument document;
  // SaveSessionState still returns true, while the lower-level write returns false to report the
  // dropped item.
  EXPECT_FALSE(WriteSessionState(document, {"/m/a.mp3", bad}, 0, 0)) << "the document tells";
}

TEST_F(ListFile, FileNamesTheSettingsFileCannotHoldAsTheyAreComeBackWhole) {
  // Legal names on this system: a line break, a control character, blanks at the ends.
  const Strings odd = {"/m/two\nlines.mp3", "/m/bell\x07.mp3", "/m/ends with a blank ", "/m/50% off\r.mp3",
                       "/m/caf\xC3\xA9\n.mp3"};
  Strings tracks = odd;
  tracks.push_back("/m/plain.mp3");
  ASSERT_TRUE(SaveSessionState(tracks, 0, 5.0));
  const SessionState state = LoadSessionState();
  EXPECT_EQ(state.tracks, tracks);
  EXPECT_EQ(state.current_track, 0);
  EXPECT_EQ(state.last_file, odd[0]);
  const IniDocument file = SavedDocument();
  EXPECT_EQ(file.Find("Playlist", "Track0"), "file:///m/two%0Alines.mp3");
  EXPECT_EQ(file.Find("Playlist", "Track5"), "/m/plain.mp3") << "ordinary names stay as they are";

  IniDocument recent;
  // Recent files take the same names and return them whole, so this write reports success.
  EXPECT_TRUE(WriteRecentFiles(recent, odd));
  EXPECT_EQ(ReadRecentFiles(recent), odd);
}

TEST(Session, HandEditedStateIsReadSafely) {
  // TrackCount=5 covers Track0 to Track4: Track1 is missing, the empty Track2 is skipped and
  // Track5 lies beyond. CurrentTrack=9 is kept as read, and a nan position reads as 0.
  const SessionState state = ReadSessionState(IniDocument::Parse(
      "[State]\nTrackCount=5\nCurrentTrack=9\nLastFile=/m/x.mp3\nLastPosition=nan\n"
      "[Playlist]\nTrack0=/m/0.mp3\nTrack2=\nTrack3=/m/3.mp3\nTrack5=/m/5.mp3\n"));
  EXPECT_EQ(state.tracks, (Strings{"/m/0.mp3", "/m/3.mp3"}));
  EXPECT_EQ(state.current_track, 9) << "checked against the list by the restorer";
  EXPECT_EQ(state.last_file, "/m/x.mp3");
  EXPECT_EQ(state.last_position, 0.0);

  struct Case {
    const char* value;
    double seconds;
  } positions[] = {{"12.75", 12.75}, {"12,5", 12.0}, {"", 0.0}, {"-inf", 0.0}, {"abc", 0.0}};
  // "12,5" reads as 12 because parsing stops at the comma. An empty value, -inf and "abc" all give
  // 0, as does a document with no State section at all.
  for (const Case& c : positions) {
    const auto read = ReadSessionState(
        IniDocument::Parse(std::string("[State]\nLastPosition=") + c.value + "\n"));
    EXPECT_DOUBLE_EQ(read.last_position, c.seconds) << c.value;
  }
  EXPECT_DOUBLE_EQ(ReadSessionState(IniDocument()).last_position, 0.0);
}

TEST(Session, PositionsUseAPointUnderAFrenchLocale) {
  // With the comma as the decimal mark, 125.5 must still be written as "125.50" and read back the
  // same.
  test::FrenchLocale french;
  ASSERT_TRUE(french.active()) << test::FrenchLocale::kCannotMake;
  IniDocument document;
  ASSERT_TRUE(WriteSessionState(document, {"/m/a.mp3"}, 0, 125.5));
  EXPECT_EQ(document.Find("State", "LastPosition"), "125.50");
  EXPECT_DOUBLE_EQ(ReadSessionState(document).last_position, 125.5);
}

}  // namespace
}  // namespace kestrel
