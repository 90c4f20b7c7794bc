/*
 * Exercises OpenMedia and CloseMedia with real files made by ffmpeg, a hand-built MIDI file and a
 * null output device that can record its mix. The fixture replaces the window, message boxes,
 * display refresh and speech with hooks that note what reaches them. Each test opens an item and
 * usually waits for the command posted when playback ends, then checks the player state, the
 * recorded WAV and what was shown or spoken. Handles are copied before a later open or close, and
 * IsStale tells a freed handle from a live one.
 */
#include "engine/open_media.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/ffmpeg_fixtures.h"
#include "audio/support/null_output_fixture.h"
#include "base/message_box.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "engine/display_refresh.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "speech/screen_reader_bridge.h"
#include "speech/screen_reader_driver.h"
#include "speech/speech.h"
#include "storage/settings.h"
#include "support/noting_reader.h"
#include "tempo/current_tempo_processor.h"
#include "video/mpv_library.h"

namespace kestrel {
namespace {

using namespace std::chrono_literals;

// Path of a General MIDI sound font expected on the test machine; the MIDI test asserts that it
// loads before opening anything.
constexpr char kSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Writes the low `bytes` bytes of `value`, most significant first, and drops any higher bytes. For
// example BigEndian(480, 2) gives 0x01 0xE0, and BigEndian(6, 4) gives 0x00 0x00 0x00 0x06.
std::string BigEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// A format-0 MIDI file at 120 beats a minute: a piano plays C, E and G, half a second each.
std::string ThreeNoteMidi() {
  std::string track;
  // Each piece is built with an explicit length because the literals contain zero bytes, which
  // would otherwise end them early.
  track += std::string("\x00\xFF\x51\x03", 4) + BigEndian(500000, 3);
  track += std::string("\x00\xC0\x00", 3);
  // Each note becomes a pair of events, and the second reuses the note byte so it ends the note
  // the first one began.
  for (const char note : {'\x3C', '\x40', '\x43'}) {
    track += std::string("\x00\x90", 2) + note + '\x64';
    track += std::string("\x83\x60\x80", 3) + note + '\x40';
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  // The header chunk gives a six-byte header body, format 0, one track and 480 ticks per quarter
  // note. The track chunk's length is computed from the built events, so it always matches them.
  return std::string("MThd") + BigEndian(6, 4) + BigEndian(0, 2) + BigEndian(1, 2) +
         BigEndian(480, 2) + "MTrk" + BigEndian(static_cast<std::uint32_t>(track.size()), 4) +
         track;
}

// One command noted by the UI sink: the command id taken from wparam, and its lparam argument.
struct PostedCommand {
  std::uint64_t command;
  std::int64_t lparam;
};

// Output on the null device, a main window that notes the commands posted to it, message boxes
// answered and noted, speech noted, and fresh player, playlist and settings records.
class OpenMediaTest : public test::NullOutputTest {
 protected:
  // Resets the global player, playlist and settings records, so no case sees state left behind by
  // an earlier one.
  void SetUp() override {
    NullOutputTest::SetUp();
    ThePlayerState() = PlayerState{};
    ThePlaylist() = Playlist{};
    TheSettings() = Settings{};
    // These cases are about a machine without libmpv; the video engine's own suite plays video.
    video::SetLibraryPlacesForTesting({});
    video::ForgetVideoLibraryForTesting();
    // Keeps only kMsgCommand posts. The vector is guarded by mutex_, and posted_ is signalled
    // because WaitForCommand sleeps on it until a command arrives.
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message != kMsgCommand) return;
      std::lock_guard lock(mutex_);
      commands_.push_back({message.wparam, message.lparam});
      posted_.notify_all();
    });
    // Every box is answered Ok at once and kept, so a test can check its text, caption and icon
    // without a dialog blocking.
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return MessageResult::Ok;
    });
    // Counts display refreshes; the first test expects exactly one for each successful open.
    SetPlaybackDisplayRefresh([this] { ++refreshes_; });
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
  }

  // CloseMedia runs first, while the hooks from SetUp are still installed. The hooks are then
  // removed in the reverse order of their setup.
  void TearDown() override {
    CloseMedia();
    speech_.reset();
    SetPlaybackDisplayRefresh(nullptr);
    SetMessageBoxHandlerForTesting(nullptr);
    ClearUiMessageSink();
    audio::SetMidiSoundFont("");
    NullOutputTest::TearDown();
  }

  // Makes a chirp file of the given length in the temp folder, passing the extra arguments to
  // ffmpeg. A failure is recorded but the path is still returned, so the open that follows fails
  // visibly.
  std::string Fixture(const std::string& name, const std::vector<std::string>& output_args,
                      double seconds = 3.0) {
    const auto file = temp_.path() / name;
    EXPECT_TRUE(test::MakeChirpFile(file, output_args, seconds)) << name;
    return file.string();
  }

  // A 44.1 kHz stereo sine of `hz`, for measuring pitch in the recording.
  std::string SineFixture(const std::string& name, int hz, double seconds) {
    const auto file = temp_.path() / name;
    // The lavfi sine source gives a pure tone, and -ac 2 makes it two channels.
    EXPECT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(hz) +
                                     ":sample_rate=44100:duration=" + std::to_string(seconds),
                                 "-ac", "2", file.string()}));
    return file.string();
  }

  // Waits for the next Next command the end sync posts.
  std::optional<PostedCommand> WaitForCommand(std::chrono::milliseconds timeout = 20s) {
    // Returns commands in the order they were posted and removes the one returned. std::nullopt
    // means none arrived within the timeout, which is 20 seconds by default.
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, timeout, [this] { return !commands_.empty(); }))
      return std::nullopt;
    PostedCommand first = commands_.front();
    commands_.erase(commands_.begin());
    return first;
  }

  // Starts a fresh recording of the mix.
  void RecordAgain(const std::string& name) {
    // Each case records to its own file. An ASSERT inside this void helper only returns from the
    // helper, so a failed recording setup lets the calling test go on.
    recording_ = temp_.path() / name;
    ASSERT_TRUE(audio::SetNullDeviceRecording(recording_.string()));
  }

  std::vector<std::string> TakeSpoken() {
    // Draining first counts speech that is still queued. std::exchange then hands back everything
    // said and leaves said_ empty for the next call.
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }

  // Guards commands_, which the UI sink fills and WaitForCommand empties.
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<PostedCommand> commands_;
  std::vector<MessageBoxRequest> boxes_;
  std::vector<std::string> said_;
  std::optional<test::NotedSpeech> speech_;
  int refreshes_ = 0;
};

