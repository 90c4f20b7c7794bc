/*
 * Writes float samples through WavWriter and reads the files back. One pass goes through the test
 * WAV reader to check the rate, channel count, frame count and values for 16-bit PCM and 32-bit
 * float. Another reads raw bytes to check the 16-bit conversion of clipped, infinite, NaN and
 * rounded samples wherever they fall in a block. A third checks what the writer refuses. Write
 * counts frames of interleaved samples, so a stereo frame takes two floats, and each file is read
 * only after Close.
 */
#include "audio/wav_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/support/wav_reader.h"
#include "support/temp_folder.h"

namespace kestrel::audio {
namespace {

TEST(WavWriterTest, WritesPcmAndFloatThatReadBackWithTheirFormat) {
  test::TempFolder temp;
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f, 0.25f};
  for (const auto format : {WavSampleFormat::kPcm16, WavSampleFormat::kFloat32}) {
    const auto file = temp.path() / "out.wav";
    WavWriter writer;
    ASSERT_TRUE(writer.Open(file.string(), 22050, 2, format));
    // Three stereo frames take samples 0 to 5; the next write of one frame starts at index 6 and
    // takes samples 6 and 7, so all eight land in order as four frames.
    ASSERT_TRUE(writer.Write(samples.data(), 3));
    ASSERT_TRUE(writer.Write(samples.data() + 6, 1));
    EXPECT_EQ(writer.frames_written(), 4);
    ASSERT_TRUE(writer.Close());
    const auto wav = test::ReadWav(file);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->sample_rate, 22050);
    EXPECT_EQ(wav->channels, 2);
    ASSERT_EQ(wav->frames(), 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Only 16-bit PCM limits values to [-1, 1], so 2.0 and -3.0 read back as 1 and -1; float
      // keeps them as written.
      const float expected = format == WavSampleFormat::kPcm16
                                 ? std::clamp(samples[i], -1.0f, 1.0f)  // clipped, not wrapped
                                 : samples[i];
      // A tolerance of one 16-bit step covers the rounding of PCM; float values must match within
      // it too.
      EXPECT_NEAR(wav->samples[i], expected, 1.0 / 32767) << i;
    }
    // A 44-byte header plus eight samples of 2 or 4 bytes gives 60 or 76 bytes, so nothing else is
    // written after the data.
    EXPECT_EQ(test::ReadWholeFile(file).size(),
              44u + 8u * (format == WavSampleFormat::kPcm16 ? 2 : 4));
  }
}

// A long block goes through the vector conversion, its last few samples through the scalar one:
// both must give the same 16-bit values for every kind of sample, wherever it falls.
TEST(WavWriterTest, SixteenBitSamplesAreRoundedClippedAndCleanedAlikeEverywhereInABlock) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float sample;
    std::int16_t written;
  };
  // Both signs scale by 32767, so -1 gives -32767 and not -32768. NaN gives 0. The values round to
  // nearest: 100.3/32767 gives 100 and -100.7/32767 gives -101.
  const Case cases[] = {
      {0.0f, 0},           {1.0f, 32767},         {-1.0f, -32767},       {2.0f, 32767},
      {-3.0f, -32767},     {kInf, 32767},         {-kInf, -32767},       {std::nanf(""), 0},
      {100.0f / 32767, 100}, {-100.0f / 32767, -100}, {100.3f / 32767, 100}, {-100.7f / 32767, -101},
  };
  // 1003 stereo frames make 2006 samples.
  constexpr int kFrames = 1003;  // odd: the last samples are converted one by one
  test::TempFolder temp;
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    // The 0.25 filler around each case reads back as 8192 (0.25 × 32767 = 8191.75, rounded up).
    std::vector<float> samples(2 * kFrames, 0.25f);
    // The case at positions the vector code and the scalar tail each take.
    for (const int at : {0, 5, 7, 1000, 1995, 2 * kFrames - 1}) samples[static_cast<std::size_t>(at)] = cases[c].sample;
    const auto file = temp.path() / "block.wav";
    WavWriter writer;
    ASSERT_TRUE(writer.Open(file.string(), 44100, 2));
    ASSERT_TRUE(writer.Write(samples.data(), kFrames));
    ASSERT_TRUE(writer.Close());
    const std::string bytes = test::ReadWholeFile(file);
    // Two channels of 2 bytes make 4 bytes per frame: 44 + 4 × 1003 = 4056 bytes.
    ASSERT_EQ(bytes.size(), 44u + 4u * kFrames);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto low = static_cast<unsigned char>(bytes[44 + 2 * i]);
      const auto high = static_cast<unsigned char>(bytes[45 + 2 * i]);
      // Samples are little-endian: the low byte comes first, then the two bytes are joined and
      // read as signed.
      const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
      const std::int16_t expected = samples[i] == 0.25f ? 8192 : cases[c].written;
      ASSERT_EQ(value, expected) << "case " << c << ", sample " << i;
    }
  }
}

TEST(WavWriterTest, RefusesWhatItCannotWrite) {
  WavWriter writer;
  // Open fails when the folder does not exist and when the sample rate is zero.
  EXPECT_FALSE(writer.Open("/nonexistent-folder/out.wav", 44100, 2));
  EXPECT_FALSE(writer.Open("/tmp/kestrel-wav-writer-test.wav", 0, 2));
  // A writer that never opened refuses to write, yet closing it still succeeds.
  EXPECT_FALSE(writer.Write(nullptr, 1));
  EXPECT_TRUE(writer.Close());
}

}  // namespace
}  // namespace kestrel::audio
