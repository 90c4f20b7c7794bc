// Global hotkeys without a desktop: the key names of the Options list, the key table, and the
// page's operations on a recording registrar (what is grabbed, released, refused and saved).
#include "hotkeys/global_hotkeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "hotkeys/hotkey_actions.h"
#include "hotkeys/key_table.h"
#include "i18n/translate.h"
#include "storage/hotkey_store.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

// The table pairs each modifier bit with its name (1 Alt, 2 Ctrl, 4 Shift, 8 Win). Names always
// come in the order Ctrl, Alt, Shift, Win whatever the bits, and a key the table cannot name
// prints as two hex digits, as 0xE9 and 0x07 show.
TEST(HotkeyText, NamesModifiersInOrderThenTheKey) {
  struct Case {
    std::uint32_t modifiers;
    std::uint32_t key;
    const char* text;
  };
  const Case cases[] = {
      {6, 0x50, "Ctrl+Shift+P"},         {2 | 1 | 4 | 8, 0x41, "Ctrl+Alt+Shift+Win+A"},
      {1, 0x74, "Alt+F5"},               {2, 0x27, "Ctrl+Right"},
      {3, 0x20, "Ctrl+Alt+Space"},       {2, 0x64, "Ctrl+Num 4"},
      {0, 0x35, "5"},                    {4, 0xBC, "Shift+,"},
      {8, 0xB3, "Win+Play/Pause"},       {2, 0xE9, "Ctrl+0xE9"},
      {2, 0x7, "Ctrl+0x07"},             {2, 0x87, "Ctrl+F24"},
  };
  for (const Case& c : cases) EXPECT_EQ(HotkeyText(c.modifiers, c.key), c.text);
}

// Letter keysyms match in either case; zero in any column, and a virtual key with no row such as
// 0xE9, find nothing.
TEST(KeyTable, LooksUpEachColumn) {
  EXPECT_EQ(KeyByKeysym('p')->virtual_key, 0x50u);
  EXPECT_EQ(KeyByKeysym('P')->virtual_key, 0x50u);  // either case
  EXPECT_EQ(KeyByKeysym(0xFFC2)->name, "F5");
  EXPECT_EQ(KeyByKeysym(0xFFB4)->name, "Num 4");
  EXPECT_EQ(KeyByToolkitKey(0x01000014)->virtual_key, 0x27u);  // Qt::Key_Right
  EXPECT_EQ(KeyByVirtualKey(0xB0)->keysym, 0x1008FF17u);        // XF86AudioNext
  EXPECT_FALSE(KeyByVirtualKey(0xE9));
  EXPECT_FALSE(KeyByToolkitKey(0));
  EXPECT_FALSE(KeyByKeysym(0));
  // Every row a key of its own in each column.
  for (std::uint32_t vk = 0; vk < 256; ++vk) {
    const auto key = KeyByVirtualKey(vk);
    if (!key) continue;
    EXPECT_EQ(KeyByKeysym(key->keysym)->virtual_key, vk) << key->name;
    if (key->toolkit_key != 0) EXPECT_EQ(KeyByToolkitKey(key->toolkit_key)->virtual_key, vk) << key->name;
  }
}

// Every grab is recorded by its text and its id is put in registered, refused or not; only Ctrl+K
// (modifiers 2, key 0x4B) reports failure.
class RecordingRegistrar : public HotkeyRegistrar {
 public:
  void RegisterMediaKeys() override { calls.push_back("media on"); }
  void UnregisterMediaKeys() override { calls.push_back("media off"); }
  bool Register(int id, std::uint32_t modifiers, std::uint32_t key) override {
    calls.push_back("grab " + HotkeyText(modifiers, key));
    registered.insert(id);
    return !(modifiers == 2 && key == 0x4B);  // Ctrl+K is held by another program
  }
  void Unregister(int id) override { registered.erase(id); }
  std::vector<std::string> calls;
  std::set<int> registered;
};

class GlobalHotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    ResetSettingsStoreForTesting();
    TheSettings() = Settings{};
    InstallHotkeyRegistrar(&registrar_);
    // Only command messages are kept, by their wparam, so posted_ lists the commands that hotkey
    // presses send.
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message == kMsgCommand) posted_.push_back(static_cast<int>(message.wparam));
    });
  }
  void TearDown() override {
    UnregisterHotkeys();
    InstallHotkeyRegistrar(nullptr);
    ClearUiMessageSink();
    ResetSettingsStoreForTesting();
  }

  // Writes the text as the settings file, in binary so the line ends stay as given, then loads the
  // hotkeys from it.
  void Load(const std::string& ini) {
    std::ofstream(SettingsFilePath(), std::ios::binary) << ini;
    LoadHotkeys();
  }
  std::string File() {
    std::ifstream in(SettingsFilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Members are built in declaration order, so home_ exists before kestrel_home_ reads its path.
  test::TempFolder home_;
  test::ScopedEnv kestrel_home_{"KESTREL_HOME", home_.path().c_str()};
  RecordingRegistrar registrar_;
  std::vector<int> posted_;
};

TEST_F(GlobalHotkeysTest, RegistersMediaKeysAlwaysAndEntriesOnlyWithTheSwitchOn) {
  // Each HotkeyN value reads modifiers, key, action: 6,80 is Ctrl+Shift+P. The entry with action
  // 39 is dropped on load, leaving two of Count=3.
  Load("[Hotkeys]\nEnabled=0\nCount=3\nHotkey0=6,80,0\nHotkey1=0,80,0\nHotkey2=2,80,39\n");
  ASSERT_EQ(TheSettings().hotkeys.size(), 2u);  // action 39 is dropped
  RegisterHotkeys();
  EXPECT_EQ(registrar_.calls, (std::vector<std::string>{"media on"}));
  registrar_.calls.clear();
  // Switching on grabs the media keys again and then each entry in list order.
  ASSERT_TRUE(SetHotkeysEnabled(true));
  // A combination without a modifier loads and registers, though the dialog would refuse it.
  EXPECT_EQ(registrar_.calls, (std::vector<std::string>{"media on", "grab Ctrl+Shift+P", "grab P"}));
  registrar_.calls.clear();
  ASSERT_TRUE(SetHotkeysEnabled(false));
  EXPECT_EQ(registrar_.calls, (std::vector<std::string>{"media off"}));  // the media keys go too
  EXPECT_TRUE(registrar_.registered.empty());
  // The switch is written to the settings file.
  EXPECT_NE(File().find("Enabled=0"), std::string::npos);
}

TEST_F(GlobalHotkeysTest, APressPostsTheActionsCommandAndUnknownIdsNothing) {
  Load("[Hotkeys]\nCount=2\nHotkey0=6,80,0\nHotkey1=3,39,36\n");
  const auto& entries = TheSettings().hotkeys;
  // Presses in this order: the shuffle entry, the play/pause entry, 0x7F03 (not an entry id, yet
  // it posts 204) and 9999, which posts nothing.
  OnHotkey(entries[1].id);
  OnHotkey(entries[0].id);
  OnHotkey(0x7F03);
  OnHotkey(9999);
  EXPECT_EQ(posted_, (std::vector<int>{215, 201, 204}));  // shuffle, play/pause, next
}

TEST_F(GlobalHotkeysTest, ARefusedCombinationStaysListedAndIsMarked) {
  Load("[Hotkeys]\nCount=0\n");
  RegisterHotkeys();
  // The braces hold id, modifiers, key and action; Ctrl+K is the combination the recording
  // registrar refuses, yet the entry is still added and listed.
  ASSERT_TRUE(AddHotkey({0, 2, 0x4B, 3}));
  const HotkeyEntry& entry = TheSettings().hotkeys.at(0);
  EXPECT_TRUE(IsHotkeyRefused(entry.id));
  EXPECT_EQ(HotkeyLine(entry), "Ctrl+K - Stop (in use by another program)");
  SetLanguage("fr");
  // The refusal marker follows the language in force when the line is built.
  EXPECT_EQ(HotkeyLine(entry), "Ctrl+K - Arrêt (utilisé par un autre programme)");
  SetLanguage("en");
  // Edited to a free combination: grabbed, no longer marked, the id kept.
  const int id = entry.id;
  // Adding Win (8) makes the combination free; the entry keeps its id and loses the marker.
  ASSERT_TRUE(ReplaceHotkey(0, {0, 2 | 8, 0x4B, 3}));
  EXPECT_EQ(TheSettings().hotkeys.at(0).id, id);
  EXPECT_FALSE(IsHotkeyRefused(id));
  EXPECT_EQ(HotkeyLine(TheSettings().hotkeys.at(0)), "Ctrl+Win+K - Stop");
  ASSERT_TRUE(RemoveHotkey(0));
  EXPECT_FALSE(registrar_.registered.contains(id));
  // Removing the entry releases its grab and saves the now empty list.
  EXPECT_NE(File().find("Count=0"), std::string::npos);
}

}  // namespace
}  // namespace kestrel