// GetLength is called only for the error it leaves behind. kErrorHandle means the handle no longer
// names anything, which is how the tests tell that a stream or channel was freed.
bool IsStale(audio::Handle handle) {
  audio::GetLength(handle);
  return audio::LastError() == audio::kErrorHandle;
}

// Each format opens through the default SoundTouch tempo stream and must play to its end: the end
// command arrives and the recording holds about three seconds of sound.
TEST_F(OpenMediaTest, WavFlacAndMp3PlayWholeThroughTheTempoStream) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // The lowest bitrate in kbps the opener may report; for FLAC only a nonzero value is required,
    // and for a 128k MP3 at least 120.
    int min_bitrate;
  };
  const Case cases[] = {
      {"chirp.wav", {}, 1400},
      {"chirp.flac", {"-c:a", "flac"}, 1},
      {"chirp.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Fixture(c.name, c.args);
    RecordAgain(std::string(c.name) + ".mix.wav");
    const int refreshes_before = refreshes_;

    ASSERT_TRUE(OpenMedia(file));
    const PlayerState& state = ThePlayerState();
    EXPECT_EQ(state.source_kind, SourceKind::kAudio);
    EXPECT_NE(state.output_stream, 0u);
    // SoundTouch's stream owns the source: the opener keeps only the metadata channel.
    EXPECT_EQ(state.source_channel, 0u);
    EXPECT_NE(state.meta_channel, 0u);
    EXPECT_NE(state.end_sync, 0u);
    EXPECT_FLOAT_EQ(state.sample_rate, 44100.0f);
    EXPECT_GE(state.bitrate_kbps, c.min_bitrate);
    EXPECT_FALSE(state.loading);
    EXPECT_FALSE(state.is_live);
    EXPECT_EQ(OpenedPath(), file);
    EXPECT_EQ(refreshes_, refreshes_before + 1);
    EXPECT_EQ(GetTempoProcessor().GetAlgorithm(), kTempoAlgorithmSoundTouch);

    const auto next = WaitForCommand();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->command, 204u);
    const test::WavContents wav = TakeRecording();
    // Frames of sound divided by kMixRate gives seconds. A three-second chirp must come to 3.0
    // within 0.1 seconds, so a cut-short or doubled play fails.
    const double heard = static_cast<double>(test::SoundFrames(wav)) / kMixRate;
    EXPECT_NEAR(heard, 3.0, 0.1);
    // An RMS above 0.2 in that stretch shows real signal was mixed, not silence of the right
    // length.
    EXPECT_GT(test::Rms(wav, 0, kMixRate / 2, kMixRate), 0.2);
  }
  // None of the three formats may have shown a message box.
  EXPECT_TRUE(boxes_.empty());
}

