#pragma once

// A database of its own, fresh player records and the player's speech written down: what the
// favorites operations need.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/post_to_ui.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "support/noting_reader.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel::test {

class RadioStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTranslations();
    SetLanguage("en");
    ThePlaylist() = Playlist{};
    CloseDatabase();
    ASSERT_TRUE(OpenDatabaseAt(temp_.path() / "Kestrel.db"));
    SetUiMessageSink([](PostedMessage) {});  // speech is queued only while a window could drain it
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
  }
  void TearDown() override {
    speech_.reset();
    ClearUiMessageSink();
    CloseDatabase();
    ThePlaylist() = Playlist{};
  }

  // What was spoken since the last call.
  std::vector<std::string> Spoken() {
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const RadioFavorite& favorite : ListRadioFavorites()) names.push_back(favorite.name);
    return names;
  }

  TempFolder temp_;
  ScopedEnv home_{"KESTREL_HOME", temp_.path().c_str()};

 private:
  std::vector<std::string> said_;
  std::optional<NotedSpeech> speech_;
};

}  // namespace kestrel::test
