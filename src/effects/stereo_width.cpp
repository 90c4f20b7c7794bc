/*
 * Widens or narrows stereo by rescaling each frame's side signal around its mid, with width_ taken
 * from the effect values.
 */
#include "effects/stereo_width.h"

namespace kestrel {

void StereoWidth::ReadParameters(const EffectValues& values) { width_ = ValueOf(values, 26) / 100.0f; }

void StereoWidth::ProcessPiece(float* samples, int frames) {
  if (channels() != 2 || width_ == 1.0f) return;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + 2 * f;
    // For L = 1, R = 0 at width 0 both become 0.5; at 200 they become 1.5 and −0.5.
    const float side = (frame[0] - frame[1]) * 0.5f * width_;
    const float mid = (frame[0] + frame[1]) * 0.5f;
    frame[0] = mid + side;
    frame[1] = mid - side;
  }
}

}  // namespace kestrel