// Each case sets tempo, pitch and rate before the open, then measures the recorded length and
// pitch of a three-second 440 Hz sine.
TEST_F(OpenMediaTest, TempoPitchAndRateSettingsApplyAtOpen) {
  const std::string file = SineFixture("sine.wav", 440, 3.0);
  struct Case {
    float tempo, pitch, rate;
    double seconds, hz;
  };
  // Tempo acts as a percentage change of speed: +50 gives 3 / 1.5 = 2 seconds and -50 gives 3 /
  // 0.5 = 6. Pitch 12 is an octave, which doubles 440 to 880. Rate scales both: 2 gives 1.5
  // seconds at 880 Hz, and 0.5 gives 6 seconds at 220 Hz.
  const Case cases[] = {
      {0, 0, 1, 3.0, 440},     // untouched
      {50, 0, 1, 2.0, 440},    // faster, same pitch
      {-50, 0, 1, 6.0, 440},   // slower, same pitch
      {0, 12, 1, 3.0, 880},    // an octave up, same length
      {0, 0, 2, 1.5, 880},     // rate: faster and higher
      {0, 0, 0.5f, 6.0, 220},  // rate: slower and lower
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "tempo " << c.tempo << " pitch " << c.pitch << " rate " << c.rate);
    TheSettings().playback_tempo = c.tempo;
    TheSettings().playback_pitch = c.pitch;
    TheSettings().playback_rate = c.rate;
    RecordAgain("mix" + std::to_string(index++) + ".wav");

    ASSERT_TRUE(OpenMedia(file));
    // Only tempo and pitch are read back from the processor; the rate is checked through the
    // recording alone.
    EXPECT_FLOAT_EQ(GetTempoProcessor().GetTempo(), c.tempo);
    EXPECT_FLOAT_EQ(GetTempoProcessor().GetPitch(), c.pitch);
    ASSERT_TRUE(WaitForCommand().has_value());

    const test::WavContents wav = TakeRecording();
    const std::int64_t frames = test::SoundFrames(wav);
    EXPECT_NEAR(static_cast<double>(frames) / kMixRate, c.seconds, 0.15);
    // Pitch is measured over a stretch that starts a quarter of the way into the sound, and must
    // be within 2 percent.
    EXPECT_NEAR(test::MeasuredFrequency(wav, 0, frames / 4, frames / 2), c.hz, c.hz * 0.02);
  }
}

