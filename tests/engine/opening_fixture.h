#pragma once

#include <vector>

#include "audio/audio.h"
#include "audio/support/null_output_fixture.h"
#include "base/off_ui_thread.h"
#include "engine/display_refresh.h"
#include "engine/open_media.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "storage/settings.h"
#include "base/message_box.h"
#include "ui/ui_wait_loop.h"

// Opening items while the window answers: output on the null device, its clock in real time (a
// station sends in real time, and what plays must still play while a test looks), the Qt wait
// loop, message boxes answered and noted, and fresh player, playlist and settings records.
namespace kestrel::test {

class OpeningTest : public NullOutputTest {
 protected:
  void SetUp() override {
    NullOutputTest::SetUp();
    ThePlayerState() = PlayerState{};
    ThePlaylist() = Playlist{};
    TheSettings() = Settings{};
    audio::SetNullDeviceSpeed(1);
    InstallQtUiWaitLoop();
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return MessageResult::Ok;
    });
    SetPlaybackDisplayRefresh([] {});
  }

  void TearDown() override {
    CloseMedia();
    SetUiWaitLoop({});
    SetPlaybackDisplayRefresh(nullptr);
    SetMessageBoxHandlerForTesting(nullptr);
    NullOutputTest::TearDown();
  }

  std::vector<MessageBoxRequest> boxes_;
};

}  // namespace kestrel::test
