/*
 * Records what plays on the null audio device and reads each file back with the ffmpeg program to
 * measure its length, pitch and loudness. RecordingTest opens a tone, toggles recording and drives
 * the null device to play it through. Recording-ended messages are caught by the UI message sink
 * into ended_ under a mutex and handed back to OnRecordingEnded as the window would. The crash
 * test spawns the helper program, waits for its ready line, kills it and checks that the cut-short
 * file still decodes.
 */
#include "recording/recording.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/ffmpeg_fixtures.h"
#include "audio/support/null_output_fixture.h"
#include "audio/support/wav_reader.h"
#include "base/app_paths.h"
#include "base/ui_messages.h"
#include "effects/effect_parameters.h"
#include "engine/audio_output.h"
#include "engine/open_media.h"
#include "engine/output_fixture.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "storage/effect_parameter_rows.h"
#include "support/wait_until.h"
#include "tempo/current_tempo_processor.h"

extern char** environ;

// Recording what plays on the null device, each file read back by FFmpeg.
namespace kestrel {
namespace {

namespace fs = std::filesystem;

struct Decoded {
  double seconds = 0, hz = 0, rms = 0;
};

// The file decoded to 44.1 kHz stereo WAV by the `ffmpeg` program and measured over its middle.
Decoded Decode(const fs::path& file, const fs::path& scratch) {
  const fs::path wav = scratch / (file.filename().string() + ".decoded.wav");
  EXPECT_TRUE(test::RunFfmpeg({"-i", file.string(), "-ac", "2", "-ar", "44100", wav.string()})) << file;
  const auto contents = test::ReadWav(wav);
  // If the decoded WAV cannot be read, all three values stay 0, so later comparisons fail instead
  // of crashing.
  if (!contents) return {};
  const std::int64_t frames = contents->frames();
  return {static_cast<double>(frames) / contents->sample_rate,
          test::MeasuredFrequency(*contents, 0, frames / 4, frames / 2),
          test::Rms(*contents, 0, frames / 4, frames / 2)};
}

// Waits until the stream no longer plays.
bool WaitUntilStopped(audio::Handle stream) {
  // Gives up after 30 seconds.
  return test::WaitUntil([stream] { return audio::IsActive(stream) == audio::ActiveState::kStopped; },
                         std::chrono::seconds(30));
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // An error such as a missing folder leaves the list empty instead of throwing; sorting gives a
  // fixed order.
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class RecordingTest : public test::AudioOutputTest {
 protected:
  void SetUp() override {
    AudioOutputTest::SetUp();
    ThePlayerState() = PlayerState{};
    ThePlaylist() = Playlist{};
    InitEffectParameterDefaults();
    // Only kMsgRecordingEnded is kept: wparam is the recording's number and a nonzero lparam means
    // the file is complete.
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message != kMsgRecordingEnded) return;
      std::lock_guard lock(mutex_);
      ended_.push_back({message.wparam, message.lparam != 0});
    });
    TheSettings().recording_path = (media_.path() / "recordings").string();
    // The null device is put in stepped mode before output starts; RecordWhole changes its speed
    // for playback and then restores stepped mode.
    audio::SetNullDeviceStepped();
    ASSERT_TRUE(InitAudioOutput());
  }
  void TearDown() override {
    // Stopping first finishes any recording still open before the media and output go away; the
    // device speed goes back to 1 for the next test.
    StopRecording();
    CloseMedia();
    AudioOutputTest::TearDown();
    audio::SetNullDeviceSpeed(1);
  }

