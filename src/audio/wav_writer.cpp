/*
 * Writes a RIFF/WAVE file as samples arrive: a 44-byte header whose two size fields start as
 * placeholders, then interleaved float samples stored as little-endian 16-bit PCM or 32-bit float.
 * Open must come first; Write, RefreshHeader and Close share file_, channels_, format_,
 * frames_written_ and failed_. Once failed_ is set, Write and RefreshHeader return false and Close
 * skips the size patch. PatchHeader seeks back to offsets 4 and 40, so RefreshHeader seeks to the
 * end again before the next Write appends.
 */
#include "audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrel::audio {

namespace {

constexpr long kRiffSizeOffset = 4;
// The data chunk's size field: 12 bytes of RIFF header and 24 of fmt chunk put "data" at 36 and
// its size at 40.
constexpr long kDataSizeOffset = 40;
// Cap on sample bytes, so that the RIFF size (data bytes plus 36) still fits in 32 bits.
constexpr std::int64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 36;

void PutLe16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xff);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void PutLe32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
}

// One sample: scaled, clipped, NaN as 0, rounded to nearest (halves to even, as the vector
// code's conversion does).
std::int16_t ToPcm16(float sample) {
  float scaled = sample * 32767.0f;
  scaled = scaled == scaled ? scaled : 0.0f;
  // The range is clipped to ±32767, not down to -32768, so it stays symmetric: a sample of -1.5
  // scales to -49150.5 and becomes -32767.
  scaled = std::clamp(scaled, -32767.0f, 32767.0f);
  // nearbyint follows the current rounding mode, round-to-nearest-even by default: 0.5 scales to
  // 16383.5 and becomes 16384.
  return static_cast<std::int16_t>(std::nearbyint(scaled));
}

// `count` samples to 16-bit. A render converts tens of millions of them, and the compiler does
// not turn the scalar loop into vector code (float to integer conversion), so on x86 eight at a
// time by hand: scale, NaN masked to 0, clip, convert (round to nearest), pack.
void ToPcm16(const float* samples, std::int16_t* out, std::int64_t count) {
  std::int64_t i = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(32767.0f);
  const __m128 low = _mm_set1_ps(-32767.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  const auto convert = [&](__m128 value) {
    value = _mm_mul_ps(value, scale);
    // cmpord sets a lane to all ones unless it is NaN, where it is zero, so the AND clears only
    // the NaN lanes.
    value = _mm_and_ps(value, _mm_cmpord_ps(value, value));  // NaN to 0
    // cvtps_epi32 rounds by the MXCSR mode, nearest-even by default, as the scalar path does.
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(value, low), high));
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i first = convert(_mm_loadu_ps(samples + i));
    const __m128i second = convert(_mm_loadu_ps(samples + i + 4));
    // packs_epi32 saturates to 16 bits, which leaves these already-clipped values unchanged, and
    // keeps the lane order: the four from `first`, then the four from `second`.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(first, second));
  }
#endif
  // The tail of fewer than eight samples, or every sample when SSE2 is absent.
  for (; i < count; ++i) out[i] = ToPcm16(samples[i]);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int sample_rate, int channels,
                     WavSampleFormat format) {
  Close();
  // With at most 64 channels, block_align is at most 4 × 64 = 256, so it fits its 16-bit field.
  if (sample_rate <= 0 || channels <= 0 || channels > 64) return false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  // Large writes: the stdio default of one page would make a system call per block mixed.
  std::setvbuf(file_, nullptr, _IOFBF, std::size_t{1} << 20);
  channels_ = channels;
  format_ = format;
  frames_written_ = 0;
  failed_ = false;

  // Stereo 16-bit at 44100 Hz gives block_align 4 and a byte rate of 44100 × 4 = 176400.
  const std::uint16_t bytes_per_sample = format == WavSampleFormat::kPcm16 ? 2 : 4;
  const std::uint16_t block_align = static_cast<std::uint16_t>(bytes_per_sample * channels);
  std::array<unsigned char, 44> header{};
  std::memcpy(header.data(), "RIFF", 4);
  // 36 is the RIFF size of a file whose data chunk is still empty; PatchHeader overwrites it.
  PutLe32(header.data() + 4, 36);
  std::memcpy(header.data() + 8, "WAVEfmt ", 8);
  PutLe32(header.data() + 16, 16);
  // Format tag 1 is integer PCM and 3 is IEEE float.
  PutLe16(header.data() + 20, format == WavSampleFormat::kPcm16 ? 1 : 3);
  PutLe16(header.data() + 22, static_cast<std::uint16_t>(channels));
  PutLe32(header.data() + 24, static_cast<std::uint32_t>(sample_rate));
  PutLe32(header.data() + 28, static_cast<std::uint32_t>(sample_rate) * block_align);
  PutLe16(header.data() + 32, block_align);
  PutLe16(header.data() + 34, static_cast<std::uint16_t>(bytes_per_sample * 8));
  std::memcpy(header.data() + 36, "data", 4);
  PutLe32(header.data() + 40, 0);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) failed_ = true;
  return !failed_;
}

