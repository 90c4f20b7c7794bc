/*
 * Runs the steps every stage shares before its own processing. It checks the format, sets denormal
 * flushing, rereads parameters when flagged, then feeds the buffer to ProcessPiece in pieces.
 */
#include "effects/dsp_stage.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define KESTREL_HAS_MXCSR 1
#endif

namespace kestrel {

#if defined(KESTREL_HAS_MXCSR)
// Flush-to-zero (bit 15) for results and denormals-are-zero (bit 6) for inputs.
constexpr unsigned kFlushDenormalBits = 0x8040u;
// The previous mode is saved so the destructor restores the caller's mode.
ScopedDenormalFlush::ScopedDenormalFlush() : previous_(_mm_getcsr()) {
  _mm_setcsr(previous_ | kFlushDenormalBits);
}
ScopedDenormalFlush::~ScopedDenormalFlush() { _mm_setcsr(previous_); }
#else
ScopedDenormalFlush::ScopedDenormalFlush() = default;
ScopedDenormalFlush::~ScopedDenormalFlush() = default;
#endif

void DspStage::Process(float* samples, int frames, int channels, int sample_rate) {
  // A call in a different format, or with no frames, leaves the buffer untouched.
  if (channels != channels_ || sample_rate != sample_rate_ || frames <= 0) return;
  const ScopedDenormalFlush flush;
  // The exchange clears the flag as it reads it. A change stored during ReadParameters raises the
  // flag again for the next call.
  if (read_every_call_ || changed_.exchange(false, std::memory_order_acq_rel)) {
    ReadParameters(values_);
  }
  for (int done = 0; done < frames;) {
    const int piece = std::min(frames - done, kDspPieceFrames);
    // 10000 frames run as pieces of 4096, 4096 and 1808. The offset is widened before multiplying
    // by channels.
    ProcessPiece(samples + static_cast<long long>(done) * channels, piece);
    done += piece;
  }
}

float DecibelsToGain(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

}  // namespace kestrel
