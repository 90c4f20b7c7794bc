#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "base/message_box.h"
#include "base/post_to_ui.h"
#include "engine/audio_output.h"
#include "i18n/translate.h"
#include "speech/screen_reader_bridge.h"
#include "speech/speech.h"
#include "storage/settings.h"
#include "support/noting_reader.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel::test {


// Output stopped, default settings in a settings file of its own, English texts, and what the
// player says or shows written down: message boxes in `boxes`, speech in Spoken().
class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    ResetSettingsStoreForTesting();
    TheSettings() = Settings{};
    ResetCurrentDeviceIndex();
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes.push_back(request);
      return MessageResult::Ok;
    });
    SetUiMessageSink([](PostedMessage) {});
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
  }

  void TearDown() override {
    FreeAudioOutput();
    SetOutputStarterForTesting(nullptr);
    speech_.reset();
    ClearUiMessageSink();
    SetMessageBoxHandlerForTesting(nullptr);
    ResetSettingsStoreForTesting();
  }

  // What was spoken since the last call.
  std::vector<std::string> Spoken() {
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }

  TempFolder home_;
  ScopedEnv kestrel_home_{"KESTREL_HOME", home_.path().c_str()};
  std::vector<MessageBoxRequest> boxes;

 private:
  std::vector<std::string> said_;
  std::optional<NotedSpeech> speech_;
};

}  // namespace kestrel::test
