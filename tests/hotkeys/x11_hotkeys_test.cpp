// Global hotkeys on a real X server (a private Xvfb): combinations grabbed on the root window
// fire while another client's window has the keyboard, keys pressed through XTEST (xdotool) as
// a keyboard would; a combination another client holds is refused and marked on the list; the
// Assign Global Hotkey dialog takes combinations pressed in its field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "base/message_box.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "hotkeys/assign_hotkey_dialog.h"
#include "hotkeys/desktop_hotkeys.h"
#include "hotkeys/global_hotkeys.h"
#include "hotkeys/key_table.h"
#include "hotkeys/x11_key_grabber.h"
#include "i18n/translate.h"
#include "storage/hotkey_store.h"
#include "storage/ini_file.h"
#include "storage/settings.h"
#include "support/dialog_walk.h"
#include "support/event_wait.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

// Presses keys through the XTEST extension, as a keyboard would, wherever the focus is.
void PressKeys(const char* keys) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
  ASSERT_TRUE(xdotool.waitForFinished(15000));
  ASSERT_EQ(xdotool.exitCode(), 0);
}

// Another X client: its own connection and a window of its own that takes the keyboard focus.
class OtherClient {
 public:
  OtherClient() {
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
  }
  ~OtherClient() { xcb_disconnect(connection_); }

  void TakeFocus() {
    // The window must be viewable before it can take the focus: asked again until it can.
    test::WaitPumpingEvents([this] {
      xcb_void_cookie_t cookie = xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_,
                                                             XCB_CURRENT_TIME);
      xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
      std::free(error);
      return error == nullptr;
    });
  }

  bool HasFocus() {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const bool ours = reply && reply->focus == window_;
    std::free(reply);
    return ours;
  }

  // Holds a combination itself, as another program's global shortcut would.
  void GrabOnRoot(std::uint16_t modifiers, std::uint8_t keycode) {
    xcb_grab_key(connection_, 0, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(connection_);
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    std::free(sync);
  }

  // Whether this client can take the combination: false while another client holds it.
  bool CanGrab(std::uint16_t modifiers, std::uint8_t keycode) {
    xcb_void_cookie_t cookie =
        xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    std::free(error);
    if (!error) xcb_ungrab_key(connection_, keycode, root_, modifiers);
    xcb_flush(connection_);
    return error == nullptr;
  }

  std::uint8_t KeycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
    std::uint8_t found = 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
    for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(reply) && !found; ++i) {
      if (keysyms[i] == keysym) found = static_cast<std::uint8_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
    }
    std::free(reply);
    return found;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_window_t window_ = 0;
};

class X11HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    ResetSettingsStoreForTesting();
    TheSettings() = Settings{};
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message == kMsgCommand) commands_.push_back(static_cast<int>(message.wparam));
    });
  }
  void TearDown() override {
    ClearUiMessageSink();
    ResetSettingsStoreForTesting();
  }

  test::TempFolder home_;
  test::ScopedEnv kestrel_home_{"KESTREL_HOME", home_.path().c_str()};
  // No session bus here: without an address D-Bus would start one of its own on this display.
  test::ScopedEnv no_bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestrel-test-bus"};
  std::vector<int> commands_;
};

TEST_F(X11HotkeysTest, AGrabbedCombinationRunsItsActionWhileAnotherWindowHasTheKeyboard) {
  std::ofstream(SettingsFilePath()) << "[Hotkeys]\nEnabled=1\nCount=2\nHotkey0=6,80,0\nHotkey1=3,39,7\n";
  LoadHotkeys();
  StartDesktopHotkeys();
  RegisterHotkeys();
  OtherClient other;
  other.TakeFocus();
  ASSERT_TRUE(test::WaitPumpingEvents([&] { return other.HasFocus(); }));

  PressKeys("ctrl+shift+p");
  ASSERT_TRUE(test::WaitPumpingEvents([&] { return !commands_.empty(); })) << "the grabbed combination never arrived";
  EXPECT_EQ(commands_, (std::vector<int>{201}));  // Play/Pause
  // With NumLock on the same combination still arrives (it is grabbed under each lock).
  PressKeys("Num_Lock");
  PressKeys("ctrl+alt+Right");
  ASSERT_TRUE(test::WaitPumpingEvents([&] { return commands_.size() == 2; }));
  EXPECT_EQ(commands_.back(), 206);  // Seek Forward
  PressKeys("Num_Lock");
  // A combination not grabbed goes to the window that has the keyboard, not to us: the grabbed
  // one pressed after it arrives alone (the server delivers key events in order).
  PressKeys("ctrl+shift+o");
  PressKeys("ctrl+shift+p");
  ASSERT_TRUE(test::WaitPumpingEvents([&] { return commands_.size() >= 3; }));
  EXPECT_EQ(commands_, (std::vector<int>{201, 206, 201}));

  // Switched off: the combination is let go, so another program can take it.
  const std::uint16_t ctrl_shift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
  EXPECT_FALSE(other.CanGrab(ctrl_shift, other.KeycodeOf('p')));
  ASSERT_TRUE(SetHotkeysEnabled(false));
  EXPECT_TRUE(other.CanGrab(ctrl_shift, other.KeycodeOf('p')));
  UnregisterHotkeys();
  StopDesktopHotkeys();
}

