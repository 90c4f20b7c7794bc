// What the real program writes to the terminal it was started from: the usage and the version
// when asked, where its files are on the first start, and nothing from the libraries it uses.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <fstream>
#include <regex>
#include <set>

#include "app/main_window_fixture.h"
#include "app/player_process.h"
#include "audio/ffmpeg_fixtures.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

struct Finished {
  int exit_code = -1;  // -1: did not end by itself in time, or crashed
  std::string out;
  std::string err;
};

class TerminalOutputTest : public ::testing::Test {
 protected:
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KESTREL_HOME", QString::fromStdString(home_.path().string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_.path().string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((home_.path() / "state").string()));
    environment.insert("KESTREL_SPEECH", QString::fromStdString("file:" + (home_.path() / "speech.txt").string()));
    return environment;
  }

  // Runs the program and waits for it to end by itself.
  Finished RunToEnd(const QStringList& arguments) {
    QProcess kestrel;
    kestrel.setProcessEnvironment(Environment());
    kestrel.start(QStringLiteral(KESTREL_BINARY), arguments);
    Finished result;
    if (kestrel.waitForStarted(10000) && kestrel.waitForFinished(15000) &&
        kestrel.exitStatus() == QProcess::NormalExit) {
      result.exit_code = kestrel.exitCode();
    }
    if (kestrel.state() != QProcess::NotRunning) {
      kestrel.kill();
      kestrel.waitForFinished(5000);
    }
    result.out = kestrel.readAllStandardOutput().toStdString();
    result.err = kestrel.readAllStandardError().toStdString();
    return result;
  }

  // Runs the program until its window is up and has opened its first item, then ends it as a
  // desktop logout would.
  Finished RunPlayer(const QStringList& arguments) {
    QProcess kestrel;
    kestrel.setProcessEnvironment(Environment());
    const std::size_t earlier_runs = CountOf(ReadWholeFile(LogFile()), kPlayerUpLine);
    kestrel.start(QStringLiteral(KESTREL_BINARY), arguments);
    Finished result;
    if (!kestrel.waitForStarted(10000)) return result;
    WaitUntilPlayerUp(LogFile(), earlier_runs, 30000);
    RunEventLoopFor(300);
    const int exit_code = EndAsLogout(kestrel);
    if (exit_code >= 0) result.exit_code = exit_code;
    result.out = kestrel.readAllStandardOutput().toStdString();
    result.err = kestrel.readAllStandardError().toStdString();
    return result;
  }

  std::filesystem::path LogFile() const { return home_.path() / "state" / "Kestrel" / "kestrel.log"; }

  TempFolder home_;
};

// The environment variables the README tells users about (not the build's -D options).
std::set<std::string> VariablesTheReadmeDocuments() {
  const std::string readme = ReadWholeFile(std::filesystem::path(KESTREL_SOURCE_DIR) / "README.md");
  const std::regex variable(R"(\b(?:KESTREL|XDG)_[A-Z_]+[A-Z]\b)");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), variable); it != std::sregex_iterator(); ++it) {
    if (it->position() >= 2 && readme.compare(it->position() - 2, 2, "-D") == 0) continue;
    names.insert(it->str());
  }
  return names;
}

TEST_F(TerminalOutputTest, HelpPrintsTheUsageAndEnds) {
  for (const char* option : {"--help", "-h"}) {
    const Finished help = RunToEnd({QString::fromUtf8(option)});
    EXPECT_EQ(help.exit_code, 0) << option << ": the player started instead";
    EXPECT_NE(help.out.find("Usage: kestrel [FILE|FOLDER|PLAYLIST|URL]..."), std::string::npos) << help.out;
    const std::set<std::string> variables = VariablesTheReadmeDocuments();
    EXPECT_GE(variables.size(), 3u);
    for (const std::string& name : variables) {
      EXPECT_NE(help.out.find(name), std::string::npos) << name << " is in the README but not in the usage";
    }
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "Kestrel.ini")) << "the player started";
  }
}

TEST_F(TerminalOutputTest, VersionPrintsTheVersionAndEnds) {
  const Finished version = RunToEnd({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "Kestrel " KESTREL_VERSION "\n");
}

// FFmpeg warns about a file made of two MP3 files run together; the warning goes to the log.
// The first start says where the settings and the log are; later starts do not.
TEST_F(TerminalOutputTest, TheFirstStartSaysWhereItsFilesAreAndLibrariesWriteToTheLogOnly) {
  const auto half = home_.path() / "half.mp3";
  ASSERT_TRUE(MakeChirpFile(half, {"-c:a", "libmp3lame"}, 1.0));
  const std::string bytes = ReadWholeFile(half);
  const auto joined = home_.path() / "joined.mp3";
  std::ofstream(joined, std::ios::binary) << bytes << bytes;

  const Finished first = RunPlayer({QString::fromStdString(joined.string())});
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_NE(first.out.find((home_.path() / "Kestrel.ini").string()), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(LogFile().string()), std::string::npos) << first.out;
  EXPECT_EQ(first.err.find("invalid concatenated file"), std::string::npos) << first.err;
  EXPECT_NE(ReadWholeFile(LogFile()).find("invalid concatenated file"), std::string::npos);

  const Finished second = RunPlayer({QString::fromStdString(joined.string())});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.out.find("Kestrel.ini"), std::string::npos) << second.out;
}

}  // namespace
}  // namespace kestrel::test
