/*
 * Four FileEncoder implementations (WAV, MP3, Ogg Vorbis, FLAC) sit behind MakeFileEncoder. Each
 * one creates its file with an exclusive-create mode, so opening fails rather than overwriting an
 * existing file. Write takes interleaved float frames, Checkpoint pushes what is buffered out to
 * the file, and Close flushes the encoder and closes the file. The MP3 and Ogg encoders record a
 * failed write in ok_, which stays false for the rest of the recording, and Close returns it. The
 * destructors release whatever Close did not.
 */
#include <FLAC/stream_encoder.h>
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "audio/wav_writer.h"
#include "recording/file_encoder.h"

namespace kestrel {
namespace {

// Opens a new file for writing; fails when it exists already.
std::FILE* CreateNew(const std::filesystem::path& path, std::string* error,
                     const char* mode = "wbx") {
  // The "x" in the mode makes fopen fail when the path already exists, so a file that appears
  // between naming and opening is not truncated.
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file && error) *error = "cannot create " + path.string();
  return file;
}

// Clamps the sample, then scales it and rounds to the nearest integer: 0.5 becomes 16383.5, which
// rounds to 16384, and 1.7 clips to 32767. The result never goes below -32767.
std::int32_t ToPcm16(float sample) {
  const float clipped = std::clamp(sample, -1.0f, 1.0f);
  return static_cast<std::int32_t>(std::lrint(clipped * 32767.0f));
}

// ---- WAV: 16-bit PCM, the header's sizes refreshed at every checkpoint.
class WavEncoder final : public FileEncoder {
 public:
  // The bit rate is unused for WAV. The probe makes the exclusive-create check here, and the
  // writer then opens the empty file the probe left behind.
  bool Open(const std::filesystem::path& path, int sample_rate, int channels, int,
            std::string* error) override {
    // The writer creates the file; it must not exist yet.
    std::FILE* probe = CreateNew(path, error);
    if (!probe) return false;
    std::fclose(probe);
    if (!writer_.Open(path.string(), sample_rate, channels, audio::WavSampleFormat::kPcm16)) {
      if (error) *error = "cannot write " + path.string();
      return false;
    }
    return true;
  }
  bool Write(const float* samples, int frames) override { return writer_.Write(samples, frames); }
  // Called about once a second, so a file cut short still has header sizes that cover nearly
  // everything written.
  void Checkpoint() override { writer_.RefreshHeader(); }
  bool Close() override { return writer_.Close(); }

 private:
  audio::WavWriter writer_;
};

// ---- MP3: LAME at a constant bit rate.
class Mp3Encoder final : public FileEncoder {
 public:
  ~Mp3Encoder() override { Release(); }
  bool Open(const std::filesystem::path& path, int sample_rate, int channels, int bitrate,
            std::string* error) override {
    // Any other channel count is refused before LAME is set up, so Write only ever sees mono or
    // stereo.
    if (channels < 1 || channels > 2) {
      if (error) *error = "MP3 holds one or two channels";
      return false;
    }
    // When lame_init fails, `error` is left untouched.
    lame_ = lame_init();
    if (!lame_) return false;
    channels_ = channels;
    lame_set_in_samplerate(lame_, sample_rate);
    lame_set_out_samplerate(lame_, sample_rate);
    lame_set_num_channels(lame_, channels);
    lame_set_mode(lame_, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame_, vbr_off);
    lame_set_brate(lame_, bitrate);
    lame_set_bWriteVbrTag(lame_, 0);  // constant rate: nothing to patch at the end
    lame_set_quality(lame_, 5);
    if (lame_init_params(lame_) < 0) {
      if (error) *error = "LAME refused the format";
      Release();
      return false;
    }
    file_ = CreateNew(path, error);
    if (!file_) {
      Release();
      return false;
    }
    return true;
  }
  bool Write(const float* samples, int frames) override {
    if (!file_) return false;
    // Sized to frames × 5/4 + 7200 bytes, the bound this code allows for one call. For example,
    // 4411 frames need 5513 + 7200 = 12713 bytes.
    output_.resize(static_cast<std::size_t>(frames) * 5 / 4 + 7200);
    int bytes = 0;
    if (channels_ == 2) {
      bytes = lame_encode_buffer_interleaved_ieee_float(lame_, samples, frames, output_.data(),
                                                        static_cast<int>(output_.size()));
    } else {
      // The mono call takes separate left and right buffers, so the same samples are passed for
      // both.
      bytes = lame_encode_buffer_ieee_float(lame_, samples, samples, frames, output_.data(),
                                            static_cast<int>(output_.size()));
    }
    return Put(bytes);
  }
  void Checkpoint() override {
    if (file_) std::fflush(file_);
  }
  // Starts from ok_ so that an earlier write failure is still reported. The final flush then
  // drains LAME's remaining frames into a 7200-byte buffer.
  bool Close() override {
    bool ok = ok_;
    if (file_) {
      output_.resize(7200);
      ok = Put(lame_encode_flush(lame_, output_.data(), static_cast<int>(output_.size()))) && ok;
      ok = std::fclose(file_) == 0 && ok;
      file_ = nullptr;
    }
    Release();
    return ok;
  }

