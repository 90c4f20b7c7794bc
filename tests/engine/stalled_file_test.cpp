// Opening a local file on a file system that does not answer (a hung network share): a named
// pipe that nothing writes to stands in for it, as opening one waits just the same. The window
// keeps answering, Stop or a newer list calls the opening off, the player goes on, and what the
// abandoned opening makes once the file system answers is freed without touching what plays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/ffmpeg_fixtures.h"
#include "audio/layer.h"
#include "audio/wav_writer.h"
#include "engine/opening_fixture.h"
#include "engine/transport.h"
#include "playlist/navigation.h"
#include "playlist/replace_playlist.h"

namespace kestrel {
namespace {

using namespace std::chrono_literals;

class StalledFileTest : public test::OpeningTest {
 protected:
  void SetUp() override {
    OpeningTest::SetUp();
    stalled_ = (temp_.path() / "stalled.mp3").string();
    ASSERT_EQ(::mkfifo(stalled_.c_str(), 0600), 0);
    playable_ = (temp_.path() / "playable.wav").string();
    ASSERT_TRUE(test::MakeChirpFile(playable_, {}, 20.0));
  }

  void TearDown() override {
    // An opening still waiting ends now, finding the file empty.
    Answer({}, 0ms);
    OpeningTest::TearDown();
  }

  // The share answers at last: the opening waiting on the pipe gets `bytes` (fewer than a pipe
  // holds, so writing never waits for the reader) and then the end. False when no opening came
  // to wait on it within `patience`.
  bool Answer(const std::string& bytes, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int pipe = -1;
    // Without a reader a non-blocking writer is refused; an opening blocked on the pipe is one.
    while ((pipe = ::open(stalled_.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    if (pipe < 0) return false;
    const bool written = ::write(pipe, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(pipe);
    return written;
  }

  // Half a second of a small WAV file: what the share finally gives.
  std::string SmallWav() {
    const auto file = temp_.path() / "small.wav";
    audio::WavWriter writer;
    const std::vector<float> samples(4000, 0.25f);
    writer.Open(file.string(), 8000, 1);
    writer.Write(samples.data(), static_cast<std::int64_t>(samples.size()));
    writer.Close();
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Should the opening block the window's thread (nothing else could then call it off), the
  // share answers by itself after a while so the test ends with its failures instead of hanging.
  class AnswerIfStillWaiting {
   public:
    AnswerIfStillWaiting(StalledFileTest& test, std::chrono::milliseconds after)
        : thread_([this, &test, after] {
            std::unique_lock lock(mutex_);
            if (!returned_changed_.wait_for(lock, after, [this] { return returned_; })) test.Answer({}, 0ms);
          }) {}
    ~AnswerIfStillWaiting() {
      {
        std::lock_guard lock(mutex_);
        returned_ = true;
      }
      returned_changed_.notify_all();
      thread_.join();
    }

   private:
    std::mutex mutex_;
    std::condition_variable returned_changed_;
    bool returned_ = false;
    std::thread thread_;
  };

  // How many channels the audio layer holds, and the last handle it gave out.
  static std::pair<std::size_t, audio::Handle> LayerChannels() {
    audio::Layer& layer = audio::TheLayer();
    std::lock_guard lock(layer.mutex);
    return {layer.channels.size(), layer.last_handle};
  }

  std::string stalled_;
  std::string playable_;
};

TEST_F(StalledFileTest, StopCallsTheOpeningOffWhileTheWindowAnswersAndThePlayerGoesOn) {
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(50);
  // V, as the window dispatches it while the file opens.
  QTimer::singleShot(400, [] { Stop(); });

  ThePlaylist().items = {stalled_, playable_};
  const auto started = std::chrono::steady_clock::now();
  {
    AnswerIfStillWaiting watchdog(*this, 8s);
    PlayItem(0, true);
  }

  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "Stop did not call the opening off";
  EXPECT_GE(ticks, 4) << "the window did not answer while the file opened";
  EXPECT_TRUE(OpenWasCancelled());
  EXPECT_TRUE(boxes_.empty());
  // Nothing plays, and the next item was not tried: the user asked for nothing to play.
  EXPECT_EQ(ThePlayerState().output_stream, 0u);
  EXPECT_EQ(ThePlaylist().current_index, 0);
  EXPECT_FALSE(ThePlaylist().opening);
  EXPECT_FALSE(ThePlayerState().loading);

  // The player goes on while the abandoned opening still waits.
  PlayItem(1, true);
  const audio::Handle playing = ThePlayerState().output_stream;
  ASSERT_NE(playing, 0u);
  EXPECT_EQ(OpenedPath(), playable_);

  // The share answers: the abandoned opening makes its channel and frees it again where it
  // made it; what plays is untouched.
  const auto [channels_before, last_handle_before] = LayerChannels();
  ASSERT_TRUE(Answer(SmallWav(), 10s)) << "the opening was not waiting on the file";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  auto made_and_freed = [&] {
    const auto [channels, last_handle] = LayerChannels();
    return last_handle > last_handle_before && channels == channels_before;
  };
  while (!made_and_freed() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_TRUE(made_and_freed()) << "the abandoned opening's channel was not made and freed";
  EXPECT_EQ(ThePlayerState().output_stream, playing);
  EXPECT_EQ(OpenedPath(), playable_);
  EXPECT_TRUE(audio::IsPlayingState(audio::IsActive(playing)));
  EXPECT_EQ(ThePlaylist().current_index, 1);
}

TEST_F(StalledFileTest, AListChosenWhileAFileOpensIsPlayedInstead) {
  // The user picks a file (Open, a recent file, a hand-over...) while the share hangs.
  QTimer::singleShot(300, [this] { ReplacePlaylist({playable_}, 0); });

  ThePlaylist().items = {stalled_};
  const auto started = std::chrono::steady_clock::now();
  {
    AnswerIfStillWaiting watchdog(*this, 8s);
    PlayItem(0, true);
  }

  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(boxes_.empty()) << "an opening called off has nothing to explain";
  EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{playable_});
  EXPECT_EQ(ThePlaylist().current_index, 0);
  EXPECT_EQ(OpenedPath(), playable_);
  EXPECT_FALSE(ThePlaylist().opening);
}

TEST_F(StalledFileTest, ANamedPipeThatIsFedPlaysStraightThrough) {
  // Something does write to the pipe (another program feeding it): it plays.
  std::thread feeder([this] { Answer(SmallWav(), 10s); });
  ThePlaylist().items = {stalled_};
  PlayItem(0, true);
  feeder.join();
  ASSERT_NE(ThePlayerState().output_stream, 0u) << (boxes_.empty() ? "" : boxes_[0].text);
  EXPECT_EQ(OpenedPath(), stalled_);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(WaitUntilStopped(ThePlayerState().output_stream));
}

}  // namespace
}  // namespace kestrel
