// Libraries only some features need are loaded when the feature is first used, not at every
// start: the real program run as a child with the dynamic linker's list of what it loads.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

#include "audio/ffmpeg_fixtures.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

// One piano note for half a second (a format-0 Standard MIDI File, 480 ticks a beat).
std::string OneNoteMidi() {
  const std::string track("\x00\xC0\x00\x00\x90\x3C\x64\x83\x60\x80\x3C\x40\x00\xFF\x2F\x00", 16);
  return std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" +
         std::string("\0\0\0", 3) + static_cast<char>(track.size()) + track;
}

struct ChildRun {
  int exit_code = -1;
  std::string loaded;  // the dynamic linker's report: one line per library it loads
};

class LibraryLoadingTest : public ::testing::Test {
 protected:
  // `kestrel --render /dev/null ITEM`, reporting every library loaded.
  ChildRun RenderToNothing(const std::string& item) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KESTREL_HOME", QString::fromStdString(home_.path().string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((home_.path() / "state").string()));
    environment.insert("LD_DEBUG", "files");
    QProcess kestrel;
    kestrel.setProcessEnvironment(environment);
    kestrel.start(QStringLiteral(KESTREL_BINARY), {"--render", "/dev/null", QString::fromStdString(item)});
    ChildRun run;
    if (kestrel.waitForStarted(10000) && kestrel.waitForFinished(120000) &&
        kestrel.exitStatus() == QProcess::NormalExit) {
      run.exit_code = kestrel.exitCode();
    }
    if (kestrel.state() != QProcess::NotRunning) {
      kestrel.kill();
      kestrel.waitForFinished(5000);
    }
    run.loaded = kestrel.readAllStandardError().toStdString();
    return run;
  }

  TempFolder home_;
  TempFolder media_;
};

TEST_F(LibraryLoadingTest, FluidSynthIsLoadedAtTheFirstMidiFileOnly) {
  const std::string flac = (media_.path() / "chirp.flac").string();
  ASSERT_TRUE(MakeChirpFile(flac, {"-c:a", "flac"}));
  const ChildRun plain = RenderToNothing(flac);
  ASSERT_EQ(plain.exit_code, 0) << plain.loaded;
  ASSERT_NE(plain.loaded.find("libavcodec"), std::string::npos) << "no report of loaded libraries";
  EXPECT_EQ(plain.loaded.find("libfluidsynth"), std::string::npos);

  home_.Write("Kestrel.ini", "[MIDI]\nSoundFont=/usr/share/sounds/sf2/TimGM6mb.sf2\n");
  const ChildRun midi = RenderToNothing(media_.Write("note.mid", OneNoteMidi()).string());
  EXPECT_EQ(midi.exit_code, 0) << midi.loaded;
  EXPECT_NE(midi.loaded.find("libfluidsynth"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::test