  // A two-second 440 Hz tone, -18 dB, with `channels` channels.
  fs::path Tone(const std::string& name, int channels = 2) {
    const fs::path file = media_.path() / name;
    // lavfi's sine source gives 2 s at 440 Hz; -ac sets the channel count, which the fallback test
    // uses to make a six-channel file.
    EXPECT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2",
                                 "-ac", std::to_string(channels), file.string()}));
    return file;
  }

  // Opens the file paused, starts recording, then plays it from its start to its end.
  void RecordWhole(const fs::path& file) {
    ASSERT_TRUE(OpenMedia(file.string()));
    const audio::Handle stream = ThePlayerState().output_stream;
    // Paused so that no audio passes before recording starts.
    ASSERT_TRUE(audio::Pause(stream));
    ToggleRecording();
    ASSERT_TRUE(IsRecording());
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Recording started"});
    // From the start: what was decoded ahead before the recording began is decoded again.
    GetTempoProcessor().SetPositionSeconds(0);
    ASSERT_TRUE(audio::Play(stream, false));
    // Speed 0 for playback to the end; stepped mode is restored before the recording is stopped.
    audio::SetNullDeviceSpeed(0);
    ASSERT_TRUE(WaitUntilStopped(stream));
    audio::SetNullDeviceStepped();
    ToggleRecording();
    EXPECT_FALSE(IsRecording());
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Recording stopped"});
  }

  fs::path Folder() const { return TheSettings().recording_path; }

  // number and complete come from the message and are passed back to OnRecordingEnded.
  struct Ended {
    std::uint64_t number;
    bool complete;
  };
  // Takes and clears the messages under the same mutex the sink uses.
  std::vector<Ended> TakeEnded() {
    std::lock_guard lock(mutex_);
    return std::exchange(ended_, {});
  }

  test::TempFolder media_;
  std::mutex mutex_;
  std::vector<Ended> ended_;
};

