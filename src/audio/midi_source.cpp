// MIDI files synthesised with FluidSynth.
//
// The player is timed by the samples the synthesiser renders (not the wall clock), so a render
// is the same every time. The length is found at open by playing the file through a second
// synthesiser with no SoundFont (events only, nothing to synthesise), counting frames until the
// player has played the last event. Seeking forward renders and drops the frames in between; seeking backward
// starts a fresh synthesiser and player and renders up to the target, so a seek lands exactly
// where a straight render is (fluid_player_seek is not used: it jumps by ticks and loses the
// notes already sounding at the target).
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "audio/audio_error.h"
#include "audio/byte_reader.h"
#include "audio/file_sources.h"
#include "audio/fluidsynth_library.h"
#include "audio/library_logs.h"

namespace kestrel::audio {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// FluidSynth renders and runs the player's timer in blocks of this many frames.
constexpr int kSynthBlock = 64;
// Longest file we measure (a player that never ends, e.g. a broken file, is cut here).
constexpr std::int64_t kMaxFrames = std::int64_t{6} * 3600 * kSampleRate;
constexpr std::int64_t kMaxFileBytes = 64 << 20;

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// A whole Standard MIDI File: the header chunk, then as many chunks as it names tracks, each
// within the file. FluidSynth loads files lazily and plays a cut one as silence, so a damaged
// file is refused here instead.
bool IsWholeStandardMidi(std::string_view bytes) {
  if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd") return false;
  const std::uint32_t header_size = BigEndian32(bytes, 4);
  if (header_size < 6 || header_size > bytes.size() - 8) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int tracks = (p[10] << 8) | p[11];
  if (tracks == 0) return false;
  std::size_t at = 8 + header_size;
  for (int found = 0; found < tracks;) {
    if (bytes.size() - at < 8) return false;
    const std::uint32_t size = BigEndian32(bytes, at + 4);
    if (size > bytes.size() - at - 8) return false;
    if (bytes.substr(at, 4) == "MTrk") ++found;
    at += 8 + size;
  }
  return true;
}

// A Standard MIDI File, or the one inside a RIFF "RMID" file; empty when it is neither.
std::string StandardMidiBytes(std::string bytes) {
  if (bytes.compare(0, 4, "MThd") == 0) return IsWholeStandardMidi(bytes) ? bytes : std::string();
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "RMID") != 0) {
    return {};
  }
  std::size_t at = 12;
  // The pad byte of an odd-sized last chunk may be missing: never step past the end.
  while (at <= bytes.size() && bytes.size() - at >= 8) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const std::size_t size = p[4] | (p[5] << 8) | (p[6] << 16) | (std::size_t{p[7]} << 24);
    if (size > bytes.size() - at - 8) return {};
    if (bytes.compare(at, 4, "data") == 0) {
      std::string inner = bytes.substr(at + 8, size);
      return IsWholeStandardMidi(inner) ? inner : std::string();
    }
    at += 8 + size + (size & 1);  // chunks are padded to an even size
  }
  return {};
}

// One synthesiser playing the file from its start.
class MidiRender {
 public:
  explicit MidiRender(const FluidSynthFunctions& fluid) : fluid_(fluid) {}
  MidiRender(const MidiRender&) = delete;
  MidiRender& operator=(const MidiRender&) = delete;
  ~MidiRender() { Free(); }

  // `soundfont` empty: events only, no sound (used to measure the length).
  bool Start(const std::string& midi, const std::string& soundfont, int max_voices, bool sinc,
             bool effects) {
    Free();
    settings_ = fluid_.new_settings();
    if (!settings_) return false;
    fluid_.settings_setnum(settings_, "synth.sample-rate", kSampleRate);
    fluid_.settings_setint(settings_, "synth.polyphony", std::clamp(max_voices, 1, 65535));
    fluid_.settings_setint(settings_, "synth.reverb.active", effects ? 1 : 0);
    fluid_.settings_setint(settings_, "synth.chorus.active", effects ? 1 : 0);
    fluid_.settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_.settings_setint(settings_, "synth.threadsafe-api", 0);
    fluid_.settings_setstr(settings_, "player.timing-source", "sample");
    synth_ = fluid_.new_synth(settings_);
    if (!synth_) return false;
    if (!soundfont.empty() && LooksLikeSoundFont(soundfont)) {
      // A SoundFont that does not load leaves the synthesiser silent, as with none.
      fluid_.synth_sfload(synth_, soundfont.c_str(), 1);
    }
    if (sinc) fluid_.synth_set_interp_method(synth_, -1, FLUID_INTERP_HIGHEST);
    player_ = fluid_.new_player(synth_);
    if (!player_) return false;
    if (fluid_.player_add_mem(player_, midi.data(), midi.size()) != FLUID_OK) return false;
    return fluid_.player_play(player_) == FLUID_OK;
  }

  bool Done() const { return fluid_.player_get_status(player_) == FLUID_PLAYER_DONE; }

  // Renders `frames` interleaved stereo frames (nullptr: rendered and dropped).
  bool Render(float* out, std::int64_t frames) {
    std::array<float, 4096 * kChannels> scratch;
    while (frames > 0) {
      const int count = static_cast<int>(std::min<std::int64_t>(frames, 4096));
      float* target = out ? out : scratch.data();
      if (fluid_.synth_write_float(synth_, count, target, 0, 2, target, 1, 2) != FLUID_OK) {
        return false;
      }
      if (out) out += static_cast<std::ptrdiff_t>(count) * kChannels;
      frames -= count;
    }
    return true;
  }

