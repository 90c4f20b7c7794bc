// Records three seconds of a 440 Hz tone through the recording writer into the file named on the
// command line, in the format given (0 WAV, 1 MP3, 2 OGG, 3 FLAC), says "ready" once the encoder
// thread has had time to put it on the disk (it does so at least once a second), and then waits to be killed: what a crash or power
// loss in the middle of a recording leaves behind.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "recording/file_encoder.h"
#include "recording/recording_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  using namespace kestrel;
  const auto format = static_cast<RecordingFormat>(std::atoi(argv[1]));
  constexpr int kRate = 44100;
  auto encoder = MakeFileEncoder(format);
  std::string error;
  if (!encoder->Open(argv[2], kRate, 2, 192, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto* writer = new RecordingWriter(std::move(encoder), kRate, 2, nullptr);  // never finished
  std::vector<float> tone(2 * kRate / 10);
  for (int piece = 0; piece < 30; ++piece) {
    for (int f = 0; f < kRate / 10; ++f) {
      const double t = static_cast<double>(piece * (kRate / 10) + f) / kRate;
      tone[2 * f] = tone[2 * f + 1] = static_cast<float>(0.25 * std::sin(2 * 3.141592653589793 * 440 * t));
    }
    writer->Write(tone.data(), kRate / 10, 2, kRate);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
