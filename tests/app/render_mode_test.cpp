// `kestrel --render OUT.wav ITEM...`, the real program run as a child: the file holds what the
// player plays (all of it at tempo 0, half as long at +100 %), items that cannot be played are
// named and passed over, and the exit status tells a script what happened.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio/ffmpeg_fixtures.h"
#include "audio/support/wav_reader.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

struct Rendered {
  int exit_code = -1;  // -1: did not end by itself in time, or crashed
  std::string err;
};

class RenderModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeChirpFile(Media("chirp.flac"), {"-c:a", "flac", "-sample_fmt", "s16"}));
    // What the file holds, decoded by ffmpeg: the reference the render is held to.
    ASSERT_TRUE(RunFfmpeg({"-i", Media("chirp.flac"), "-c:a", "pcm_s16le", Media("chirp-ref.wav")}));
  }

  std::string Media(const std::string& name) const { return (media_.path() / name).string(); }

  void SetTempo(int percent) {
    home_.Write("Kestrel.ini", "[Playback]\nTempo=" + std::to_string(percent) + "\n");
  }

  Rendered Render(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KESTREL_HOME", QString::fromStdString(home_.path().string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((home_.path() / "state").string()));
    environment.remove("KESTREL_AUDIO");  // the renderer takes the device's place whatever is set
    QProcess kestrel;
    kestrel.setProcessEnvironment(environment);
    kestrel.start(QStringLiteral(KESTREL_BINARY), arguments);
    Rendered result;
    if (kestrel.waitForStarted(10000) && kestrel.waitForFinished(120000) &&
        kestrel.exitStatus() == QProcess::NormalExit) {
      result.exit_code = kestrel.exitCode();
    }
    if (kestrel.state() != QProcess::NotRunning) {
      kestrel.kill();
      kestrel.waitForFinished(5000);
    }
    result.err = kestrel.readAllStandardError().toStdString();
    return result;
  }

  QString Out() const { return QString::fromStdString((out_.path() / "out.wav").string()); }

  // Nothing but the file asked for is left beside it (no half-written temporary file).
  std::vector<std::string> FilesBesideOutput() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempFolder media_;
  TempFolder home_;
  TempFolder out_;
};

TEST_F(RenderModeTest, AtTempoZeroTheFileHoldsTheSourceSampleForSample) {
  const Rendered run = Render({"--render", Out(), QString::fromStdString(Media("chirp.flac"))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::optional<WavContents> out = ReadWav(Out().toStdString());
  const std::optional<WavContents> reference = ReadWav(Media("chirp-ref.wav"));
  ASSERT_TRUE(out && reference);
  EXPECT_EQ(out->sample_rate, 44100);
  ASSERT_EQ(out->channels, 2);
  ASSERT_EQ(out->frames(), reference->frames());
  float worst = 0;
  for (std::size_t i = 0; i < out->samples.size(); ++i) {
    worst = std::max(worst, std::abs(out->samples[i] - reference->samples[i]));
  }
  // 16 bits through float and back: a step of rounding, never a shifted or missing block.
  EXPECT_LE(worst, 2.0f / 32768.0f);
  EXPECT_EQ(FilesBesideOutput(), std::vector<std::string>{"out.wav"});
}

TEST_F(RenderModeTest, AtTempoPlusHundredTheFileIsHalfAsLong) {
  SetTempo(100);
  const Rendered run = Render({"--render", Out(), QString::fromStdString(Media("chirp.flac"))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::optional<WavContents> out = ReadWav(Out().toStdString());
  ASSERT_TRUE(out);
  const double half = 3.0 * 44100 / 2;
  EXPECT_NEAR(static_cast<double>(out->frames()), half, 0.01 * half);
  // Sound, not silence: the stretcher's output, at the chirps' level.
  const float peak = *std::max_element(out->samples.begin(), out->samples.end());
  EXPECT_GT(peak, 0.3f);
}

TEST_F(RenderModeTest, ItemsPlayOneAfterAnotherAndThoseThatCannotPlayAreNamed) {
  ASSERT_TRUE(MakeChirpFile(Media("short.mp3"), {"-c:a", "libmp3lame"}, 1.0));
  const std::string broken = media_.Write("broken.flac", "not audio at all").string();
  const Rendered run =
      Render({"--render", Out(), QString::fromStdString(Media("chirp.flac")),
              QString::fromStdString(broken), QString::fromStdString(Media("short.mp3")),
              QString::fromStdString(Media("missing.flac"))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("cannot play: " + broken), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("missing.flac"), std::string::npos) << run.err;
  const std::optional<WavContents> out = ReadWav(Out().toStdString());
  ASSERT_TRUE(out);
  // Three seconds, then one: no gap between them (an MP3 brings its encoder's padding).
  EXPECT_NEAR(static_cast<double>(out->frames()), 4.0 * 44100, 0.02 * 44100);
}

TEST_F(RenderModeTest, ExitStatusSaysWhatWentWrongAndNoFileIsLeft) {
  const std::string broken = media_.Write("broken.flac", "not audio at all").string();
  struct Case {
    const char* what;
    QStringList arguments;
    int exit_code;
  };
  const QString nowhere = QString::fromStdString((out_.path() / "no-folder" / "x.wav").string());
  const Case cases[] = {
      {"nothing given", {"--render", Out()}, 1},
      {"nothing playable", {"--render", Out(), QString::fromStdString(broken)}, 1},
      {"no output named", {"--render"}, 2},
      {"output cannot be written", {"--render", nowhere, QString::fromStdString(Media("chirp.flac"))}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rendered run = Render(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_FALSE(run.err.empty());
    EXPECT_TRUE(FilesBesideOutput().empty());
  }
}

}  // namespace
}  // namespace kestrel::test
