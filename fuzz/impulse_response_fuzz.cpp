// The impulse-response loader over any bytes in a file named .wav, as a user might pick one:
// decoded, cut to length, taken to the stream's rate and made into a convolution state.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "effects/loaded_impulse_response.h"
#include "effects/impulse_response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/kestrel_ir_fuzz_" + std::to_string(getpid()) + ".wav";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const auto response = kestrel::ReadImpulseResponse(path);
  // Taking a long response to another rate is slow but sound; keep the runs quick.
  if (response && response->frames() <= 48000) {
    kestrel::ResampleImpulseResponse(*response, 44100);
    if (kestrel::LoadImpulseResponse(path) != kestrel::ImpulseLoad::kFailed) {
      kestrel::MakeConvolutionState(44100);
    }
  }
  std::remove(path.c_str());
  return 0;
}
