/*
 * Tests how the main window takes paths handed over by later processes. Paths arriving close
 * together are gathered into one batch, which replaces the playlist once the delay after the last
 * arrival has passed. Arrivals right after start-up, or while the first files are still being
 * read, join the starting files instead. The timers are stepped, so each test moves time forward
 * with LetTimePass rather than waiting. The last test checks the frame encoding that carries each
 * path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "app/hand_over_frame.h"
#include "audio/wav_writer.h"
#include "engine/open_media.h"
#include "app/main_window_fixture.h"
#include "base/off_ui_thread.h"
#include "base/tick_clock.h"
#include "support/temp_folder.h"

namespace kestrel::test {
namespace {

class HandOverTest : public MainWindowTest {
 protected:
  // Set in the constructor because the base SetUp reads stepped_timers when it configures the
  // window's timers, before the window exists.
  HandOverTest() { stepped_timers = true; }

  void SetUp() override {
    MainWindowTest::SetUp();
    // Five real half-second WAV files, so every handed-over path can actually be opened.
    for (int i = 0; i < 5; ++i) files.push_back(WriteSilence(folder.path() / ("track" + std::to_string(i) + ".wav")));
    // Start-up is placed a minute back, so arrivals count as later hand-overs rather than joining
    // the start-up files.
    Shell().start_tick = TickCount() - 60000;  // long after start-up
    // A one-item playlist lets each test tell whether the playlist was replaced or appended to.
    ThePlaylist().items = {"/earlier/item.ogg"};
    ThePlaylist().current_index = 0;
  }

  // Half a second of silence, a file the player really opens.
  static std::string WriteSilence(const std::filesystem::path& path) {
    audio::WavWriter writer;
    // At 44100 Hz, 22050 frames is half a second; with two interleaved channels the buffer holds
    // 44100 floats.
    std::vector<float> frames(2 * 22050, 0.0f);
    writer.Open(path.string(), 44100, 2);
    writer.Write(frames.data(), 22050);
    writer.Close();
    return path.string();
  }

  TempFolder folder;
  std::vector<std::string> files;
};

TEST_F(HandOverTest, PathsArrivingApartReplaceThePlaylistOnceInArrivalOrder) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    window->OnHandOver({i == 0 ? kHandOverFirstPath : kHandOverFurtherPath, files[i]});
    LetTimePass(100);
  }
  EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{"/earlier/item.ogg"}) << "replaced before the batch ended";
  // Five arrivals 100 ms apart put the last one at 400 and the clock at 500. Another 199 ms is 299
  // ms after the last, still inside the delay; the next millisecond reaches 300.
  LetTimePass(199);
  EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{"/earlier/item.ogg"}) << "the batch ends 300 ms after the last";
  LetTimePass(1);
  EXPECT_EQ(ThePlaylist().items, files);
  EXPECT_EQ(ThePlaylist().current_index, 0);
  EXPECT_EQ(OpenedPath(), files[0]) << "playback starts at the first";
  EXPECT_TRUE(Shell().hand_over.empty());
}

TEST_F(HandOverTest, ArrivalsRightAfterStartJoinTheFirstProcessFiles) {
  Shell().start_tick = TickCount();
  window->OnHandOver({kHandOverFurtherPath, files[0]});
  // Inside the start-up window no batch timer is armed; the path goes straight into the playlist.
  EXPECT_FALSE(window->IsTimerActive(kTimerHandOver));
  Settle();  // read off the handler, then appended
  EXPECT_EQ(ThePlaylist().items, (std::vector<std::string>{"/earlier/item.ogg", files[0]}));
  LetTimePass(350);
  EXPECT_EQ(ThePlaylist().current_index, 0) << "the first file keeps playing";
  EXPECT_EQ(ThePlaylist().items.size(), 2u);
}

TEST_F(HandOverTest, ArrivalsWhileTheFirstFilesAreStillReadJoinThem) {
  ThePlaylist() = Playlist{};
  Shell().start_tick = TickCount();
  // The second process's path arrives while the window waits for the first one's files to be read.
  bool delivered = false;
  // The hook runs while the window waits for its first files to be read. Its first call delivers
  // the hand-over from inside that wait, then spins until the read finishes.
  SetUiWaitLoop({[&](const std::function<bool()>& finished) {
                   if (!std::exchange(delivered, true)) window->OnHandOver({kHandOverFurtherPath, files[2]});
                   while (!finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 },
                 {}});
  // The second item is built by hand but names the same file as files[1].
  window->StartPlaying({files[0], folder.path().string() + "/track1.wav"});
  // Clears the hook so later waits run normally.
  SetUiWaitLoop({});
  EXPECT_TRUE(delivered);
  EXPECT_EQ(ThePlaylist().items, (std::vector<std::string>{files[0], files[1], files[2]}));
  EXPECT_EQ(OpenedPath(), files[0]) << "playback starts at the first process's first file";
  EXPECT_FALSE(window->IsTimerActive(kTimerHandOver));
}

TEST_F(HandOverTest, WithoutBatchDelayEachArrivalStartsANewPlaylist) {
  TheSettings().disable_batch_delay = true;
  Shell().start_tick = TickCount();  // the direct case does not apply without the delay either
  for (int i = 0; i < 3; ++i) {
    window->OnHandOver({kHandOverFirstPath, files[i]});
    LetTimePass(30);
    EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{files[i]});
    EXPECT_EQ(OpenedPath(), files[i]);
  }
}

TEST_F(HandOverTest, AFolderStandsForThePlayableFilesUnderIt) {
  window->OnHandOver({kHandOverFirstPath, folder.path().string()});
  LetTimePass(350);
  EXPECT_EQ(ThePlaylist().items, files);
  EXPECT_EQ(OpenedPath(), files[0]);
}

TEST_F(HandOverTest, MissingPathsAreIgnoredAndAddressesAccepted) {
  // A path that does not exist is dropped, while the address is kept and becomes the whole batch.
  window->OnHandOver({kHandOverFirstPath, "/no/such/file.mp3"});
  window->OnHandOver({kHandOverFurtherPath, "https://radio.example/stream"});
  LetTimePass(350);
  EXPECT_EQ(ThePlaylist().items, std::vector<std::string>{"https://radio.example/stream"});
}

TEST_F(HandOverTest, BareRequestAndBatchBringTheHiddenWindowBack) {
  window->hide();
  window->OnHandOver({kHandOverToFront, {}});
  EXPECT_TRUE(window->isVisible());

  window->hide();
  window->OnHandOver({kHandOverFirstPath, files[0]});
  LetTimePass(350);
  EXPECT_TRUE(window->isVisible());

  // With bring_to_front off, a batch still plays but leaves the hidden window hidden.
  TheSettings().bring_to_front = false;
  window->hide();
  window->OnHandOver({kHandOverFirstPath, files[1]});
  LetTimePass(350);
  EXPECT_FALSE(window->isVisible());
}

TEST(HandOverFrame, RoundTripsInPiecesAndRejectsMalformedFrames) {
  HandOverFrameReader reader;
  const std::string stream = EncodeHandOverFrame({kHandOverFirstPath, "/music/café.flac"}) +
                             EncodeHandOverFrame({kHandOverToFront, {}});
  // Appending one byte at a time checks that the reader rebuilds frames split across many appends.
  for (char byte : stream) reader.Append(std::string_view(&byte, 1));
  HandOverFrame frame;
  ASSERT_EQ(reader.Next(frame), HandOverFrameReader::Status::kFrame);
  EXPECT_EQ(frame.code, kHandOverFirstPath);
  EXPECT_EQ(frame.path, "/music/café.flac");
  ASSERT_EQ(reader.Next(frame), HandOverFrameReader::Status::kFrame);
  EXPECT_EQ(frame.code, kHandOverToFront);
  // Both frames have been consumed, so the reader reports it needs more bytes.
  EXPECT_EQ(reader.Next(frame), HandOverFrameReader::Status::kNeedMore);

  // Builds only a four-byte little-endian length prefix; for example, 300 becomes 0x2C, 0x01, 0,
  // 0.
  const auto header = [](std::uint32_t size) {
    return std::string{char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF), char(size >> 24)};
  };
  const std::string malformed[] = {
      EncodeHandOverFrame({7, "/tmp"}),                     // unknown code
      EncodeHandOverFrame({kHandOverFirstPath, ""}),         // path code without a path
      EncodeHandOverFrame({kHandOverToFront, "/tmp"}),       // bare request with a path
      EncodeHandOverFrame({kHandOverFirstPath, "a\xFF"}),    // not UTF-8
      EncodeHandOverFrame({kHandOverFirstPath, std::string("a\0b", 3)}),
      header(0),
      header(static_cast<std::uint32_t>(kMaxHandOverBody + 1)),
  };
  for (const std::string& bytes : malformed) {
    // A fresh reader for each case, so one broken input cannot affect the next.
    HandOverFrameReader bad;
    bad.Append(bytes);
    EXPECT_EQ(bad.Next(frame), HandOverFrameReader::Status::kInvalid);
    // Even a valid frame appended after the bad one must still read as invalid.
    bad.Append(EncodeHandOverFrame({kHandOverToFront, {}}));
    EXPECT_EQ(bad.Next(frame), HandOverFrameReader::Status::kInvalid) << "a broken stream stays broken";
  }
}

}  // namespace
}  // namespace kestrel::test