 private:
  // A negative count is an encoder error, and a short fwrite is a disk error. Either one sets ok_
  // to false, and it is never set back to true.
  bool Put(int bytes) {
    if (bytes < 0) ok_ = false;
    if (bytes > 0 && std::fwrite(output_.data(), 1, static_cast<std::size_t>(bytes), file_) !=
                         static_cast<std::size_t>(bytes)) {
      ok_ = false;
    }
    return ok_;
  }
  // Used by the failure paths of Open, by Close and by the destructor. The null checks let it run
  // more than once.
  void Release() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (lame_) lame_close(lame_);
    lame_ = nullptr;
  }

  lame_global_flags* lame_ = nullptr;
  std::FILE* file_ = nullptr;
  int channels_ = 2;
  std::vector<unsigned char> output_;
  bool ok_ = true;
};

// ---- Ogg Vorbis: libvorbisenc at an average bit rate; a page is flushed at every checkpoint.
class OggEncoder final : public FileEncoder {
 public:
  ~OggEncoder() override { Release(); }
  bool Open(const std::filesystem::path& path, int sample_rate, int channels, int bitrate,
            std::string* error) override {
    // info_made_ is set straight away so that Release clears the info even when vorbis_encode_init
    // refuses the format.
    vorbis_info_init(&info_);
    info_made_ = true;
    // Passing -1 for the maximum and minimum asks only for an average rate, given in bits per
    // second: 128 kbps becomes 128000.
    if (vorbis_encode_init(&info_, channels, sample_rate, -1, static_cast<long>(bitrate) * 1000, -1) != 0) {
      if (error) *error = "the Vorbis encoder refused the format";
      Release();
      return false;
    }
    channels_ = channels;
    vorbis_comment_init(&comment_);
    vorbis_comment_add_tag(&comment_, "ENCODER", "Kestrel");
    vorbis_analysis_init(&state_, &info_);
    vorbis_block_init(&state_, &block_);
    // The Ogg stream's serial number comes from rand, seeded with the current time. This reseeds
    // rand for the whole process.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ogg_stream_init(&stream_, std::rand());
    encoder_made_ = true;
    file_ = CreateNew(path, error);
    if (!file_) {
      Release();
      return false;
    }
    // Vorbis needs its three header packets at the start of the stream, before any audio packet.
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&state_, &comment_, &header, &comments, &codebooks);
    ogg_stream_packetin(&stream_, &header);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    // The headers on pages of their own, as players expect.
    return FlushPages(true);
  }
  bool Write(const float* samples, int frames) override {
    if (!file_) return false;
    // Takes interleaved samples into one buffer per channel: for stereo, frame 3's right sample is
    // samples[3 × 2 + 1] = samples[7].
    float** buffer = vorbis_analysis_buffer(&state_, frames);
    for (int f = 0; f < frames; ++f) {
      for (int c = 0; c < channels_; ++c) buffer[c][f] = samples[f * channels_ + c];
    }
    vorbis_analysis_wrote(&state_, frames);
    return Drain();
  }
  void Checkpoint() override {
    if (!file_) return;
    FlushPages(true);
    std::fflush(file_);
  }
  bool Close() override {
    bool ok = ok_;
    if (file_) {
      // Writing zero frames marks the end of the stream, so Drain gets the last blocks and the
      // end-of-stream packet.
      vorbis_analysis_wrote(&state_, 0);
      ok = Drain() && ok;
      ok = FlushPages(true) && ok;
      ok = std::fclose(file_) == 0 && ok;
      file_ = nullptr;
    }
    Release();
    return ok;
  }

 private:
  // Each analysed block can give zero or more packets. Only full pages are written here, and
  // partial pages wait for the next Checkpoint or for Close.
  bool Drain() {
    while (vorbis_analysis_blockout(&state_, &block_) == 1) {
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&state_, &packet) == 1) {
        ogg_stream_packetin(&stream_, &packet);
        FlushPages(false);
      }
    }
    return ok_;
  }
  // With force set, ogg_stream_flush also writes a partly filled page. Without it,
  // ogg_stream_pageout writes only pages the library considers complete.
  bool FlushPages(bool force) {
    ogg_page page;
    while (force ? ogg_stream_flush(&stream_, &page) : ogg_stream_pageout(&stream_, &page)) {
      if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file_) !=
              static_cast<std::size_t>(page.header_len) ||
          std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file_) !=
              static_cast<std::size_t>(page.body_len)) {
        ok_ = false;
      }
    }
    return ok_;
  }
  // The encoder state is cleared before the info it was built from, and only when Open got far
  // enough to create it.
  void Release() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (encoder_made_) {
      ogg_stream_clear(&stream_);
      vorbis_block_clear(&block_);
      vorbis_dsp_clear(&state_);
      vorbis_comment_clear(&comment_);
      encoder_made_ = false;
    }
    if (info_made_) vorbis_info_clear(&info_);
    info_made_ = false;
  }

  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state state_{};
  vorbis_block block_{};
  ogg_stream_state stream_{};
  bool info_made_ = false, encoder_made_ = false;
  std::FILE* file_ = nullptr;
  int channels_ = 2;
  bool ok_ = true;
};