  // Frames until the player has played the file's last event, found to the synthesiser's
  // block. (FluidSynth's player reports itself done only two seconds later, for the notes'
  // release; the file ends, as other players count it, at its last event.)
  std::int64_t MeasureLength() {
    std::array<float, kSynthBlock * kChannels> block;
    std::int64_t frames = 0;
    while (!Done() && frames < kMaxFrames) {
      const int total_ticks = fluid_.player_get_total_ticks(player_);
      if (total_ticks > 0 && fluid_.player_get_current_tick(player_) >= total_ticks) break;
      if (fluid_.synth_write_float(synth_, kSynthBlock, block.data(), 0, 2, block.data(), 1, 2) !=
          FLUID_OK) {
        return -1;
      }
      frames += kSynthBlock;
    }
    return frames;
  }

 private:
  // In reverse: the player before the synthesiser before its settings.
  void Free() {
    if (player_) fluid_.delete_player(player_);
    if (synth_) fluid_.delete_synth(synth_);
    if (settings_) fluid_.delete_settings(settings_);
    player_ = nullptr;
    synth_ = nullptr;
    settings_ = nullptr;
  }

  FluidSynthFunctions fluid_;  // a copy: the functions stay while FluidSynth stays loaded
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
};

class MidiSource final : public Source {
 public:
  MidiSource(const FluidSynthFunctions& fluid, std::string midi, std::string soundfont,
             int max_voices, bool sinc, std::int64_t length)
      : fluid_(fluid),
        midi_(std::move(midi)),
        soundfont_(std::move(soundfont)),
        max_voices_(max_voices),
        sinc_(sinc),
        length_(length) {}

  bool Restart() {
    render_ = std::make_unique<MidiRender>(fluid_);
    position_ = 0;
    return render_->Start(midi_, soundfont_, max_voices_, sinc_, true);
  }

  SourceFormat Format() const override { return {kSampleRate, kChannels}; }

  std::int64_t Read(float* out, std::int64_t frames) override {
    if (frames < 0 || (frames > 0 && !out)) {
      Fail(kErrorIllegalParam);
      return -1;
    }
    const std::int64_t count = std::min(frames, length_ - position_);
    if (count > 0 && !render_->Render(out, count)) {
      Fail(kErrorUnknown);
      return -1;
    }
    position_ += std::max<std::int64_t>(count, 0);
    ClearError();
    return std::max<std::int64_t>(count, 0);
  }

  bool Seek(std::int64_t frame) override {
    if (frame < 0 || frame > length_) return Fail(kErrorPosition);
    if (frame < position_ && !Restart()) return Fail(kErrorPosition);
    if (!render_->Render(nullptr, frame - position_)) return Fail(kErrorPosition);
    position_ = frame;
    ClearError();
    return true;
  }

  std::int64_t LengthFrames() const override { return length_; }
  double NextFrameSeconds() const override {
    return static_cast<double>(position_) / kSampleRate;
  }
  double BitrateKbps() const override {
    if (length_ <= 0) return 0;
    return static_cast<double>(midi_.size()) * 8 * kSampleRate / length_ / 1000.0;
  }
  std::string CodecName() const override { return "MIDI"; }

 private:
  FluidSynthFunctions fluid_;
  std::string midi_;
  std::string soundfont_;
  int max_voices_;
  bool sinc_;
  std::int64_t length_;
  std::unique_ptr<MidiRender> render_;
  std::int64_t position_ = 0;
};

// The whole file, read to its end (a named pipe has no size to ask for first).
std::optional<std::string> ReadWhole(const std::string& path) {
  auto reader = OpenFileReader(path);
  if (!reader || reader->Size() > kMaxFileBytes) return std::nullopt;
  std::string bytes;
  if (reader->Size() > 0) bytes.reserve(static_cast<std::size_t>(reader->Size()));
  char block[64 * 1024];
  for (;;) {
    const std::int64_t got = reader->Read(block, sizeof block);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(got));
    if (static_cast<std::int64_t>(bytes.size()) > kMaxFileBytes) return std::nullopt;
  }
}

}  // namespace

bool LooksLikeSoundFont(const std::string& path) {
  auto reader = OpenFileReader(path);
  char header[12] = {};
  if (!reader || reader->Read(header, sizeof header) != sizeof header) return false;
  const std::string_view view(header, sizeof header);
  return view.substr(0, 4) == "RIFF" && (view.substr(8, 4) == "sfbk" || view.substr(8, 4) == "DLS ");
}

std::unique_ptr<Source> OpenMidiSource(const std::string& path, const std::string& soundfont,
                                       int max_voices, bool sinc) {
  RouteLibraryLogs();
  auto bytes = ReadWhole(path);
  if (!bytes) {
    Fail(kErrorFileOpen);
    return nullptr;
  }
  std::string midi = StandardMidiBytes(std::move(*bytes));
  if (midi.empty()) {
    Fail(kErrorFileForm);
    return nullptr;
  }
  const FluidSynthFunctions* fluid = FluidSynth();
  if (!fluid) {
    Fail(kErrorCodec);  // FluidSynth is missing: the log says why
    return nullptr;
  }
  MidiRender measure(*fluid);
  if (!measure.Start(midi, {}, max_voices, false, false)) {
    Fail(kErrorFileForm);
    return nullptr;
  }
  const std::int64_t length = measure.MeasureLength();
  if (length < 0) {
    Fail(kErrorFileForm);
    return nullptr;
  }
  auto source = std::make_unique<MidiSource>(*fluid, std::move(midi), soundfont, max_voices, sinc, length);
  if (!source->Restart()) {
    Fail(kErrorFileForm);
    return nullptr;
  }
  ClearError();
  return source;
}

}  // namespace kestrel::audio
