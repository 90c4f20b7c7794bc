#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/ffmpeg_fixtures.h"
#include "audio/support/null_output_fixture.h"
#include "base/message_box.h"
#include "effects/effect_chain.h"
#include "effects/effect_parameters.h"
#include "effects/preset_loading.h"
#include "effects/spoken_texts.h"
#include "engine/open_media.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "storage/effect_parameter_rows.h"
#include "storage/preset_store.h"
#include "storage/settings.h"
#include "support/scoped_env.h"
#include "tempo/current_tempo_processor.h"

// Presets put into the player: what loading changes, in what order, on a stream that plays.
namespace kestrel {
namespace {

using Strings = std::vector<std::string>;

class PresetTest : public test::NullOutputTest {
 protected:
  void SetUp() override {
    NullOutputTest::SetUp();
    ResetSettingsStoreForTesting();
    TheSettings() = Settings{};
    ThePlayerState() = PlayerState{};
    ThePlaylist() = Playlist{};
    InitEffectParameterDefaults();
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request.text);
      return MessageResult::Ok;
    });
  }
  void TearDown() override {
    CloseMedia();
    SetMessageBoxHandlerForTesting(nullptr);
    ResetSettingsStoreForTesting();
    NullOutputTest::TearDown();
  }

  void OpenPaused() {
    const std::string file = (temp_.path() / "sine.wav").string();
    ASSERT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2", file}));
    audio::SetNullDeviceSpeed(1);
    ASSERT_TRUE(OpenMedia(file));
    ASSERT_TRUE(audio::Pause(ThePlayerState().output_stream));
    audio::SetNullDeviceSpeed(0);
  }

  test::ScopedEnv home_{"KESTREL_HOME", temp_.path().c_str()};
  test::SpokenTexts spoken_;
  Strings boxes_;
};

TEST_F(PresetTest, LoadingReplacesTheRunningReverbAndSwitchesAndSetsEverything) {
  // Saved: I3DL2 reverb, the EQ on with its bass down, tempo 50 in the cycle, pitch 2.
  Settings& s = TheSettings();
  SetReverbAlgorithm(3);
  SetDspEffectEnabled(kEqEffect, true);
  SetEffectParameter(18, -6);
  SetEffectParameter(kParamPitch, 2);
  SetEffectParameter(kParamTempo, 50);
  s.effects_tempo = true;
  ASSERT_EQ(SaveTypedPreset("  Talk [slow]\t"), "Talk _slow_");
  EXPECT_EQ(spoken_.TakeTexts().back(), "Saved preset Talk _slow_");
  EXPECT_EQ(ListPresets(), Strings{"Talk _slow_"});

  // Now playing with the Freeverb and something else.
  s = Settings{};
  InitEffectParameterDefaults();
  SetEffectParameter(kParamVolume, 0.5f);
  SetReverbAlgorithm(1);
  OpenPaused();
  ASSERT_TRUE(DspEffectRunning(kReverbEffect));
  ASSERT_FALSE(DspEffectRunning(kEqEffect));

  LoadPresetAt(0);
  EXPECT_EQ(spoken_.TakeTexts().back(), "Loaded preset Talk _slow_");
  EXPECT_EQ(s.reverb_algorithm, 3);
  EXPECT_TRUE(DspEffectRunning(kReverbEffect));  // an I3DL2 reverb in the Freeverb's place
  EXPECT_TRUE(DspEffectRunning(kEqEffect));
  EXPECT_TRUE(s.effects_tempo);
  EXPECT_FLOAT_EQ(GetEffectParameter(18), -6);
  EXPECT_FLOAT_EQ(GetEffectParameter(kParamPitch), 2);
  EXPECT_FLOAT_EQ(GetTempoProcessor().GetTempo(), 50);  // applied to what plays
  EXPECT_FLOAT_EQ(GetTempoProcessor().GetPitch(), 2);
  EXPECT_FLOAT_EQ(GetEffectParameter(kParamVolume), 0.5f) << "the volume is never in a preset";
}

TEST_F(PresetTest, ATempoLoadedDuringALiveStreamIsStoredButNotApplied) {
  SetEffectParameter(kParamTempo, 50);
  ASSERT_FALSE(SaveTypedPreset("Fast").empty());
  SetEffectParameter(kParamTempo, 0);
  OpenPaused();
  ThePlayerState().is_live = true;
  ASSERT_TRUE(LoadPreset("Fast"));
  EXPECT_FLOAT_EQ(TheSettings().playback_tempo, 50);
  EXPECT_FLOAT_EQ(GetTempoProcessor().GetTempo(), 0);
  ThePlayerState().is_live = false;
}

TEST_F(PresetTest, MenuCommandsActOnTheListAsItIsNowAndIgnoreWhatIsGone) {
  ASSERT_FALSE(SaveTypedPreset("One").empty());
  ASSERT_FALSE(SaveTypedPreset("Two").empty());
  spoken_.TakeTexts();
  LoadPresetAt(2);   // past the end
  DeletePresetAt(5);
  EXPECT_TRUE(spoken_.TakeTexts().empty());
  DeletePresetAt(0);
  EXPECT_EQ(spoken_.TakeTexts().back(), "Deleted preset One");
  EXPECT_EQ(ListPresets(), Strings{"Two"});
  // A name that cleans to nothing saves nothing and says nothing; a missing section loads nothing.
  EXPECT_TRUE(SaveTypedPreset(" \t ").empty());
  EXPECT_FALSE(LoadPreset("Nowhere"));
  EXPECT_TRUE(spoken_.TakeTexts().empty());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PresetTest, ASettingsFileThatCannotBeWrittenIsReportedNotAnnounced) {
  // A folder where the settings file should be: it can be read as nothing but never written.
  std::filesystem::create_directory(temp_.path() / "Kestrel.ini");
  EXPECT_TRUE(SaveTypedPreset("Talk").empty());
  EXPECT_TRUE(spoken_.TakeTexts().empty());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "The preset could not be saved: the settings file cannot be written.");
}

}  // namespace
}  // namespace kestrel