// ---- FLAC: libFLAC, 16 bits, written frame by frame.
class FlacEncoder final : public FileEncoder {
 public:
  // When Close was not called, finish still writes the remaining audio and closes the file the
  // encoder was given.
  ~FlacEncoder() override {
    if (encoder_) {
      FLAC__stream_encoder_finish(encoder_);
      FLAC__stream_encoder_delete(encoder_);
    }
  }
  bool Open(const std::filesystem::path& path, int sample_rate, int channels, int,
            std::string* error) override {
    // When FLAC__stream_encoder_new fails, `error` is left untouched.
    encoder_ = FLAC__stream_encoder_new();
    if (!encoder_) return false;
    channels_ = channels;
    FLAC__stream_encoder_set_channels(encoder_, static_cast<unsigned>(channels));
    FLAC__stream_encoder_set_bits_per_sample(encoder_, 16);
    FLAC__stream_encoder_set_sample_rate(encoder_, static_cast<unsigned>(sample_rate));
    FLAC__stream_encoder_set_compression_level(encoder_, 5);
    // Readable too: libFLAC goes back to the stream header at the end to fill in the length.
    std::FILE* file = CreateNew(path, error, "w+bx");
    if (!file) return false;
    file_ = file;
    // The encoder owns the file from here and closes it when finished.
    if (FLAC__stream_encoder_init_FILE(encoder_, file, nullptr, nullptr) !=
        FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
      if (error) *error = "the FLAC encoder refused the format";
      // Initialisation failed, so the encoder never took the file, and it is closed here instead.
      std::fclose(file);
      file_ = nullptr;
      return false;
    }
    return true;
  }
  bool Write(const float* samples, int frames) override {
    // FLAC is fed 16-bit integers held in 32-bit slots. A stereo call of 100 frames converts 200
    // samples.
    pcm_.resize(static_cast<std::size_t>(frames) * channels_);
    for (std::size_t i = 0; i < pcm_.size(); ++i) pcm_[i] = ToPcm16(samples[i]);
    return FLAC__stream_encoder_process_interleaved(encoder_, pcm_.data(), static_cast<unsigned>(frames));
  }
  // Flushes the stdio buffer of the file libFLAC writes through.
  void Checkpoint() override {
    if (file_) std::fflush(file_);
  }
  bool Close() override {
    // Cleared first, because FLAC__stream_encoder_finish closes the file and the pointer must not
    // be flushed after that.
    file_ = nullptr;
    if (!encoder_) return false;
    const bool ok = FLAC__stream_encoder_finish(encoder_);
    FLAC__stream_encoder_delete(encoder_);
    encoder_ = nullptr;
    return ok;
  }

 private:
  FLAC__StreamEncoder* encoder_ = nullptr;
  std::FILE* file_ = nullptr;  // the encoder's, kept to flush it
  int channels_ = 2;
  std::vector<FLAC__int32> pcm_;
};

}  // namespace

// Any value outside the enum also gets a WAV encoder.
std::unique_ptr<FileEncoder> MakeFileEncoder(RecordingFormat format) {
  switch (format) {
    case RecordingFormat::kMp3: return std::make_unique<Mp3Encoder>();
    case RecordingFormat::kOgg: return std::make_unique<OggEncoder>();
    case RecordingFormat::kFlac: return std::make_unique<FlacEncoder>();
    case RecordingFormat::kWav: break;
  }
  return std::make_unique<WavEncoder>();
}

}  // namespace kestrel
