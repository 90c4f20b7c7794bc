#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "audio/audio.h"
#include "audio/ffmpeg_fixtures.h"
#include "effects/effect_chain.h"
#include "effects/effect_cycling.h"
#include "effects/effect_parameter_table.h"
#include "effects/effect_parameters.h"
#include "effects/spoken_texts.h"
#include "engine/open_media.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "storage/settings.h"
#include "tempo/current_tempo_processor.h"

#include "played_file_fixture.h"

// The keys heard: a sine file opened on the null device, the keys pressed while it is paused, then
// the whole file played again from the start into a fresh recording of the mix.
namespace kestrel {
namespace {

constexpr double kSeconds = 2.0;
constexpr double kHz = 440.0;

class EffectPlaybackTest : public test::PlayedFileTest {
 protected:
  void SetUp() override {
    PlayedFileTest::SetUp();
    file_ = (temp_.path() / "sine.wav").string();
    ASSERT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2",
                                 file_}));
  }

  static void Press(void (*key)(int), int direction, int times) {
    for (int i = 0; i < times; ++i) key(direction);
  }
};

struct Heard {
  double seconds = 0;
  double hz = 0;
  double rms = 0;
};

Heard Measure(const test::WavContents& wav) {
  const std::int64_t frames = test::SoundFrames(wav);
  return {static_cast<double>(frames) / wav.sample_rate,
          test::MeasuredFrequency(wav, 0, frames / 4, frames / 2),
          test::Rms(wav, 0, frames / 4, frames / 2)};
}

TEST_F(EffectPlaybackTest, UpAndDownOnEachStreamParameterChangeWhatIsHeard) {
  OpenPaused();
  const Heard plain = Measure(PlayWholeFile());
  ASSERT_NEAR(plain.seconds, kSeconds, 0.1);
  ASSERT_NEAR(plain.hz, kHz, kHz * 0.01);
  ASSERT_GT(plain.rms, 0.05);

  Settings& settings = TheSettings();
  settings.effects_pitch = settings.effects_tempo = settings.effects_rate = true;
  settings.rate_step_mode = 1;  // twelve steps: an octave
  struct Case {
    int id;
    int direction;
    int presses;
    double seconds, hz, level;  // level: RMS relative to the untouched file
    const char* said;
  };
  const Case cases[] = {
      {kParamVolume, -1, 25, kSeconds, kHz, 0.25, "Volume 50%"},  // the gain is the square
      {kParamPitch, +1, 12, kSeconds, 2 * kHz, 1, "Pitch +12 semitones"},
      {kParamPitch, -1, 12, kSeconds, kHz / 2, 1, "Pitch -12 semitones"},
      {kParamTempo, +1, 20, kSeconds / 2, kHz, 1, "Tempo 100%"},
      {kParamTempo, -1, 10, kSeconds * 2, kHz, 1, "Tempo -50%"},
      {kParamRate, +1, 12, kSeconds / 2, 2 * kHz, 1, "Rate 2.00x"},
      {kParamRate, -1, 12, kSeconds * 2, kHz / 2, 1, "Rate 0.50x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " direction " << c.direction);
    SetCurrentEffectParameter(c.id);
    Press(AdjustCurrentParameter, c.direction, c.presses);
    EXPECT_EQ(spoken_.TakeTexts().back(), c.said);

    const Heard heard = Measure(PlayWholeFile());
    EXPECT_NEAR(heard.seconds, c.seconds, 0.1);
    EXPECT_NEAR(heard.hz, c.hz, c.hz * 0.02);
    EXPECT_NEAR(heard.rms / plain.rms, c.level, 0.03);

    ResetCurrentParameter();  // Backspace: heard at its default again
    const Heard reset = Measure(PlayWholeFile());
    EXPECT_NEAR(reset.seconds, kSeconds, 0.1);
    EXPECT_NEAR(reset.hz, kHz, kHz * 0.01);
    EXPECT_NEAR(reset.rms / plain.rms, 1.0, 0.03);
  }
}

TEST_F(EffectPlaybackTest, MuteSilencesAndTheVolumeRunsAfterEveryOtherStage) {
  OpenPaused();
  // A stage of the chain at the usual priority hears the file before the volume is applied.
  std::atomic<float> peak_before_volume{0};
  const audio::Handle probe = audio::SetDsp(
      output_,
      [&](float* samples, int frames, int channels, int) {
        float peak = peak_before_volume.load();
        for (int i = 0; i < frames * channels; ++i) peak = std::fmax(peak, std::fabs(samples[i]));
        peak_before_volume.store(peak);
      },
      0);
  ASSERT_NE(probe, 0u);
  const Heard plain = Measure(PlayWholeFile());

  SetEffectParameter(kParamVolume, 0.5f);
  peak_before_volume = 0;
  const Heard quieter = Measure(PlayWholeFile());
  EXPECT_NEAR(quieter.rms / plain.rms, 0.25, 0.02);
  EXPECT_NEAR(peak_before_volume.load(), plain.rms * std::sqrt(2.0), 0.01);  // untouched sine
  audio::RemoveDsp(output_, probe);  // it reads a variable of this test

  ThePlayerState().muted = true;
  const test::WavContents muted = PlayWholeFile();
  EXPECT_EQ(test::SoundFrames(muted), 0);
  EXPECT_GT(muted.frames(), 0);  // it played, silently

  ThePlayerState().muted = false;
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);
}

