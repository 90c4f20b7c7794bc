/*
 * Holds one process-wide impulse response in a function-local static. LoadImpulseResponse replaces
 * it only when reading succeeds. MakeConvolutionState resamples it and builds a shared kernel,
 * which it reuses while the rate stays the same. Each state shares that kernel and has its own
 * delay lines.
 */
#include "effects/loaded_impulse_response.h"

#include <utility>

#include "diag/logger.h"
#include "effects/impulse_response.h"

namespace kestrel {
namespace {

struct LoadedResponse {
  std::string tried;
  std::shared_ptr<const ImpulseResponse> response;
  std::shared_ptr<const ConvolutionKernel> kernel;  // for the last rate asked
};

LoadedResponse& Loaded() {
  static LoadedResponse loaded;
  return loaded;
}

}  // namespace

ImpulseLoad LoadImpulseResponse(const std::string& path) {
  LoadedResponse& loaded = Loaded();
  // Recorded before reading, so a failed path is reported too.
  loaded.tried = path;
  std::optional<ImpulseResponse> response = ReadImpulseResponse(path);
  if (!response) {
    LogFormat("EFFECTS", "impulse response not loaded: %s", path.c_str());
    return ImpulseLoad::kFailed;
  }
  const bool shortened = response->shortened;
  LogFormat("EFFECTS", "impulse response %s: %d frames at %d Hz, %d channels%s", path.c_str(),
            response->frames(), response->sample_rate, response->file_channels,
            shortened ? " (cut to 20 s)" : "");
  loaded.response = std::make_shared<const ImpulseResponse>(std::move(*response));
  // The next MakeConvolutionState builds a kernel from the new response; states already made keep
  // the old kernel through their shared pointer.
  loaded.kernel.reset();
  return shortened ? ImpulseLoad::kLoadedShortened : ImpulseLoad::kLoaded;
}

std::string LoadedImpulseResponsePath() {
  const LoadedResponse& loaded = Loaded();
  return loaded.response ? loaded.response->path : std::string();
}

std::string LastImpulseResponseTried() { return Loaded().tried; }

std::unique_ptr<ConvolutionState> MakeConvolutionState(int sample_rate) {
  LoadedResponse& loaded = Loaded();
  if (!loaded.response || sample_rate <= 0) return nullptr;
  // Asking for 44100 and then 48000 rebuilds the kernel; asking for 48000 again reuses it.
  if (!loaded.kernel || loaded.kernel->sample_rate != sample_rate) {
    const ImpulseResponse at_rate = ResampleImpulseResponse(*loaded.response, sample_rate);
    loaded.kernel = MakeConvolutionKernel(at_rate.left.data(), at_rate.right.data(), at_rate.frames(), sample_rate);
  }
  return std::make_unique<ConvolutionState>(loaded.kernel);
}

// Drops the response, the kernel and the last path tried.
void UnloadImpulseResponseForTesting() { Loaded() = LoadedResponse{}; }

}  // namespace kestrel