TEST_F(RecordingTest, EachFormatRecordsWhatIsHeardWithTempoAndPitchButNotTheVolume) {
  const fs::path tone = Tone("tone.wav");
  ASSERT_TRUE(OpenMedia(tone.string()));
  CloseMedia();
  const Decoded source = Decode(tone, media_.path());
  struct Case {
    int format;
    const char* extension;
  };
  const Case cases[] = {{0, ".wav"}, {1, ".mp3"}, {2, ".ogg"}, {3, ".flac"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    TheSettings().recording_format = c.format;
    // Each format records into a folder of its own, so FilesIn finds exactly one file.
    TheSettings().recording_path = (media_.path() / c.extension).string();
    // With tempo 100 and pitch 12, the 2 s tone at 440 Hz is expected back as about 1 s at 880 Hz,
    // while its RMS still matches the source despite volume 0.5.
    SetEffectParameter(kParamVolume, 0.5f);
    SetEffectParameter(kParamPitch, 12);
    SetEffectParameter(kParamTempo, 100);
    RecordWhole(tone);
    const auto files = FilesIn(Folder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), c.extension);
    const Decoded heard = Decode(files[0], media_.path());
    EXPECT_NEAR(heard.seconds, 1.0, 0.08);         // twice as fast
    EXPECT_NEAR(heard.hz, 880.0, 880.0 * 0.02);    // an octave up
    EXPECT_NEAR(heard.rms / source.rms, 1.0, 0.1);  // the volume is the listener's, not the file's
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(RecordingTest, AnEncoderThatCannotStartFallsBackToWav) {
  // MP3 holds at most two channels: a 5.1 file cannot be recorded as MP3.
  const fs::path surround = Tone("surround.wav", 6);
  TheSettings().recording_format = 1;
  ASSERT_TRUE(OpenMedia(surround.string()));
  // The warning box is already in boxes when ToggleRecording returns, and recording goes on in
  // WAV.
  ToggleRecording();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "MP3 encoding failed.\nFalling back to WAV format.");
  EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(IsRecording());
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Recording started"});
  StopRecording();
  const auto files = FilesIn(Folder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".wav");
}

TEST_F(RecordingTest, NothingPlayingIsNothingToRecordAndAnUnwritableFolderIsReported) {
  // With nothing opened there is no stream to record: it is spoken, and no box is shown.
  ToggleRecording();
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Nothing to record"});
  EXPECT_FALSE(IsRecording());

  // A file where the folder should be: nothing can be written.
  media_.Write("blocked", "x");
  // The folder path names a regular file, so no folder can be made there.
  TheSettings().recording_path = (media_.path() / "blocked").string();
  ASSERT_TRUE(OpenMedia(Tone("tone.wav").string()));
  ToggleRecording();
  EXPECT_FALSE(IsRecording());
  ASSERT_EQ(boxes.size(), 1u);
  // rfind from position 0 tests for the prefix, whatever error number follows.
  EXPECT_EQ(boxes[0].text.rfind("Failed to start recording (error ", 0), 0u) << boxes[0].text;
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(RecordingTest, ARecordingEndsWithItsStreamAndCanStartAgain) {
  // The two cases free the recorded stream in different ways: by opening another item, or by
  // switching to device 2.
  const fs::path first = Tone("first.wav"), second = Tone("second.wav");
  struct Case {
    const char* name;
    void (*free_stream)(const fs::path& next);
  };
  const Case cases[] = {
      {"a new item", [](const fs::path& next) { ASSERT_TRUE(OpenMedia(next.string())); }},
      {"a device switch", [](const fs::path&) { ASSERT_TRUE(SwitchDevice(2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheSettings().recording_path = (media_.path() / c.name).string();
    ASSERT_TRUE(OpenMedia(first.string()));
    ToggleRecording();
    ASSERT_TRUE(IsRecording());
    // What was decoded ahead before R is not recorded, and the ring is topped up only when it
    // runs low: a second heard records well over 0.4 s.
    ASSERT_TRUE(audio::AdvanceNullDevice(1.0));
    Spoken();
    c.free_stream(second);
    // The main window hears that the file was closed with its stream.
    const auto ended = TakeEnded();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].complete);
    EXPECT_TRUE(IsRecording()) << "until the window hears of it";
    EXPECT_TRUE(OnRecordingEnded(ended[0].number, ended[0].complete));
    EXPECT_FALSE(IsRecording());
    EXPECT_EQ(Spoken().back(), "Recording stopped");
    const auto files = FilesIn(Folder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_GT(Decode(files[0], media_.path()).seconds, 0.4) << fs::file_size(files[0]);  // complete and playable
    // R records again on the stream that plays now.
    ToggleRecording();
    EXPECT_TRUE(IsRecording());
    EXPECT_EQ(Spoken().back(), "Recording started");
    StopRecording();
    // StopRecording also posts an ended message, and passing it on returns false because recording
    // has already stopped.
    EXPECT_FALSE(OnRecordingEnded(TakeEnded().at(0).number, true)) << "already stopped";
    EXPECT_EQ(FilesIn(Folder()).size(), 2u);
  }
}

// Runs the crash helper and kills it once it has recorded three seconds.
void RecordAndKill(int format, const fs::path& file) {
  // The helper is looked for next to this test's own executable.
  const fs::path helper = ExecutablePath().parent_path() / "kestrel_recording_crash_helper";
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout is the pipe's write end. The parent closes its own copy after spawning, so
  // read sees end of file if the child dies before it writes "ready".
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::string program = helper.string(), which = std::to_string(format), path = file.string();
  char* argv[] = {program.data(), which.data(), path.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string said;
  char buffer[64];
  // Reads until "ready" appears or the pipe ends; the helper prints it 1.5 s after its last write.
  for (ssize_t got; said.find("ready") == std::string::npos &&
                    (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  // SIGKILL gives the helper no chance to flush or finish its file, as in a crash; waitpid then
  // reaps the child.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_NE(said.find("ready"), std::string::npos);
}

TEST(RecordingCrash, ARecordingCutShortStillPlaysUpToTheLastSecondWritten) {
  test::TempFolder folder;
  const char* extensions[] = {".wav", ".mp3", ".ogg", ".flac"};
  for (int format = 0; format < 4; ++format) {
    SCOPED_TRACE(extensions[format]);
    const fs::path file = folder.path() / (std::string("cut") + extensions[format]);
    RecordAndKill(format, file);
    const Decoded heard = Decode(file, folder.path());
    // The helper wrote 3 s of tone: more than 2.9 s must decode, still at 440 Hz within 2%.
    EXPECT_GT(heard.seconds, 2.9);
    EXPECT_NEAR(heard.hz, 440.0, 440.0 * 0.02);
  }
}

}  // namespace
}  // namespace kestrel
