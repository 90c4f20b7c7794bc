// A second start of the real program against this test process acting as the running player.
#include <gtest/gtest.h>

#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "app/instance_channel.h"
#include "app/main_window_fixture.h"
#include "app/player_process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

class SingleInstanceTest : public MainWindowTest {
 protected:
  SingleInstanceTest() { stepped_timers = true; }

  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(server.Listen());
    server.SetFrameHandler([this](const HandOverFrame& frame) {
      frames.push_back(frame);
      window->OnHandOver(frame);
    });
  }

  // Starts the program with these arguments and its own settings folder; the event loop keeps
  // running meanwhile, so this process answers the hand-over as a running player would.
  QProcess* Start(const QStringList& arguments, const std::filesystem::path& home,
                  const std::filesystem::path& working_folder = {}) {
    auto* process = new QProcess(window.get());
    if (!working_folder.empty()) process->setWorkingDirectory(QString::fromStdString(working_folder.string()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KESTREL_HOME", QString::fromStdString(home.string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString(StateFolder(home).string()));  // its own log
    environment.insert("KESTREL_SPEECH", QString::fromStdString("file:" + (home / "speech.txt").string()));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(KESTREL_BINARY), arguments);
    EXPECT_TRUE(process->waitForStarted(10000));
    return process;
  }

  static std::filesystem::path StateFolder(const std::filesystem::path& home) { return home / "state"; }
  static std::filesystem::path LogOf(const std::filesystem::path& home) {
    return StateFolder(home) / "Kestrel" / "kestrel.log";
  }

  // Waits (running the event loop) until the process ends; returns its exit code or -1.
  int WaitForExit(QProcess* process, int timeout_ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (process->state() != QProcess::NotRunning && clock.elapsed() < timeout_ms) RunEventLoopFor(20);
    if (process->state() != QProcess::NotRunning) return -1;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
  }

  InstanceServer server;
  std::vector<HandOverFrame> frames;
  TempFolder folder;
};

TEST_F(SingleInstanceTest, SecondStartHandsItsExistingPathsOverAndEnds) {
  const auto a = folder.Write("a.mp3", "x"), b = folder.Write("b.flac", "x"), c = folder.Write("c d.ogg", "x");
  QProcess* second = Start({QString::fromStdString(a.string()), QString::fromStdString((folder.path() / "missing.mp3").string()),
                            QString::fromStdString(b.string()), QString::fromStdString(c.string())},
                           folder.path() / "second");
  EXPECT_EQ(WaitForExit(second), 0);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].code, kHandOverFirstPath);
  EXPECT_EQ(frames[1].code, kHandOverFurtherPath);
  EXPECT_EQ(frames[2].code, kHandOverFurtherPath);
  EXPECT_EQ(frames[2].path, c.string());
  LetTimePass(300);  // the batch ends 300 ms after its last path
  EXPECT_EQ(ThePlaylist().items, (std::vector<std::string>{a.string(), b.string(), c.string()}));
}

TEST_F(SingleInstanceTest, RelativePathsAreHandedOverAsAbsolutePathsOfTheStartingFolder) {
  // `cd ~/Music && kestrel a1.mp3 sub/b1.mp3` while the player runs elsewhere: the player must
  // get the files of ~/Music, not names to look up in its own folder.
  const auto music = folder.path() / "Music";
  for (const char* name : {"Music/a1.mp3", "Music/sub/b1.mp3", "Music/sub/c1.mp3"}) folder.Write(name, "x");
  ASSERT_NE(std::filesystem::current_path(), music);
  QProcess* second = Start({"a1.mp3", "./sub/b1.mp3", "sub/../sub/c1.mp3"}, folder.path() / "second", music);
  EXPECT_EQ(WaitForExit(second), 0);
  // The folder as the system names it (the temporary folder may lie behind a link).
  const std::string real = std::filesystem::canonical(music).string();
  const std::vector<std::string> expected = {real + "/a1.mp3", real + "/sub/b1.mp3", real + "/sub/../sub/c1.mp3"};
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].path, expected[0]);
  EXPECT_EQ(frames[1].path, expected[1]) << "the current folder's dot is dropped";
  EXPECT_EQ(frames[2].path, expected[2]) << "\"..\" is kept: a link may stand before it";
  LetTimePass(300);
  EXPECT_EQ(ThePlaylist().items, expected);
}

TEST_F(SingleInstanceTest, AHandedOverPathThatIsNotAbsoluteIsIgnored) {
  // Only an older or foreign sender sends one; the player cannot know which folder it meant.
  folder.Write("Music/a1.mp3", "x");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder.path() / "Music");
  window->OnHandOver({kHandOverFirstPath, "a1.mp3"});
  std::filesystem::current_path(here);
  LetTimePass(300);
  EXPECT_TRUE(ThePlaylist().items.empty());
}

