#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/message_box.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "i18n/translate.h"
#include "net/net_test_fixture.h"
#include "podcasts/podcast_work.h"
#include "storage/database.h"
#include "support/noting_reader.h"
#include "support/temp_folder.h"

namespace kestrel::test {

// A database of its own, speech and message boxes noted, the HTTP fixture server, and a main
// window that keeps the podcast work answers until the test delivers them, as the window would on
// its next turn.
class PodcastTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    RegisterAllTranslations();
    SetLanguage("en");
    CloseDatabase();
    ASSERT_TRUE(OpenDatabaseAt(folder_.path() / "Kestrel.db"));
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message != kMsgPodcastWorkDone) return;
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(message.payload));
      arrived_.notify_all();
    });
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return box_answer_;
    });
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
  }

  void TearDown() override {
    // Work still running answers into nothing once the sink is gone.
    speech_.reset();
    SetMessageBoxHandlerForTesting(nullptr);
    ClearUiMessageSink();
    CloseDatabase();
    NetTest::TearDown();
  }

  // Waits for the next answer and delivers it on this thread; false when none came.
  bool DeliverNext() {
    std::unique_ptr<UiPayload> answer;
    {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, std::chrono::seconds(30), [this] { return !answers_.empty(); })) return false;
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
    DrainSpeechQueue();  // what was said before the answer is spoken on the window's earlier turn
    podcasts::DeliverPodcastWork(std::move(answer));
    return true;
  }

  // Delivers answers until no work is in flight.
  void DeliverAll() {
    while (podcasts::PodcastWorkInFlight() > 0) {
      if (!DeliverNext()) {
        ADD_FAILURE() << "podcast work did not answer";
        return;
      }
    }
  }

  std::vector<std::string> Spoken() {
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }

  std::vector<std::string> SubscriptionNames() {
    std::vector<std::string> names;
    for (const PodcastSubscription& subscription : ListSubscriptions()) names.push_back(subscription.name);
    return names;
  }

  static std::string Feed(const std::string& title) {
    return "<rss><channel><title>" + title +
           "</title><item><title>First</title><enclosure url=\"https://cdn.example.com/first.mp3\"/></item>"
           "<item><title>Second</title><enclosure url=\"https://cdn.example.com/second.mp3\"/></item>"
           "</channel></rss>";
  }

  TempFolder folder_;
  std::vector<MessageBoxRequest> boxes_;
  MessageResult box_answer_ = MessageResult::Yes;

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::unique_ptr<UiPayload>> answers_;
  std::vector<std::string> said_;
  std::optional<NotedSpeech> speech_;
};

}  // namespace kestrel::test