// With Speedy and Signalsmith the opener keeps the source channel itself, unlike SoundTouch. Tempo
// 50 turns 1.5 s of sine into 1.0 s at the same 440 Hz.
TEST_F(OpenMediaTest, SpeedyAndSpectralPlayAFileAndLeaveItsSourceToTheOpener) {
  const std::string file = SineFixture("sine.wav", 440, 1.5);
  int index = 0;
  for (int algorithm : {kTempoAlgorithmSpeedy, kTempoAlgorithmSignalsmith}) {
    SCOPED_TRACE(algorithm);
    TheSettings().tempo_algorithm = algorithm;
    TheSettings().playback_tempo = 50;
    RecordAgain("algorithm" + std::to_string(index++) + ".wav");
    ASSERT_TRUE(OpenMedia(file));
    EXPECT_EQ(GetTempoProcessor().GetAlgorithm(), algorithm);
    EXPECT_FLOAT_EQ(GetTempoProcessor().GetTempo(), 50);
    EXPECT_TRUE(GetTempoProcessor().IsActive());
    // GetLengthSeconds reports the source's 1.5 s, not the 1.0 s that is played.
    EXPECT_NEAR(GetTempoProcessor().GetLengthSeconds(), 1.5, 0.01);
    // The opener keeps the source and frees it after the stream.
    EXPECT_NE(ThePlayerState().source_channel, 0u);
    EXPECT_EQ(ThePlayerState().source_channel, GetTempoProcessor().GetSourceChannel());
    ASSERT_TRUE(WaitForCommand().has_value());
    const test::WavContents wav = TakeRecording();
    const std::int64_t frames = test::SoundFrames(wav);
    EXPECT_NEAR(static_cast<double>(frames) / kMixRate, 1.0, 0.08);
    EXPECT_NEAR(test::MeasuredFrequency(wav, 0, frames / 4, frames / 2), 440, 440 * 0.02);
  }
  EXPECT_TRUE(boxes_.empty());
}

// For each pairing of auto_advance and repeat_mode, the end command carries lparam 1 only when
// auto_advance is off and repeat_mode is 0. Every other row expects 0.
TEST_F(OpenMediaTest, EndOfTrackPostsNextWithStopOnlyWhenNothingContinues) {
  const std::string file = Fixture("short.wav", {}, 0.3);
  struct Case {
    bool auto_advance;
    int repeat_mode;
    std::int64_t lparam;
  };
  const Case cases[] = {
      {true, 0, 0}, {false, 0, 1}, {false, 1, 0}, {false, 2, 0}, {true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "auto " << c.auto_advance << " repeat " << c.repeat_mode);
    TheSettings().auto_advance = c.auto_advance;
    TheSettings().repeat_mode = c.repeat_mode;
    ASSERT_TRUE(OpenMedia(file));
    const auto next = WaitForCommand();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->command, 204u);
    EXPECT_EQ(next->lparam, c.lparam);
  }
  // Exactly one post per track.
  std::this_thread::sleep_for(100ms);
  // After the last case, an extra 100 ms lets any second post for the same track arrive before the
  // queue is checked for being empty.
  std::lock_guard lock(mutex_);
  EXPECT_TRUE(commands_.empty());
}

// A five-second first file is still playing when a half-second second file opens. The first file's
// stream and metadata channel must be freed, and the new handles must differ from them.
TEST_F(OpenMediaTest, OpeningAnotherFileFreesEverythingOfTheFirst) {
  const std::string first = Fixture("first.wav", {}, 5.0);
  const std::string second = Fixture("second.flac", {"-c:a", "flac"}, 0.5);
  audio::SetNullDeviceSpeed(1);  // keep the first one playing while the second opens
  ASSERT_TRUE(OpenMedia(first));
  // A copy, so the first file's handles survive the second open and can be compared.
  const PlayerState before = ThePlayerState();

  ASSERT_TRUE(OpenMedia(second));
  const PlayerState& after = ThePlayerState();
  EXPECT_TRUE(IsStale(before.output_stream));
  EXPECT_TRUE(IsStale(before.meta_channel));
  EXPECT_EQ(audio::IsActive(before.output_stream), audio::ActiveState::kStopped);
  EXPECT_NE(after.output_stream, before.output_stream);
  EXPECT_NE(after.meta_channel, before.meta_channel);
  EXPECT_FALSE(IsStale(after.output_stream));
  EXPECT_EQ(OpenedPath(), second);
  // No end of track was reported for the first.
  const auto next = WaitForCommand(5s);
  ASSERT_TRUE(next.has_value());
  // The one command taken came from the short second file, so anything still queued would be a
  // post from the freed first one.
  std::lock_guard lock(mutex_);
  EXPECT_TRUE(commands_.empty());
}

