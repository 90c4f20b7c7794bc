#pragma once

// A file opened on the null device with the player's state and the effect parameters at their
// defaults: keys are pressed while it is paused, then the whole file is played again from the
// start into a fresh recording of the mix, which the test measures.
#include <string>

#include "audio/audio.h"
#include "audio/support/null_output_fixture.h"
#include "effects/effect_parameters.h"
#include "effects/spoken_texts.h"
#include "engine/open_media.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "storage/settings.h"
#include "tempo/current_tempo_processor.h"

namespace kestrel::test {

class PlayedFileTest : public NullOutputTest {
 protected:
  void SetUp() override {
    NullOutputTest::SetUp();
    TheSettings() = Settings{};
    ThePlayerState() = PlayerState{};
    ThePlaylist() = Playlist{};
    InitEffectParameterDefaults();
  }

  void TearDown() override {
    CloseMedia();
    NullOutputTest::TearDown();
  }

  // Opens `file_` and pauses it at once, so keys act on a channel that exists. The device runs in
  // real time meanwhile: as fast as it goes, a loaded machine could play the whole file before
  // the pause.
  void OpenPaused() {
    audio::SetNullDeviceSpeed(1);
    ASSERT_TRUE(OpenMedia(file_));
    output_ = ThePlayerState().output_stream;
    ASSERT_NE(output_, 0u);
    ASSERT_TRUE(audio::Pause(output_));
    audio::SetNullDeviceSpeed(0);
  }

  // Plays the open file from its start to its end and returns what the device played. The seek
  // drops whatever was mixed before the keys were pressed.
  WavContents PlayWholeFile() {
    GetTempoProcessor().SetPositionSeconds(0);
    recording_ = temp_.path() / ("mix" + std::to_string(++recordings_) + ".wav");
    EXPECT_TRUE(audio::SetNullDeviceRecording(recording_.string()));
    EXPECT_TRUE(audio::Play(output_, false));
    EXPECT_TRUE(WaitUntilStopped(output_));
    return TakeRecording();
  }

  std::string file_;
  audio::Handle output_ = 0;
  int recordings_ = 0;
  SpokenTexts spoken_;
};

}  // namespace kestrel::test
