// The player with the real screen reader: Orca on speech-dispatcher (espeak-ng into ALSA's null
// device), the AT-SPI buses and an X server, all private to the test. What Orca and the player
// said is read from speech-dispatcher's own protocol log, client by client, as a user hears it:
// the menu bar's entries and a dialog's combo box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_session.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One message a client of speech-dispatcher asked to be spoken.
struct Utterance {
  std::string client;  // the client's own name: "Orca", "kestrel"
  std::string text;    // markup removed, runs of blanks made one (a tab stays a tab)
};

std::string Plain(std::string text) {
  text = QString::fromStdString(text).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).toStdString();
  std::string plain;
  for (char c : text) {
    if (c == ' ' && (plain.empty() || plain.back() == ' ')) continue;
    plain += c;
  }
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

// The protocol log writes each line a client sends as "<fd>:DATA:|<line>" followed by a line
// "| (<length>)". A client names itself with SET SELF CLIENT_NAME user:program:part (quoted or
// not, either case); the lines
// between its SPEAK and its lone "." are the text.
std::vector<Utterance> ReadProtocolLog(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string log = whole.str();
  static const QRegularExpression entry(QStringLiteral(R"((\d+):DATA:\|(.*?)\r?\n\| \(\d+\))"),
                                        QRegularExpression::DotMatchesEverythingOption);
  std::map<std::string, std::string> client_of;  // by connection
  std::map<std::string, bool> in_text;
  std::vector<Utterance> said;
  auto matches = entry.globalMatch(QString::fromUtf8(log.data(), static_cast<qsizetype>(log.size())));
  while (matches.hasNext()) {
    const auto match = matches.next();
    const std::string fd = match.captured(1).toStdString();
    const std::string line = match.captured(2).toStdString();
    if (in_text[fd]) {
      if (line == ".") {
        in_text[fd] = false;
      } else {
        said.push_back({client_of[fd], Plain(line)});
      }
    } else if (QString::fromStdString(line).compare(QStringLiteral("SPEAK"), Qt::CaseInsensitive) == 0) {
      in_text[fd] = true;
    } else if (QString::fromStdString(line).startsWith(QStringLiteral("SET SELF CLIENT_NAME "), Qt::CaseInsensitive)) {
      const QStringList parts = QString::fromStdString(line.substr(21)).remove(QLatin1Char('"')).split(':');
      client_of[fd] = parts.size() > 1 ? parts[1].toStdString() : std::string();
    }
  }
  return said;
}