bool WavWriter::Write(const float* samples, std::int64_t frames) {
  if (!file_ || failed_) return false;
  if (frames <= 0) return true;
  const int bytes_per_sample = format_ == WavSampleFormat::kPcm16 ? 2 : 4;
  // The check counts everything written so far plus this call. A call that would pass the cap
  // writes nothing and sets failed_, so every later Write is refused.
  if ((frames_written_ + frames) * channels_ * bytes_per_sample > kMaxDataBytes) {
    failed_ = true;  // a RIFF file cannot grow past 4 GiB
    return false;
  }
  // Converted in pieces on the stack: little-endian bytes whatever the machine.
  constexpr std::int64_t kPieceSamples = 8192;
  // Sized for 4-byte samples. Together with pcm16, that is 48 KiB on the stack per call.
  std::array<unsigned char, kPieceSamples * 4> bytes;
  std::array<std::int16_t, kPieceSamples> pcm16;
  std::int64_t remaining = frames * channels_;
  while (remaining > 0) {
    const std::int64_t count = std::min(remaining, kPieceSamples);
    const void* piece = bytes.data();
    // On a little-endian machine the int16 array's memory is already in the file's byte order, so
    // it is written as it is.
    if (format_ == WavSampleFormat::kPcm16 && std::endian::native == std::endian::little) {
      ToPcm16(samples, pcm16.data(), count);
      piece = pcm16.data();
    } else {
      for (std::int64_t i = 0; i < count; ++i) {
        if (format_ == WavSampleFormat::kPcm16) {
          PutLe16(bytes.data() + 2 * i, static_cast<std::uint16_t>(ToPcm16(samples[i])));
        } else {
          std::uint32_t bits;
          // memcpy takes the float's bit pattern without breaking aliasing rules; PutLe32 then
          // lays it out in little-endian order.
          std::memcpy(&bits, &samples[i], 4);
          PutLe32(bytes.data() + 4 * i, bits);
        }
      }
    }
    const std::size_t size = static_cast<std::size_t>(count * bytes_per_sample);
    if (std::fwrite(piece, 1, size, file_) != size) {
      failed_ = true;
      return false;
    }
    samples += count;
    remaining -= count;
  }
  frames_written_ += frames;
  return true;
}

bool WavWriter::PatchHeader() {
  const int bytes_per_sample = format_ == WavSampleFormat::kPcm16 ? 2 : 4;
  // The cast cannot truncate, because Write keeps the total at or below kMaxDataBytes.
  const auto data_bytes = static_cast<std::uint32_t>(frames_written_ * channels_ * bytes_per_sample);
  unsigned char value[4];
  PutLe32(value, data_bytes + 36);
  // 1000 stereo 16-bit frames give 4000 data bytes and a RIFF size of 4036.
  if (std::fseek(file_, kRiffSizeOffset, SEEK_SET) != 0 || std::fwrite(value, 1, 4, file_) != 4) {
    return false;
  }
  PutLe32(value, data_bytes);
  return std::fseek(file_, kDataSizeOffset, SEEK_SET) == 0 && std::fwrite(value, 1, 4, file_) == 4;
}

bool WavWriter::RefreshHeader() {
  if (!file_ || failed_) return false;
  // Seeking to the end makes the next Write append instead of overwriting the header. fflush hands
  // the 1 MiB stdio buffer to the system.
  const bool ok = PatchHeader() && std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
  if (!ok) failed_ = true;
  return ok;
}

bool WavWriter::Close() {
  if (!file_) return true;
  // A failed writer is closed without a patch, so the sizes stay as the last RefreshHeader left
  // them, or at their placeholders.
  bool ok = !failed_ && PatchHeader();
  // fclose flushes what is still buffered, so a failure there also makes Close return false.
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  return ok;
}

}  // namespace kestrel::audio
