#pragma once

#include <memory>
#include <string>

#include "effects/convolution_reverb.h"

// The convolution reverb's impulse response: one for the process, loaded from the file the user
// chose and kept across streams and switching the effect off and on. User-interface thread.
namespace kestrel {

enum class ImpulseLoad { kFailed, kLoaded, kLoadedShortened };

// Reads the response at `path` and makes it the one in use. When it cannot be read the previous
// one (if any) stays. Running stages are not told: see UseImpulseResponse (effect_chain.h).
ImpulseLoad LoadImpulseResponse(const std::string& path);
// The path of the response in use, empty when none is loaded.
std::string LoadedImpulseResponsePath();
// The last path LoadImpulseResponse was given, whether or not it loaded.
std::string LastImpulseResponseTried();
// A fresh state for a stream at `sample_rate`: the response taken to that rate (done once per
// rate and kept), empty delay lines. Nothing when no response is loaded.
std::unique_ptr<ConvolutionState> MakeConvolutionState(int sample_rate);
// Forgets the loaded response (tests).
void UnloadImpulseResponseForTesting();

}  // namespace kestrel
