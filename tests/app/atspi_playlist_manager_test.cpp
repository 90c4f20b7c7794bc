// The playlist manager as Orca finds it: the real program on a real X server, with the desktop's
// accessibility bus, read from outside over D-Bus. Proves what the in-process accessibility
// tests cannot: that the dialog, its list and the list's rows actually reach the bus with the
// roles, names and selection a screen reader announces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/atspi_client.h"
#include "app/desktop_session.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

// "31 \"Playlist\"": a role and a name, as a screen reader gets them, for readable failures.
std::string Control(unsigned role, const QString& name) {
  return std::to_string(role) + " \"" + name.toStdString() + "\"";
}

std::string Describe(const AccessibleNode& node) { return Control(node.role, node.name); }

class AtspiPlaylistManager : public DesktopSessionTest {
 protected:
  void StartKestrel(const std::vector<std::string>& files) {
    QProcessEnvironment speech_to_file;
    speech_to_file.insert("KESTREL_SPEECH", QString::fromStdString("file:" + (home_.path() / "speech.txt").string()));
    DesktopSessionTest::StartKestrel(files, speech_to_file);
  }

  // Polls the registry until the application shows up, or the deadline passes.
  static std::optional<AccessibleRef> WaitForApplication(const AtspiClient& client, const QDeadlineTimer& deadline) {
    for (;;) {
      if (auto app = client.FindChild(AtspiClient::Desktop(), kRoleApplication, "Kestrel")) return app;
      if (deadline.hasExpired()) return std::nullopt;
      RunEventLoopFor(200);
    }
  }
};

TEST_F(AtspiPlaylistManager, ListAndItsRowsReachTheAccessibilityBusNamedAndSelected) {
  TempFolder media;
  const std::vector<std::string> names = {"one.wav", "two.wav", "Café au lait.wav", "four.wav", "five.wav"};
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(WriteSilence(media.path() / name, 30));
  ASSERT_NO_FATAL_FAILURE(StartKestrel(files));

  auto client = ConnectToAccessibilityBus(QDeadlineTimer(20000));
  ASSERT_TRUE(client) << "no accessibility bus on the session bus";
  const auto app = WaitForApplication(*client, QDeadlineTimer(40000));
  ASSERT_TRUE(app) << "Kestrel never registered with the accessibility registry";

  // Ctrl+P in the main window, pressed again should the window not have taken it (a key that
  // arrives before the window takes keys is lost).
  std::optional<AccessibleRef> dialog;
  const QDeadlineTimer give_up(30000);
  while (!dialog && !give_up.hasExpired()) {
    if (!PressInMainWindow("ctrl+p")) {  // the window is not mapped yet
      RunEventLoopFor(200);
      continue;
    }
    const QDeadlineTimer retry(10000);
    while (!(dialog = client->FindChild(*app, kRoleDialog, "Playlist Manager")) && !retry.hasExpired()) {
      RunEventLoopFor(200);
    }
  }
  ASSERT_TRUE(dialog) << "no dialog named \"Playlist Manager\" on the bus after Ctrl+P";

  // The rows are filled before the dialog shows, but the bus is read while the program runs:
  // read again until the whole list is there.
  std::optional<AccessibleNode> tree;
  const QDeadlineTimer filled(10000);
  for (;;) {
    tree = client->Read(*dialog, 2);
    const bool complete = tree && std::any_of(tree->children.begin(), tree->children.end(), [&](const auto& child) {
      return child.role == kRoleList && child.children.size() >= names.size();
    });
    if (complete || filled.hasExpired()) break;
    RunEventLoopFor(200);
  }
  ASSERT_TRUE(tree) << "the dialog went away while it was read";
  EXPECT_TRUE(tree->states.test(kStateShowing));

  // Every control of the dialog is there with its role and a name a screen reader can say
  // (the button's mnemonic marker is not part of its name).
  std::vector<std::string> controls;
  for (const AccessibleNode& child : tree->children) controls.push_back(Describe(child));
  const QString help = "Alt+Up/Down: Move  |  Delete: Remove  |  Enter: Play  |  Ctrl+V: Paste  |  Esc: Close";
  EXPECT_THAT(controls, UnorderedElementsAre(Control(kRoleList, "Playlist"), Control(kRolePushButton, "Save..."),
                                             Control(kRoleLabel, help)));

  const auto list = std::find_if(tree->children.begin(), tree->children.end(),
                                 [](const AccessibleNode& child) { return child.role == kRoleList; });
  ASSERT_NE(list, tree->children.end()) << "the dialog has no list";
  EXPECT_TRUE(list->states.test(kStateFocused)) << "the keyboard is not in the list when the dialog opens";

  // One row per item, in playlist order, named as the dialog shows it (UTF-8 intact); the
  // playing item is the selected row and the one with the focus.
  std::vector<std::string> rows;
  for (const AccessibleNode& row : list->children) rows.push_back(Describe(row));
  EXPECT_THAT(rows, ElementsAreArray({Control(kRoleListItem, "1. one.wav"), Control(kRoleListItem, "2. two.wav"),
                                      Control(kRoleListItem, "3. Café au lait.wav"),
                                      Control(kRoleListItem, "4. four.wav"), Control(kRoleListItem, "5. five.wav")}));
  for (std::size_t i = 0; i < list->children.size(); ++i) {
    const auto& states = list->children[i].states;
    EXPECT_TRUE(states.test(kStateSelectable)) << "row " << i;
    EXPECT_EQ(states.test(kStateSelected), i == 0) << "row " << i;
    EXPECT_EQ(states.test(kStateFocused), i == 0) << "row " << i;
  }

  EXPECT_TRUE(kestrel_.Terminate(20000)) << "Kestrel did not end cleanly on SIGTERM with the dialog open";
}

}  // namespace
}  // namespace kestrel::test
