// The real player on a private desktop (Xvfb and a session D-Bus of its own): playerctl, the
// program every desktop's media controls behave like, drives it through MPRIS and reads what it
// plays; a global hotkey pressed on the desktop reaches it too.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QUrl>
#include <QProcess>

#include <fstream>

#include "app/desktop_session.h"

namespace kestrel::test {
namespace {

class MprisDesktopTest : public DesktopSessionTest {
 protected:
  std::vector<const char*> MoreTools() const override { return {"playerctl"}; }

  // playerctl on this desktop's bus, for the player; its output without the line end.
  std::string Playerctl(const QStringList& arguments) {
    QProcess playerctl;
    playerctl.setProcessEnvironment(Environment());
    playerctl.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=kestrel")} + arguments);
    playerctl.waitForFinished(15000);
    return QString::fromUtf8(playerctl.readAllStandardOutput()).trimmed().toStdString();
  }

  // Asks playerctl until it answers `expected`; the last answer.
  std::string WaitForAnswer(const QStringList& arguments, const std::string& expected) {
    QDeadlineTimer deadline(30000);
    std::string answer;
    do {
      answer = Playerctl(arguments);
      if (answer == expected) break;
      RunEventLoopFor(100);
    } while (!deadline.hasExpired());
    return answer;
  }

  void StartWithHotkeys(const std::vector<std::string>& files) {
    const auto settings = home_.path() / "kestrel";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "Kestrel.ini") << "[Hotkeys]\nEnabled=1\nCount=1\nHotkey0=6,80,0\n";
    StartKestrel(files);
  }
};

TEST_F(MprisDesktopTest, PlayerctlReadsAndDrivesThePlayerAndSeesTheTrackChange) {
  const std::string first = WriteSilence(home_.path() / "first.wav", 30);
  const std::string second = WriteSilence(home_.path() / "second.wav", 30);
  StartWithHotkeys({first, second});

  ASSERT_EQ(WaitForAnswer({"status"}, "Playing"), "Playing");
  EXPECT_EQ(Playerctl({"metadata", "xesam:title"}), "first.wav");
  EXPECT_EQ(Playerctl({"metadata", "mpris:length"}), "30000000");
  EXPECT_EQ(Playerctl({"metadata", "xesam:url"}),
            QUrl::fromLocalFile(QString::fromStdString(first)).toString().toStdString());

  // playerctl --follow prints the title each time the player signals a change.
  QProcess follow;
  follow.setProcessEnvironment(Environment());
  follow.start(QStringLiteral("playerctl"),
               {QStringLiteral("--player=kestrel"), QStringLiteral("--follow"), QStringLiteral("metadata"),
                QStringLiteral("xesam:title")});
  ASSERT_TRUE(follow.waitForStarted(10000));
  QString followed;
  const auto wait_followed = [&](const QString& title) {
    QDeadlineTimer deadline(30000);
    while (!followed.contains(title) && !deadline.hasExpired()) {
      follow.waitForReadyRead(200);
      followed += QString::fromUtf8(follow.readAllStandardOutput());
    }
    return followed.contains(title);
  };
  ASSERT_TRUE(wait_followed(QStringLiteral("first.wav")));
  Playerctl({"next"});
  EXPECT_TRUE(wait_followed(QStringLiteral("second.wav"))) << followed.toStdString();
  follow.terminate();
  follow.waitForFinished(5000);
  EXPECT_EQ(WaitForAnswer({"metadata", "xesam:title"}, "second.wav"), "second.wav");

  Playerctl({"play-pause"});
  ASSERT_EQ(WaitForAnswer({"status"}, "Paused"), "Paused");
  Playerctl({"volume", "0.5"});
  EXPECT_EQ(WaitForAnswer({"volume"}, "0.500000"), "0.500000");
  Playerctl({"position", "12"});
  EXPECT_EQ(WaitForAnswer({"position"}, "12.000000"), "12.000000");
  // Previous restarts an item more than 3 seconds in; from the start it goes back an item.
  Playerctl({"position", "1"});
  ASSERT_EQ(WaitForAnswer({"position"}, "1.000000"), "1.000000");
  Playerctl({"previous"});
  EXPECT_EQ(WaitForAnswer({"metadata", "xesam:title"}, "first.wav"), "first.wav");

  // The user's hotkey Ctrl+Shift+P (Play/Pause), pressed on the desktop, reaches the player too.
  const std::string before = Playerctl({"status"});
  Press(QStringLiteral("ctrl+shift+p"));
  const std::string toggled = before == "Playing" ? "Paused" : "Playing";
  EXPECT_EQ(WaitForAnswer({"status"}, toggled), toggled);
}

}  // namespace
}  // namespace kestrel::test
