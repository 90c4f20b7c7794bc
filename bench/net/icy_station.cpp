/*
 * Serves a looped MP3 as an ICY stream with in-band titles. Each connection to /stream gets the
 * headers, a burst of burst_bytes audio bytes at once, then audio paced in real time at the stated
 * bitrate. A BodyMaker per connection remembers where it is in the MP3 and how many audio bytes
 * have passed since the last metadata block, so successive Next calls continue one unbroken
 * stream. StartToneStation makes the tone MP3 once with ffmpeg into the cache, then starts a
 * station on it.
 */
#include "net/icy_station.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>
#include <vector>

#include "audio/bench_inputs.h"

namespace kestrel::bench {
namespace {

constexpr std::size_t kMetaint = 16000;
constexpr auto kPaceStep = std::chrono::milliseconds(20);
const std::string kTitle = "StreamTitle='Kestrel Bench - Tones';";

// The station's body from `offset` on for `count` audio bytes, with a metadata block after every
// kMetaint audio bytes counted from the start of the stream.
class BodyMaker {
 public:
  explicit BodyMaker(const std::string& mp3) : mp3_(mp3) {}
  std::string Next(std::size_t count) {
    std::string out;
    while (count > 0) {
      const std::size_t until_meta = kMetaint - since_meta_;
      // Each chunk stops at the next metadata point or at the MP3's end, so the wrap to zero and
      // the block insertion land exactly on those boundaries.
      const std::size_t take = std::min({count, until_meta, mp3_.size() - position_});
      out.append(mp3_, position_, take);
      position_ = (position_ + take) % mp3_.size();
      since_meta_ += take;
      count -= take;
      if (since_meta_ == kMetaint) {
        std::string block = kTitle;
        // The block is zero-padded to a multiple of 16 and preceded by its length in 16-byte
        // units: the 36-character title becomes 48 bytes behind a length byte of 3.
        block.resize((block.size() + 15) / 16 * 16, '\0');
        out.push_back(static_cast<char>(block.size() / 16));
        out += block;
        since_meta_ = 0;
      }
    }
    return out;
  }

 private:
  // Holds a reference, so the string must outlive the maker; here it is the station's own mp3_.
  const std::string& mp3_;
  std::size_t position_ = 0;
  std::size_t since_meta_ = 0;
};

}  // namespace

IcyStation::IcyStation(std::string mp3, int bitrate_kbps, std::size_t burst_bytes)
    : mp3_(std::move(mp3)), bitrate_kbps_(bitrate_kbps), burst_bytes_(burst_bytes) {
  server_.Handle("/stream", [this](const test::FixtureRequest&, test::FixtureConnection& c) {
    Serve(c);
  });
}

void IcyStation::Serve(test::FixtureConnection& connection) const {
  const std::string response = "ICY 200 OK\r\nicy-name: Kestrel Bench FM\r\nicy-br: " +
                               std::to_string(bitrate_kbps_) + "\r\nicy-metaint: " +
                               std::to_string(kMetaint) + "\r\nContent-Type: audio/mpeg\r\n\r\n";
  BodyMaker body(mp3_);
  if (!connection.Send(response) || !connection.Send(body.Next(burst_bytes_))) return;
  // Then real time: the bytes due since the burst, every step.
  const double bytes_per_second = bitrate_kbps_ * 1000.0 / 8.0;
  const auto start = std::chrono::steady_clock::now();
  std::size_t paced = 0;
  // Due bytes come from total elapsed time rather than per-step sums, so rounding never drifts: at
  // 128 kb/s (16,000 bytes/s), 20 ms gives 320 bytes.
  while (connection.Pause(static_cast<int>(kPaceStep.count()))) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto due = static_cast<std::size_t>(elapsed * bytes_per_second);
    if (due > paced && !connection.Send(body.Next(due - paced))) return;
    paced = due;
  }
}

std::unique_ptr<IcyStation> StartToneStation(const std::filesystem::path& cache) {
  constexpr int kBitrateKbps = 128;
  constexpr std::size_t kBurstBytes = 64 * 1024;  // Icecast's usual burst-on-connect
  const std::filesystem::path mp3 = cache / "station-128k.mp3";
  // Only a missing file is made, so later runs reuse the cached MP3.
  if (!std::filesystem::exists(mp3)) {
    std::vector<std::string> arguments = ToneSignalInput(120);
    arguments.insert(arguments.end(), {"-c:a", "libmp3lame", "-b:a", "128k"});
    if (!RunFfmpegTo(arguments, mp3)) return nullptr;
  }
  std::ifstream in(mp3, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto station = std::make_unique<IcyStation>(std::move(bytes), kBitrateKbps, kBurstBytes);
  if (!station->ok()) {
    std::cerr << "the station did not start\n";
    return nullptr;
  }
  return station;
}

}  // namespace kestrel::bench
