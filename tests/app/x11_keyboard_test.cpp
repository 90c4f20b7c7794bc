// The real program on a real X server: keys typed through XTEST reach the commands of their
// physical position. Checks what the offscreen tests cannot: that the native scan codes the X
// server reports are read as the program expects. (Xvfb keeps its US keymap whatever setxkbmap
// asks, so other layouts are covered by the offscreen key tests, which model them.)
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <regex>
#include <sstream>

#include "app/main_window_fixture.h"
#include "app/player_process.h"
#include "app/x_tools.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

class X11Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXTools()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_FALSE(xvfb_.display().isEmpty()) << "Xvfb did not start";
    display_ = xvfb_.display();
  }

  // Starts Kestrel, types the keys, ends it and returns the ids of the commands it logged as not
  // built yet, in order, and what it spoke.
  std::pair<std::vector<int>, std::vector<std::string>> Type(const QStringList& keys) {
    TempFolder home;
    QProcess kestrel;
    kestrel.setProcessEnvironment(KestrelOnDisplay(home.path(), display_));
    kestrel.setProcessChannelMode(QProcess::ForwardedChannels);
    kestrel.start(QStringLiteral(KESTREL_BINARY), {});
    EXPECT_TRUE(kestrel.waitForStarted(10000));

    // The shown main window only: keys sent to one of Qt's hidden windows would be lost.
    const QString id = FindShownWindow("^Kestrel$", display_, 10000);
    EXPECT_FALSE(id.isEmpty()) << "the Kestrel window did not appear";
    FocusWindow(id, display_);
    for (const QString& key : keys) {
      RunTool("xdotool", {"key", "--clearmodifiers", key}, display_);
      RunEventLoopFor(100);
    }
    EXPECT_EQ(EndAsLogout(kestrel), 0);

    std::vector<int> commands;
    const std::string log = ReadWholeFile(home.path() / "state" / "Kestrel" / "kestrel.log");
    const std::regex command_line(R"(\[COMMAND\] (\d+) )");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), command_line); it != std::sregex_iterator(); ++it) {
      commands.push_back(std::stoi((*it)[1]));
    }
    std::vector<std::string> spoken;
    std::istringstream speech(ReadWholeFile(home.path() / "speech.txt"));
    for (std::string line; std::getline(speech, line);) spoken.push_back(line);
    return {commands, spoken};
  }

  XvfbServer xvfb_;
  QString display_;
};

TEST_F(X11Keyboard, KeysReachTheBindingsOfTheirPhysicalPosition) {
  // H runs (shuffle answers), F12 runs; in keyboard help every other key says what it is bound
  // to: position keys, an accelerator by letter, the digit row plain, with Shift and with Ctrl,
  // and a position key with a modifier, which is bound to nothing.
  const auto [commands, spoken] =
      Type({"h", "h", "F12", "z", "a", "1", "shift+1", "ctrl+2", "ctrl+o", "shift+z", "period", "shift", "F12"});
  EXPECT_EQ(spoken, (std::vector<std::string>{
                        "Shuffle on", "Shuffle off", "Keyboard help on", "Z : Previous track",
                        "A : Audio device menu", "1 : Speak title tag", "Shift+1 : Show title in window",
                        "Ctrl+2 : Toggle Pitch", "Ctrl+O : Open file", "Shift+Z : no action assigned",
                        ". : Increase seek unit", "Keyboard help off"}));
}

}  // namespace
}  // namespace kestrel::test