TEST_F(X11HotkeysTest, ACombinationAnotherProgramHoldsIsReportedOnTheList) {
  OtherClient other;
  other.GrabOnRoot(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, other.KeycodeOf('k'));
  std::ofstream(SettingsFilePath()) << "[Hotkeys]\nEnabled=1\nCount=2\nHotkey0=3,75,3\nHotkey1=3,76,4\n";
  LoadHotkeys();
  StartDesktopHotkeys();
  RegisterHotkeys();
  const auto& entries = TheSettings().hotkeys;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(IsHotkeyRefused(entries[0].id));
  EXPECT_EQ(HotkeyLine(entries[0]), "Ctrl+Alt+K - Stop (in use by another program)");
  EXPECT_FALSE(IsHotkeyRefused(entries[1].id));
  EXPECT_EQ(HotkeyLine(entries[1]), "Ctrl+Alt+L - Previous Track");
  // The refused entry stays in the list and the file.
  ASSERT_TRUE(SaveHotkeys());
  EXPECT_EQ(ReadHotkeys(ReadIniFile(SettingsFilePath())).entries.size(), 2u);
  UnregisterHotkeys();
  StopDesktopHotkeys();
}

TEST(KeyGrabber, RefusesAKeyTheKeyboardDoesNotHave) {
  X11KeyGrabber grabber([](int) {});
  ASSERT_TRUE(grabber.Available());
  EXPECT_FALSE(grabber.Grab(1, kModCtrl, 0xE9));  // no such key in the table
  EXPECT_TRUE(grabber.Grab(2, kModCtrl | kModWin, 0x70));  // Ctrl+Win+F1
  grabber.Ungrab(2);
}

class AssignDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return MessageResult::Ok;
    });
  }
  void TearDown() override { SetMessageBoxHandlerForTesting(nullptr); }
  std::vector<std::string> boxes_;
};

TEST_F(AssignDialogTest, TakesTheCombinationPressedAndKeepsTheWinModifierWhenEditing) {
  // An entry with Win, as a settings file may hold it: editing only the action keeps Win.
  AssignHotkeyDialog dialog(nullptr, {7, 2 | 8, 0x4E, 5}, true);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Global Hotkey"));
  auto* capture = dialog.findChild<KeyCaptureEdit*>(QStringLiteral("hotkey_capture"));
  auto* action = dialog.findChild<QComboBox*>(QStringLiteral("hotkey_action"));
  ASSERT_TRUE(capture && action);
  EXPECT_EQ(capture->text(), QStringLiteral("Ctrl+Win+N"));
  EXPECT_EQ(action->currentText(), QStringLiteral("Next Track"));
  action->setCurrentIndex(3);
  dialog.findChild<QPushButton*>(QStringLiteral("id_1"))->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const HotkeyEntry edited = dialog.Result({7, 2 | 8, 0x4E, 5});
  EXPECT_EQ(edited, (HotkeyEntry{7, 2 | 8, 0x4E, 3}));

  // Keys pressed in the field: the combination shown; Tab still moves on.
  AssignHotkeyDialog add(nullptr, {}, false);
  EXPECT_EQ(add.windowTitle(), QStringLiteral("Add Global Hotkey"));
  auto* field = add.findChild<KeyCaptureEdit*>(QStringLiteral("hotkey_capture"));
  QTest::keyClick(field, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(field->text(), QStringLiteral("Ctrl+Alt+F5"));
  QTest::keyClick(field, Qt::Key_P, Qt::ShiftModifier | Qt::MetaModifier);
  EXPECT_EQ(field->text(), QStringLiteral("Shift+Win+P"));
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(add.Result({}).key, 0u);
}

TEST_F(AssignDialogTest, EveryControlIsNamedInEnglishAndFrench) {
  for (const char* language : {"en", "fr"}) {
    SetLanguage(language);
    AssignHotkeyDialog dialog(nullptr, {}, false);
    const auto controls = test::FocusableControls(dialog);
    const bool french = std::string(language) == "fr";
    EXPECT_EQ(controls.at("hotkey_action").name, french ? "Action :" : "Action:");
    EXPECT_EQ(controls.at("hotkey_capture").name, french ? "Raccourci :" : "Hotkey:");
    for (const auto& [id, spoken] : controls) {
      EXPECT_FALSE(spoken.name.empty()) << language << ": " << id;
      EXPECT_NE(spoken.role, QAccessible::NoRole) << language << ": " << id;
    }
    EXPECT_EQ(dialog.windowTitle().toStdString(), french ? "Ajouter un raccourci global" : "Add Global Hotkey");
  }
  SetLanguage("en");
}

TEST_F(AssignDialogTest, OkRefusesNoKeyAndAKeyWithoutCtrlAltOrShift) {
  struct Case {
    HotkeyEntry entry;
    const char* box;  // nullptr: accepted
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, "Please enter a hotkey."},
      {{0, 0, 0x50, 0}, "Global hotkeys require at least one modifier key (Ctrl, Alt, or Shift)."},
      {{0, 8, 0x50, 0}, "Global hotkeys require at least one modifier key (Ctrl, Alt, or Shift)."},
      {{0, 4, 0x50, 0}, nullptr},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    AssignHotkeyDialog dialog(nullptr, c.entry, true);
    dialog.findChild<QPushButton*>(QStringLiteral("id_1"))->click();
    if (c.box) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0], c.box);
      EXPECT_NE(dialog.result(), QDialog::Accepted);
    } else {
      EXPECT_TRUE(boxes_.empty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
  }
}

}  // namespace
}  // namespace kestrel