TEST_F(SingleInstanceTest, StartWithoutArgumentsRaisesTheHiddenPlayer) {
  window->hide();
  QProcess* second = Start({}, folder.path() / "second");
  EXPECT_EQ(WaitForExit(second), 0);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].code, kHandOverToFront);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(SingleInstanceTest, MultipleInstancesOpenAFurtherPlayerButStillHandFilesOver) {
  const auto home = folder.path() / "multi";
  std::filesystem::create_directories(home);
  std::ofstream(home / "Kestrel.ini") << "[Playback]\nAllowMultipleInstances=1\n";

  QProcess* further = Start({}, home);
  EXPECT_TRUE(WaitUntilPlayerUp(LogOf(home), 0, 30000)) << "a start without files opens a second player";
  EXPECT_EQ(further->state(), QProcess::Running) << "a start without files opens a second player";
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(EndAsLogout(*further), 0) << "SIGTERM ends it through the normal shutdown";
  const std::string settings = ReadWholeFile(home / "Kestrel.ini");
  EXPECT_NE(settings.find("AllowMultipleInstances=1"), std::string::npos);
  EXPECT_NE(settings.find("Shuffle=0"), std::string::npos) << "the shutdown saved the settings";

  const auto file = folder.Write("e.wav", "x");
  QProcess* with_file = Start({QString::fromStdString(file.string())}, home);
  EXPECT_EQ(WaitForExit(with_file), 0);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].path, file.string());
}

TEST(InstanceServer, TakesOverASocketLeftByAPlayerThatEnded) {
  TempFolder runtime;
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
  // A socket file nobody listens on, as a player that crashed leaves it.
  const std::string path = InstanceServerName().toStdString();
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(stale);
  ASSERT_TRUE(std::filesystem::exists(path));

  EXPECT_EQ(HandOverToRunningPlayer({}, 500), HandOverResult::kNoPlayer);
  InstanceServer server;
  EXPECT_TRUE(server.Listen());
  InstanceServer second;
  EXPECT_FALSE(second.Listen()) << "a live player keeps its name";
  qputenv("XDG_RUNTIME_DIR", saved);
}

// Without XDG_RUNTIME_DIR the socket lives in <temporary folder>/kestrel-<uid>, a name any local
// user can take first.
class FallbackRuntimeFolder : public ::testing::Test {
 protected:
  void SetUp() override { StartLogger(); }

  TempFolder tmp;
  ScopedEnv tmpdir{"TMPDIR", tmp.path().c_str()};
  ScopedEnv no_session_folder{"XDG_RUNTIME_DIR", nullptr};
  std::filesystem::path folder = tmp.path() / ("kestrel-" + std::to_string(::getuid()));
};

TEST_F(FallbackRuntimeFolder, OneOpenToOthersNeitherReceivesPathsNorServes) {
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);  // made first by another user, open to all
  {
    // That user listens where the player would: the paths handed over would reach them.
    QLocalServer taker;
    ASSERT_TRUE(taker.listen(QString::fromStdString((folder / "KestrelSingleInstance").string())));
    HandOverToRunningPlayer({"/home/someone/private.mp3"}, 300);
    EXPECT_FALSE(taker.waitForNewConnection(0)) << "a path went to a socket another user made";
  }
  // Nor does the player listen there, where anyone could hand it files.
  InstanceServer server;
  EXPECT_FALSE(server.Listen());
  EXPECT_FALSE(std::filesystem::exists(folder / "KestrelSingleInstance"));
  EXPECT_NE(ReadWholeFile(LogPath()).find("[INSTANCE] not using " + folder.string()), std::string::npos);
}

TEST_F(FallbackRuntimeFolder, OneOfOurOwnIsMadePrivateAndServes) {
  InstanceServer server;
  ASSERT_TRUE(server.Listen());
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(folder / "KestrelSingleInstance"));
}

TEST_F(FallbackRuntimeFolder, IsNotMadeWhenTheSessionHasARuntimeFolder) {
  TempFolder session;
  ScopedEnv runtime("XDG_RUNTIME_DIR", session.path().c_str());
  EXPECT_EQ(HandOverToRunningPlayer({}, 300), HandOverResult::kNoPlayer);
  InstanceServer server;
  ASSERT_TRUE(server.Listen());
  EXPECT_TRUE(std::filesystem::exists(session.path() / "KestrelSingleInstance"));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace kestrel::test
