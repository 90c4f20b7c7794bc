#include "audio/decode_ahead.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audio_error.h"

namespace kestrel::audio {
namespace {

constexpr int kRate = 8000;

// Mono frames that carry their own number; it can stall (nothing yet) or fail after a frame,
// as a stream or a broken file does. Safe to read on one thread while the test sets it up on
// another.
class NumberedSource : public Source {
 public:
  explicit NumberedSource(std::int64_t length) : length_(length) {}

  SourceFormat Format() const override { return {kRate, 1}; }

  std::int64_t Read(float* out, std::int64_t frames) override {
    std::lock_guard lock(mutex_);
    if (stalls_ > 0) {
      --stalls_;
      return Fail(kErrorNotAvailable), -1;
    }
    if (position_ >= fail_from_) return Fail(kErrorFileForm), -1;
    const std::int64_t count = std::min({frames, length_ - position_, fail_from_ - position_});
    for (std::int64_t i = 0; i < count; ++i) out[i] = static_cast<float>(position_ + i);
    position_ += count;
    ClearError();
    return count;
  }

  bool Seek(std::int64_t frame) override {
    std::lock_guard lock(mutex_);
    if (frame < 0 || frame > length_) return Fail(kErrorPosition);
    position_ = frame;
    return true;
  }

  std::int64_t LengthFrames() const override { return length_; }
  double NextFrameSeconds() const override {
    std::lock_guard lock(mutex_);
    return static_cast<double>(position_) / kRate;
  }

  void Stall(int times) {
    std::lock_guard lock(mutex_);
    stalls_ = times;
  }
  void FailFrom(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    fail_from_ = frame;
  }

 private:
  mutable std::mutex mutex_;
  const std::int64_t length_;
  std::int64_t position_ = 0;
  int stalls_ = 0;
  std::int64_t fail_from_ = INT64_MAX;
};

// Reads `frames` frames in reads of `step`, expecting the numbers from `first` on without a gap.
void ExpectFramesFrom(DecodeAhead& ahead, std::int64_t first, std::int64_t frames, std::int64_t step) {
  std::vector<float> block(static_cast<std::size_t>(step));
  for (std::int64_t done = 0; done < frames;) {
    const std::int64_t got = ahead.Read(block.data(), std::min(step, frames - done));
    ASSERT_GT(got, 0) << "at frame " << first + done;
    for (std::int64_t i = 0; i < got; ++i) {
      ASSERT_EQ(block[static_cast<std::size_t>(i)], static_cast<float>(first + done + i));
    }
    done += got;
    EXPECT_DOUBLE_EQ(ahead.NextFrameSeconds(), static_cast<double>(first + done) / kRate);
  }
}

// The names of this process's threads.
std::vector<std::string> ThreadNames() {
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return names;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::string name;
    std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
    names.push_back(name);
  }
  closedir(tasks);
  return names;
}

TEST(DecodeAheadTest, GivesEveryFrameInOrderWhateverTheReadSizesAndKeepsItsPlace) {
  NumberedSource input(100'000);
  DecodeAhead ahead(input);
  ASSERT_TRUE(input.Seek(1000));
  ahead.Start();
  EXPECT_DOUBLE_EQ(ahead.NextFrameSeconds(), 1000.0 / kRate) << "where the input was";
  // Reads smaller than, across and larger than the pieces read ahead.
  ExpectFramesFrom(ahead, 1000, 30'000, 1000);
  const std::vector<std::string> names = ThreadNames();  // named before it read anything
  EXPECT_NE(std::find(names.begin(), names.end(), "kestrel-decode"), names.end());
  ExpectFramesFrom(ahead, 31'000, 30'000, 7001);
  ExpectFramesFrom(ahead, 61'000, 30'000, 20'000);

  // A seek forgets what was read ahead and goes on from the new place; one outside the input
  // fails and goes on from where the reader was.
  ASSERT_TRUE(ahead.Seek(500));
  EXPECT_DOUBLE_EQ(ahead.NextFrameSeconds(), 500.0 / kRate);
  ExpectFramesFrom(ahead, 500, 5000, 3000);
  EXPECT_FALSE(ahead.Seek(200'000));
  EXPECT_EQ(LastError(), kErrorPosition);
  ExpectFramesFrom(ahead, 5500, 5000, 3000);

  // The end is told, and told again.
  ASSERT_TRUE(ahead.Seek(99'000));
  ExpectFramesFrom(ahead, 99'000, 1000, 4096);
  std::vector<float> block(64);
  EXPECT_EQ(ahead.Read(block.data(), 64), 0);
  EXPECT_EQ(ahead.Read(block.data(), 64), 0);
  EXPECT_DOUBLE_EQ(ahead.NextFrameSeconds(), 100'000.0 / kRate);

  ahead.Stop();
  EXPECT_FALSE(ahead.running());
}

TEST(DecodeAheadTest, AStallIsPassedOnOnceAndAFailureForGood) {
  NumberedSource input(50'000);
  input.Stall(2);
  input.FailFrom(20'000);
  DecodeAhead ahead(input);
  ahead.Start();
  std::vector<float> block(1000);
  // Nothing yet, as a stream says: the reader hears it as the input would have told it.
  int stalls = 0;
  std::int64_t got = 0;
  while ((got = ahead.Read(block.data(), 1000)) < 0) {
    EXPECT_EQ(LastError(), kErrorNotAvailable);
    ASSERT_LE(++stalls, 2);
  }
  EXPECT_EQ(stalls, 2);
  EXPECT_EQ(block[0], 0.0f) << "nothing was skipped while it stalled";
  ExpectFramesFrom(ahead, got, 20'000 - got, 1000);
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(ahead.Read(block.data(), 1000), -1);
    EXPECT_EQ(LastError(), kErrorFileForm);
  }
}

}  // namespace
}  // namespace kestrel::audio