TEST_F(EffectPlaybackTest, TheChainIsBuiltOnceAndRemovedWhole) {
  OpenPaused();
  const Heard plain = Measure(PlayWholeFile());
  SetEffectParameter(kParamVolume, 0.5f);
  ApplyEffectChain();  // again: the running volume stage is not doubled
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);

  RemoveEffectChain();
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 1.0, 0.02);
  ApplyEffectChain();
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);

  // Opening again takes the chain off the old stream and builds it on the new one.
  OpenPaused();
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);
}

TEST_F(EffectPlaybackTest, TheLegacyVolumeIsTheChannelsOwnVolumeWithNoVolumeStage) {
  TheSettings().legacy_volume = true;
  OpenPaused();
  const Heard plain = Measure(PlayWholeFile());

  Press(AdjustCurrentParameter, -1, 25);  // 0.5
  float attribute = -1;
  ASSERT_TRUE(audio::GetAttribute(output_, audio::Attribute::kVolume, &attribute));
  EXPECT_NEAR(attribute, 0.25f, 1e-4);
  // Squared once: the channel's volume alone, no volume stage on top of it.
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);

  ThePlayerState().muted = true;
  AdjustCurrentParameter(+1);
  ASSERT_TRUE(audio::GetAttribute(output_, audio::Attribute::kVolume, &attribute));
  EXPECT_EQ(attribute, 0.0f);
  EXPECT_EQ(test::SoundFrames(PlayWholeFile()), 0);
  ThePlayerState().muted = false;
  SetEffectParameter(kParamVolume, 0.5f);

  // LegacyVolume switched off while playing (the Options dialog then rebuilds the chain): the
  // volume stage takes over and the channel's volume goes back to 1, so nothing is squared twice.
  TheSettings().legacy_volume = false;
  ApplyEffectChain();
  ASSERT_TRUE(audio::GetAttribute(output_, audio::Attribute::kVolume, &attribute));
  EXPECT_EQ(attribute, 1.0f);
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);
  // And on again: the stage goes, the channel carries the volume.
  TheSettings().legacy_volume = true;
  ApplyEffectChain();
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);

  // Opening again takes the chain off the old stream and builds it on the new one.
  OpenPaused();
  EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 0.25, 0.02);
}

TEST_F(EffectPlaybackTest, TempoAndRateOfALiveStreamAreStoredButNotApplied) {
  OpenPaused();
  ThePlayerState().is_live = true;  // as an internet radio would be
  SetEffectParameter(kParamTempo, 100);
  SetEffectParameter(kParamRate, 2);
  SetEffectParameter(kParamPitch, 12);
  EXPECT_FLOAT_EQ(TheSettings().playback_tempo, 100);
  EXPECT_FLOAT_EQ(TheSettings().playback_rate, 2);
  EXPECT_FLOAT_EQ(GetTempoProcessor().GetTempo(), 0);
  EXPECT_FLOAT_EQ(GetTempoProcessor().GetPitch(), 12);
  float frequency = 0;
  ASSERT_TRUE(audio::GetAttribute(output_, audio::Attribute::kFrequency, &frequency));
  EXPECT_FLOAT_EQ(frequency, 44100);
  ThePlayerState().is_live = false;
}

