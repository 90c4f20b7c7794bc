#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/ffmpeg_fixtures.h"
#include "base/message_box.h"
#include "effects/loaded_impulse_response.h"
#include "effects/effect_chain.h"
#include "effects/effect_parameters.h"
#include "effects/spoken_texts.h"
#include "engine/open_media.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "storage/settings.h"
#include "tempo/current_tempo_processor.h"

#include "played_file_fixture.h"

// The convolution reverb and 3D audio switched on with their keys while a file plays on the null
// device, heard in the recorded mix.
namespace kestrel {
namespace {

class SpatialChainTest : public test::PlayedFileTest {
 protected:
  void SetUp() override {
    PlayedFileTest::SetUp();
    UnloadImpulseResponseForTesting();
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return MessageResult::Ok;
    });
    // A 3 kHz tone on the left only.
    file_ = (temp_.path() / "left.wav").string();
    ASSERT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=3000:sample_rate=44100:duration=1",
                                 "-af", "pan=stereo|c0=c0|c1=0*c0", file_}));
  }

  void TearDown() override {
    CloseMedia();  // before the response it may convolve with goes
    SetMessageBoxHandlerForTesting(nullptr);
    UnloadImpulseResponseForTesting();
    PlayedFileTest::TearDown();
  }

  std::vector<MessageBoxRequest> boxes_;
};

TEST_F(SpatialChainTest, ThreeDAudioPutsTheLeftChannelOnTheLeftAndItsKeySaysSo) {
  OpenPaused();
  ToggleDspEffect(7);
  EXPECT_EQ(spoken_.TakeTexts(), std::vector<std::string>{"3D Audio enabled"});
  EXPECT_TRUE(boxes_.empty());
  ASSERT_TRUE(DspEffectRunning(7));
  const test::WavContents heard = PlayWholeFile();
  const double left = test::Rms(heard, 0, 11025, 22050), right = test::Rms(heard, 1, 11025, 22050);
  EXPECT_GT(right, 0.001) << "the other ear hears it too, through the head";
  EXPECT_GT(left, 2.0 * right);

  ToggleDspEffect(7);
  EXPECT_EQ(spoken_.TakeTexts(), std::vector<std::string>{"3D Audio disabled"});
  EXPECT_FALSE(DspEffectRunning(7));
  const test::WavContents plain = PlayWholeFile();
  EXPECT_LT(test::Rms(plain, 1, 11025, 22050), 1e-4);
}

TEST_F(SpatialChainTest, AMissingSofaFileStopsThreeDAudioWithItsMessage) {
  TheSettings().hrtf_file = (temp_.path() / "nowhere.sofa").string();
  OpenPaused();
  ToggleDspEffect(7);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "3D Audio Error");
  EXPECT_EQ(boxes_[0].icon, MessageIcon::Error);
  EXPECT_FALSE(boxes_[0].text.empty());
  EXPECT_FALSE(TheSettings().dsp_spatial_audio);
  EXPECT_FALSE(DspEffectRunning(7));
  // The key's word follows what was asked for.
  EXPECT_EQ(spoken_.TakeTexts(), std::vector<std::string>{"3D Audio enabled"});
}

TEST_F(SpatialChainTest, TheConvolutionReverbUsesTheResponseOfTheSettingsAndOneChosenLater) {
  // A response that is a click 0.25 s late: the reverb is an echo of the tone a quarter second on.
  const std::string late = (temp_.path() / "late.wav").string();
  ASSERT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=if(eq(n\\,11025)\\,1\\,0):s=44100:d=0.3", late}));
  TheSettings().convolution_ir = late;
  TheSettings().effect_values[28] = 100;
  OpenPaused();
  ToggleDspEffect(6);
  EXPECT_EQ(spoken_.TakeTexts(), std::vector<std::string>{"Convolution enabled"});
  ASSERT_TRUE(DspEffectRunning(6));
  EXPECT_EQ(LoadedImpulseResponsePath(), late);
  const test::WavContents heard = PlayWholeFile();
  // Silence for the block and the quarter second, then the tone.
  EXPECT_LT(test::Rms(heard, 0, 0, 11025), 1e-4);
  EXPECT_GT(test::Rms(heard, 0, 11025 + 1024 + 100, 2000), 0.05);

  // Choosing a response without a delay while the effect runs: the tone comes after one block.
  const std::string prompt = (temp_.path() / "prompt.wav").string();
  ASSERT_TRUE(test::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=if(eq(n\\,0)\\,1\\,0):s=44100:d=0.1", prompt}));
  EXPECT_EQ(UseImpulseResponse(prompt), ImpulseLoad::kLoaded);
  const test::WavContents after = PlayWholeFile();
  EXPECT_GT(test::Rms(after, 0, 2048, 2000), 0.05);
  EXPECT_EQ(UseImpulseResponse((temp_.path() / "none.wav").string()), ImpulseLoad::kFailed);
  EXPECT_EQ(LoadedImpulseResponsePath(), prompt);
}

}  // namespace
}  // namespace kestrel