class OrcaSpeech : public DesktopSessionTest {
 protected:
  std::vector<const char*> MoreTools() const override { return {"orca", "speech-dispatcher"}; }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DesktopSessionTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(StartSpeechDispatcher());
    ASSERT_NO_FATAL_FAILURE(StartOrca());
  }

  // While a screen reader listens to keys, Qt's bridge holds each key event back and posts a
  // copy once the reader has seen it; a held copy whose window has closed in the meantime (the
  // release of the Escape that closed a dialog) is never freed. Debian's Qt names no function
  // there, only its library.
  std::string MoreLeakSuppressions() const override { return "leak:libQt6Gui.so\n"; }

  void StopServices() override {
    orca_.Stop();
    speech_dispatcher_.Stop();
  }

  std::filesystem::path protocol_log() const { return home_.path() / "speechd-log" / "protocol.log"; }

  // The user's folders, and speech-dispatcher at the test's own address: what every program of
  // the session shares.
  QProcessEnvironment UserFolders() const {
    QProcessEnvironment environment;
    const std::filesystem::path home = home_.path() / "home";
    environment.insert("HOME", QString::fromStdString(home.string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((home / ".cache").string()));
    environment.insert("SPEECHD_ADDRESS", QString::fromStdString("unix_socket:" + (runtime_dir() / "speechd.sock").string()));
    return environment;
  }

  QProcessEnvironment UserEnvironment() const {
    QProcessEnvironment environment = Environment();
    environment.insert(UserFolders());
    return environment;
  }

  // speech-dispatcher in the foreground with a configuration of its own: espeak-ng speaking
  // into ALSA's null device (no sound card needed), every protocol line logged.
  void StartSpeechDispatcher() {
    const std::filesystem::path config = home_.path() / "speechd";
    std::filesystem::create_directories(config / "modules");
    std::filesystem::create_directories(home_.path() / "speechd-log");
    std::error_code ignored;  // without the packaged module settings espeak-ng runs on its defaults
    std::filesystem::copy_file("/etc/speech-dispatcher/modules/espeak-ng.conf", config / "modules/espeak-ng.conf",
                               ignored);
    const std::string log_dir = (home_.path() / "speechd-log").string();
    home_.Write("speechd/speechd.conf", "LogLevel 3\n"
                                        "LogDir \"" + log_dir + "\"\n"
                                        "CustomLogFile \"protocol\" \"" + protocol_log().string() + "\"\n"
                                        "AudioOutputMethod \"alsa\"\n"
                                        "AudioALSADevice \"null\"\n"
                                        "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                        "DefaultModule espeak-ng\n");
    ASSERT_TRUE(speech_dispatcher_.Start(
        "speech-dispatcher",
        {"--run-single", "--timeout", "0", "--config-dir", QString::fromStdString(config.string()),
         "--communication-method", "unix_socket", "--socket-path",
         QString::fromStdString((runtime_dir() / "speechd.sock").string()), "--pid-file",
         QString::fromStdString((runtime_dir() / "speechd.pid").string())},
        UserEnvironment()));
  }

  // Orca with settings of its own (no key echo, so the log holds what the program makes it
  // say), ready once it has said so.
  void StartOrca() {
    const std::string profile = R"(["Default", "default"])";
    home_.Write("home/.local/share/orca/user-settings.conf",
                R"({"general": {"enableKeyEcho": false, "speechServerFactory": "speechdispatcherfactory",
                     "activeProfile": )" + profile + R"(, "startingProfile": )" + profile + R"(},
                    "profiles": {"default": {"profile": )" + profile + R"(, "enableKeyEcho": false,
                                             "pronunciations": {}, "keybindings": {}}},
                    "pronunciations": {}, "keybindings": {}})");
    // Orca refuses to start beside another Orca of the same user, which it finds with pgrep: a
    // stand-in pgrep that finds none keeps the test apart from the user's own screen reader.
    const auto stand_ins = home_.path() / "stand-ins";
    home_.Write("stand-ins/pgrep", "#!/bin/sh\nexit 1\n");
    std::filesystem::permissions(stand_ins / "pgrep", std::filesystem::perms::owner_all);
    QProcessEnvironment environment = UserEnvironment();
    environment.insert("PATH", QString::fromStdString(stand_ins.string()) + ":" + environment.value("PATH"));
    orca_.process().setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(orca_.Start(QStandardPaths::findExecutable(QStringLiteral("orca")), {}, environment));
    const std::string started = WaitForSpeech("Orca", 0, "Screen reader on", 90000);
    ASSERT_THAT(started, HasSubstr("Screen reader on")) << "Orca never spoke";
  }

  std::size_t Mark() const { return ReadProtocolLog(protocol_log()).size(); }

  // What `client` said after the first `mark` utterances, joined by blanks, once it holds
  // `expected` or the deadline passes.
  std::string WaitForSpeech(const std::string& client, std::size_t mark, const std::string& expected,
                            int milliseconds = 30000) const {
    const QDeadlineTimer deadline(milliseconds);
    std::string joined;
    for (;;) {
      const std::vector<Utterance> said = ReadProtocolLog(protocol_log());
      joined.clear();
      for (std::size_t i = mark; i < said.size(); ++i) {
        if (said[i].client != client) continue;
        joined += (joined.empty() ? "" : " ") + said[i].text;
      }
      if (joined.find(expected) != std::string::npos || deadline.hasExpired()) return joined;
      RunEventLoopFor(200);
    }
  }

  // Gives the main window the keyboard, once it is there and Orca has followed it.
  void FocusMainWindow() {
    const std::size_t mark = Mark();
    const QDeadlineTimer deadline(60000);
    QString window;
    while ((window = FindWindow(QStringLiteral("^Kestrel"))).isEmpty() && !deadline.hasExpired()) RunEventLoopFor(200);
    ASSERT_FALSE(window.isEmpty()) << "the Kestrel window never showed";
    RunTool("xdotool", {"windowfocus", "--sync", window}, display_);
    EXPECT_THAT(WaitForSpeech("Orca", mark, "Kestrel"), HasSubstr("Kestrel")) << "Orca did not follow the focus";
  }

  // Presses the key and returns what `client` said, once it holds `expected`.
  std::string PressAndHear(const QString& key, const std::string& expected, const std::string& client = "Orca") {
    const std::size_t mark = Mark();
    Press(key);
    return WaitForSpeech(client, mark, expected);
  }

  GroupProcess speech_dispatcher_;
  GroupProcess orca_;
};

TEST_F(OrcaSpeech, MenusAndTheBookmarksDialogAreSpokenAsTheyShow) {
  TempFolder media;
  ASSERT_NO_FATAL_FAILURE(StartKestrel({WriteSilence(media.path() / "Evening talk.wav", 60)}, UserFolders()));
  ASSERT_NO_FATAL_FAILURE(FocusMainWindow());

  // The player's own speech reaches the same service, under its own name.
  EXPECT_THAT(PressAndHear("m", "Bookmark added", "kestrel"), HasSubstr("Bookmark added"));

  // The menu bar: Alt, then F opens the File menu. Each entry is its name and its shortcut, the
  // shortcut told apart (no tab read out); entries that open a menu say so.
  EXPECT_THAT(PressAndHear("alt", "File"), HasSubstr("File collapsed"));
  const std::string open = PressAndHear("f", "Ctrl+O");
  EXPECT_THAT(open, HasSubstr("Open dot dot dot Ctrl+O"));
  EXPECT_THAT(open, Not(HasSubstr("\t")));
  EXPECT_THAT(PressAndHear("Down", "Ctrl+Shift+O"), HasSubstr("Add Folder dot dot dot Ctrl+Shift+O"));
  // Up from Add Folder: Open, then round to Exit, Options, Hide to Tray and the submenu.
  for (const char* key : {"Up", "Up", "Up", "Up"}) Press(QString::fromLatin1(key));
  EXPECT_THAT(PressAndHear("Up", "Recent Files"), HasSubstr("Recent Files collapsed"));
  Press("Escape");
  Press("Escape");

  // The Bookmarks dialog opens on its list; Shift+Tab reaches the combo box, which says its
  // label, its role and its value. A new value refills the list and the dialog hands the
  // keyboard back to it, which Orca follows.
  EXPECT_THAT(PressAndHear("ctrl+m", "Bookmarks"), HasSubstr("Bookmarks dialog"));
  EXPECT_THAT(PressAndHear("shift+Tab", "Show: combo box. Current file."), HasSubstr("Show: combo box. Current file."));
  EXPECT_THAT(PressAndHear("Down", "Bookmarks. List"), HasSubstr("Bookmarks. List"));
  Press("Escape");

  EXPECT_TRUE(kestrel_.Terminate(20000)) << "Kestrel did not end cleanly on SIGTERM";
}

}  // namespace
}  // namespace kestrel::test