TEST_F(EffectPlaybackTest, TheDspKeysBuildAndRemoveEachEffectAndSayWhatTheyDid) {
  OpenPaused();
  // The reverb key goes round the four kinds; each kind replaces the one before.
  const char* kinds[] = {"Reverb: Freeverb", "Reverb: DX8 Reverb", "Reverb: I3DL2 Reverb",
                         "Reverb: Off"};
  for (int i = 0; i < 4; ++i) {
    ToggleDspEffect(kReverbEffect);
    EXPECT_EQ(spoken_.TakeTexts().back(), kinds[i]);
    EXPECT_EQ(TheSettings().reverb_algorithm, (i + 1) % 4);
    EXPECT_EQ(DspEffectRunning(kReverbEffect), i < 3);
  }
  const char* names[] = {"", "Echo", "EQ", "Compressor", "Stereo Width", "Center Cancel"};
  for (int index = kEchoEffect; index <= kCenterCancelEffect; ++index) {
    ToggleDspEffect(index);
    EXPECT_EQ(spoken_.TakeTexts().back(), std::string(names[index]) + " enabled");
    EXPECT_TRUE(DspEffectRunning(index));
    ToggleDspEffect(index);
    EXPECT_EQ(spoken_.TakeTexts().back(), std::string(names[index]) + " disabled");
    EXPECT_FALSE(DspEffectRunning(index));
  }
  // Switched on with no stream, an effect is built when media opens; stopping removes it and
  // keeps it switched on.
  CloseMedia();
  SetDspEffectEnabled(kEchoEffect, true);
  EXPECT_FALSE(DspEffectRunning(kEchoEffect));
  OpenPaused();
  EXPECT_TRUE(DspEffectRunning(kEchoEffect));
  RemoveEffectChain();
  EXPECT_FALSE(DspEffectRunning(kEchoEffect));
  EXPECT_TRUE(TheSettings().dsp_echo);
}

TEST_F(EffectPlaybackTest, EachDspEffectActsOnWhatPlaysAndFollowsItsParametersWhilePlaying) {
  OpenPaused();
  const Heard plain = Measure(PlayWholeFile());
  struct Case {
    const char* name;
    int effect;
    int id;
    float value;
    double low, high;  // heard RMS relative to the untouched file
  };
  Case cases[] = {
      // The mid band (1 kHz, 2.5 octaves wide) lifts or cuts 440 Hz by most of its gain.
      {"EQ mid +12 dB", kEqEffect, 19, 12, 2.0, 4.0},
      {"EQ mid -12 dB", kEqEffect, 19, -12, 0.25, 0.5},
      {"EQ preamp -6 dB", kEqEffect, 17, -6, 0.49, 0.51},
      // The same sine in both channels is all centre.
      {"center cancel", kCenterCancelEffect, 27, 100, -1.0, 0.03},
      // Filled in below from the file's level.
      {"compressor", kCompressorEffect, 21, -40, 0, 0},
  };
  // The sine's peak P dB is P + 40 dB above a -40 dB threshold and comes out a quarter of that
  // above it at 4:1.
  const double peak_db = 20 * std::log10(plain.rms * std::sqrt(2.0));
  const double compressed = std::pow(10.0, (-40 + (peak_db + 40) / 4 - peak_db) / 20);
  cases[4].low = compressed * 0.97;
  cases[4].high = compressed * 1.03;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDspEffectEnabled(c.effect, true);
    SetEffectParameter(c.id, c.value);  // to the running stage
    const double level = Measure(PlayWholeFile()).rms / plain.rms;
    EXPECT_GT(level, c.low);
    EXPECT_LT(level, c.high);
    // Switched off, the whole effect goes: the EQ's preamp and three bands together.
    SetDspEffectEnabled(c.effect, false);
    EXPECT_FALSE(DspEffectRunning(c.effect));
    EXPECT_NEAR(Measure(PlayWholeFile()).rms / plain.rms, 1.0, 0.02);
    SetEffectParameter(c.id, FindEffectParameter(c.id)->default_value);
  }
}

TEST_F(EffectPlaybackTest, ParametersOfAnotherReverbKindChangeNothingHeard) {
  OpenPaused();
  SetReverbAlgorithm(1);
  SetEffectParameter(4, 100);  // Freeverb all wet
  // The energy of everything played: a reverb's level changes over the file, so a window that
  // moves with the silence mixed before the file starts would not compare.
  const auto energy = [](const test::WavContents& wav) {
    const double rms = test::Rms(wav, 0, 0, wav.frames());
    return rms * rms * static_cast<double>(wav.frames());
  };
  const double freeverb = energy(PlayWholeFile());
  SetEffectParameter(9, 0);      // DX8 Reverb Mix: not the running kind
  SetEffectParameter(7, 3000);
  EXPECT_NEAR(energy(PlayWholeFile()) / freeverb, 1.0, 0.01);
  SetReverbAlgorithm(0);
}

}  // namespace
}  // namespace kestrel