// Closing must free the handles and reset every field the open set, including the opened path and
// the tempo processor.
TEST_F(OpenMediaTest, CloseMediaFreesAndForgetsEverything) {
  const std::string file = Fixture("chirp.wav", {}, 1.0);
  ASSERT_TRUE(OpenMedia(file));
  const PlayerState open = ThePlayerState();
  CloseMedia();
  const PlayerState& state = ThePlayerState();
  EXPECT_TRUE(IsStale(open.output_stream));
  EXPECT_TRUE(IsStale(open.meta_channel));
  EXPECT_EQ(state.output_stream, 0u);
  EXPECT_EQ(state.source_channel, 0u);
  EXPECT_EQ(state.meta_channel, 0u);
  EXPECT_EQ(state.end_sync, 0u);
  EXPECT_EQ(state.source_kind, SourceKind::kNothing);
  EXPECT_EQ(state.bitrate_kbps, 0);
  EXPECT_TRUE(OpenedPath().empty());
  // A new processor, not one still holding the freed stream.
  EXPECT_FALSE(GetTempoProcessor().IsActive());
}

// A missing file and a text file named .wav fail for different reasons. For each, playlists of 0
// to 3 copies of the bad item show that a box appears only with fewer than two items. They also
// show that the failure still closes what was playing.
TEST_F(OpenMediaTest, FilesThatCannotBeOpenedAreExplainedOnlyWhenThePlaylistCannotMoveOn) {
  const std::string text_file = temp_.Write("notes.wav", "This is not a sound file.\n").string();
  const std::string missing = (temp_.path() / "gone" / "missing.mp3").string();
  const std::string playing = Fixture("chirp.wav", {}, 1.0);
  struct Case {
    std::string item;
    const char* message;
  };
  const Case cases[] = {
      {missing, "Cannot play file:\nmissing.mp3\n\nCould not open the file."},  // code 2
      {text_file, "Cannot play file:\nnotes.wav\n\nUnsupported file format."},  // code 41
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    for (std::size_t items : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(items);
      // The playlist holds only copies of the failing item, so its length alone decides whether
      // the box is shown.
      ThePlaylist().items.assign(items, c.item);
      ASSERT_TRUE(OpenMedia(playing));
      const PlayerState before = ThePlayerState();
      // Set by hand so the test can see the failed open clear it.
      ThePlayerState().is_live = true;
      boxes_.clear();

      EXPECT_FALSE(OpenMedia(c.item));
      if (items < 2) {
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.message);
        EXPECT_EQ(boxes_[0].caption, "Kestrel");
        EXPECT_EQ(boxes_[0].icon, MessageIcon::Error);
      } else {
        EXPECT_TRUE(boxes_.empty());
      }
      // What played was closed before the new item was tried; nothing is left behind.
      const PlayerState& after = ThePlayerState();
      EXPECT_TRUE(IsStale(before.output_stream));
      EXPECT_EQ(after.output_stream, 0u);
      EXPECT_EQ(after.meta_channel, 0u);
      EXPECT_EQ(after.source_kind, SourceKind::kNothing);
      EXPECT_FALSE(after.loading);
      EXPECT_FALSE(after.is_live);
      EXPECT_TRUE(OpenedPath().empty());
    }
  }
}

TEST_F(OpenMediaTest, AFileAfterALiveStreamIsNoLongerLive) {
  const std::string file = Fixture("chirp.wav", {}, 0.5);
  ThePlayerState().is_live = true;
  ASSERT_TRUE(OpenMedia(file));
  EXPECT_FALSE(ThePlayerState().is_live);
}

// An unsupported scheme and video files, with libmpv absent, are refused without closing what
// plays, so the playing stream keeps its handle and path. The scheme and extension match
// regardless of case, and a Windows-style path is recognised by its extension too.
TEST_F(OpenMediaTest, RefusedAddressesAndVideosLeaveWhatPlaysPlaying) {
  const std::string file = Fixture("chirp.wav", {}, 1.0);
  ASSERT_TRUE(OpenMedia(file));
  const audio::Handle playing = ThePlayerState().output_stream;
  ASSERT_TRUE(TakeSpoken().empty());

  struct Case {
    std::string item;
    const char* spoken;
    const char* box;
    MessageIcon icon;
  };
  const Case cases[] = {
      {"FTP://example.com/song.mp3", nullptr, "Only http:// and https:// URLs are supported.",
       MessageIcon::Warning},
      {(temp_.path() / "film.MKV").string(), nullptr,
       "Cannot play video file:\nfilm.MKV\n\nThe video playback engine could not be loaded. Please "
       "reinstall Kestrel.",
       MessageIcon::Warning},
      {"C:\\Videos\\clip.webm", nullptr,
       "Cannot play video file:\nclip.webm\n\nThe video playback engine could not be loaded. "
       "Please "
       "reinstall Kestrel.",
       MessageIcon::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    boxes_.clear();
    EXPECT_FALSE(OpenMedia(c.item));
    const std::vector<std::string> spoken = TakeSpoken();
    if (c.spoken) {
      EXPECT_EQ(spoken, std::vector<std::string>{c.spoken});
    } else {
      EXPECT_TRUE(spoken.empty());
    }
    if (c.box) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].text, c.box);
      EXPECT_EQ(boxes_[0].caption, "Kestrel");
      EXPECT_EQ(boxes_[0].icon, c.icon);
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
    EXPECT_EQ(ThePlayerState().output_stream, playing);
    EXPECT_FALSE(IsStale(playing));
    EXPECT_EQ(OpenedPath(), file);
  }
}

// With no video engine, an .rmvb name goes to the audio decoder, so the error is the generic file
// box and not the video one. rfind at position 0 tests that the text starts with the prefix.
TEST_F(OpenMediaTest, RmvbWithoutTheVideoEngineIsGivenToTheAudioDecoder) {
  const std::string file = temp_.Write("movie.rmvb", "not really a RealMedia file").string();
  EXPECT_FALSE(OpenMedia(file));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text.rfind("Cannot play file:\nmovie.rmvb\n\n", 0), 0u) << boxes_[0].text;
}

// The same hand-built MIDI file is synthesised with sinc interpolation on and off, and the
// upper-case .MID extension is accepted. The codec name on the metadata channel shows which
// decoder handled it.
TEST_F(OpenMediaTest, MidiFilesAreSynthesisedWithTheSoundFontWithOrWithoutSinc) {
  ASSERT_TRUE(audio::SetMidiSoundFont(kSoundFont));
  const std::string midi = temp_.Write("tune.MID", ThreeNoteMidi()).string();
  int index = 0;
  for (bool sinc : {true, false}) {
    SCOPED_TRACE(sinc);
    TheSettings().sinc_interp = sinc;
    RecordAgain("midi" + std::to_string(index++) + ".wav");
    ASSERT_TRUE(OpenMedia(midi)) << (boxes_.empty() ? "" : boxes_[0].text);
    audio::ChannelInfo info;
    ASSERT_TRUE(audio::GetInfo(ThePlayerState().meta_channel, &info));
    EXPECT_EQ(info.codec, "MIDI");
    ASSERT_TRUE(WaitForCommand().has_value());
    const test::WavContents wav = TakeRecording();
    // Three half-second notes make 1.5 s of sound, accepted within 0.6 s either way.
    EXPECT_NEAR(static_cast<double>(test::SoundFrames(wav)) / kMixRate, 1.5, 0.6);
    EXPECT_GT(test::Rms(wav, 0, kMixRate / 10, kMixRate), 0.005);
  }
}

// With the output freed, the open fails with an error box and leaves the state as if nothing had
// been opened.
TEST_F(OpenMediaTest, WithoutAnOutputNothingClaimsToPlay) {
  const std::string file = Fixture("chirp.wav", {}, 0.5);
  ASSERT_TRUE(audio::FreeOutput());
  EXPECT_FALSE(OpenMedia(file));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].icon, MessageIcon::Error);
  EXPECT_EQ(ThePlayerState().output_stream, 0u);
  EXPECT_EQ(ThePlayerState().meta_channel, 0u);
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kNothing);
  EXPECT_TRUE(OpenedPath().empty());
}

}  // namespace
}  // namespace kestrel
