#include "effects/center_cancel.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace kestrel {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = CenterCancel::kFrameLength;
constexpr int kH = CenterCancel::kHop;

static_assert(sizeof(std::complex<float>) == sizeof(AVComplexFloat));

}  // namespace

CenterCancel::CenterCancel(const EffectValues& values, int sample_rate, int channels)
    : DspStage(values, sample_rate, channels),
      window_(kN),
      synthesis_(kN),
      input_left_(kN),
      input_right_(kN),
      output_left_(2 * kN),
      output_right_(2 * kN) {
  ReadOnEveryCall();
  for (int i = 0; i < kN; ++i) {
    window_[i] = static_cast<float>((1.0 - std::cos(2.0 * kPi * i / (kN - 1))) / 2.0);
  }
  // Each output sample is the sum over the N/H frames covering it of window² at positions H
  // apart; dividing by that sum makes the overlap-add exactly unity. (A fixed 0.5 would leave
  // the kept signal about 2.5 dB too quiet with this window and overlap.)
  for (int i = 0; i < kN; ++i) {
    double sum = 0.0;
    for (int j = i % kH; j < kN; j += kH) sum += static_cast<double>(window_[j]) * window_[j];
    synthesis_[i] = static_cast<float>(window_[i] / (sum * kN));  // also the inverse FFT's 1/N
  }
  spectrum_ = static_cast<Complex*>(av_calloc(kN, sizeof(Complex)));
  work_ = static_cast<Complex*>(av_calloc(kN, sizeof(Complex)));
  float unscaled = 1.0f;
  av_tx_init(&forward_, &forward_fn_, AV_TX_FLOAT_FFT, 0, kN, &unscaled, 0);
  av_tx_init(&inverse_, &inverse_fn_, AV_TX_FLOAT_FFT, 1, kN, &unscaled, 0);
}

CenterCancel::~CenterCancel() {
  av_tx_uninit(&forward_);
  av_tx_uninit(&inverse_);
  av_free(spectrum_);
  av_free(work_);
}

void CenterCancel::Reset() {
  std::fill(input_left_.begin(), input_left_.end(), 0.0f);
  std::fill(input_right_.begin(), input_right_.end(), 0.0f);
  std::fill(output_left_.begin(), output_left_.end(), 0.0f);
  std::fill(output_right_.begin(), output_right_.end(), 0.0f);
  input_count_ = 0;
  read_position_ = 0;
  ready_ = 0;
}

void CenterCancel::ReadParameters(const EffectValues& values) { amount_ = ValueOf(values, 27) / 100.0f; }

void CenterCancel::ProcessPiece(float* samples, int frames) {
  // Without its transforms (out of memory when it was made) it leaves the samples alone.
  if (channels() != 2 || amount_ == 0.0f || !forward_ || !inverse_ || !spectrum_ || !work_) {
    removing_ = false;
    return;
  }
  if (amount_ < 0.0f) {
    removing_ = false;
    const float b = amount_ + 1.0f;
    for (int f = 0; f < frames; ++f) {
      float* frame = samples + 2 * f;
      const float mid = (frame[0] + frame[1]) * 0.5f;
      frame[0] = (frame[0] - mid) * b + mid;
      frame[1] = (frame[1] - mid) * b + mid;
    }
    return;
  }
  // Coming back to removal after a pause in it: what the buffers hold is from another time.
  if (!removing_) Reset();
  removing_ = true;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + 2 * f;
    input_left_[input_count_] = frame[0];
    input_right_[input_count_] = frame[1];
    if (++input_count_ == kN) {
      ProcessFrame();
      std::copy(input_left_.begin() + kH, input_left_.end(), input_left_.begin());
      std::copy(input_right_.begin() + kH, input_right_.end(), input_right_.begin());
      input_count_ = kN - kH;
    }
    if (ready_ > 0) {
      frame[0] = output_left_[read_position_];
      frame[1] = output_right_[read_position_];
      output_left_[read_position_] = 0.0f;
      output_right_[read_position_] = 0.0f;
      if (++read_position_ == 2 * kN) read_position_ = 0;
      --ready_;
    } else {
      frame[0] = frame[1] = 0.0f;
    }
  }
}

void CenterCancel::ProcessFrame() {
  // Both real channels in one complex transform: left as the real part, right as the imaginary.
  for (int i = 0; i < kN; ++i) {
    spectrum_[i] = Complex(window_[i] * input_left_[i], window_[i] * input_right_[i]);
  }
  forward_fn_(forward_, work_, spectrum_, sizeof(Complex));
  const float amount = std::fabs(amount_);
  // Plain float arithmetic: this loop runs over 2049 bins per frame.
  for (int k = 0; k <= kN / 2; ++k) {
    const Complex z = work_[k];
    const Complex m = work_[(kN - k) % kN];
    // The two channels' spectra: left = (z + conj m)/2, right = -i (z - conj m)/2.
    const float left_re = 0.5f * (z.real() + m.real()), left_im = 0.5f * (z.imag() - m.imag());
    const float right_re = 0.5f * (z.imag() + m.imag()), right_im = -0.5f * (z.real() - m.real());
    const float mid_re = 0.5f * (left_re + right_re), mid_im = 0.5f * (left_im + right_im);
    const float side_re = 0.5f * (left_re - right_re), side_im = 0.5f * (left_im - right_im);
    const float mid_level = std::sqrt(mid_re * mid_re + mid_im * mid_im);
    const float total = mid_level + std::sqrt(side_re * side_re + side_im * side_im);
    float gain = 1.0f;
    if (total >= 1e-10f) {
      const float centred = mid_level / (total + 1e-10f);
      // cos of the phase difference between the sides, without the angles themselves; a
      // silent side has no phase to agree with.
      const float levels = std::sqrt((left_re * left_re + left_im * left_im) *
                                     (right_re * right_re + right_im * right_im));
      const float in_phase =
          levels > 0.0f ? (left_re * right_re + left_im * right_im) / levels : 0.0f;
      gain = std::max(0.0f, 1.0f - ((0.5f * in_phase + 0.5f) * 0.3f + 0.7f * centred) * amount);
    }
    const float new_left_re = gain * mid_re + side_re, new_left_im = gain * mid_im + side_im;
    const float new_right_re = gain * mid_re - side_re, new_right_im = gain * mid_im - side_im;
    // Back as one spectrum again: left + i·right, with the mirror bins of both real signals.
    spectrum_[k] = Complex(new_left_re - new_right_im, new_left_im + new_right_re);
    if (k > 0 && k < kN / 2) {
      spectrum_[kN - k] = Complex(new_left_re + new_right_im, -new_left_im + new_right_re);
    }
  }
  inverse_fn_(inverse_, work_, spectrum_, sizeof(Complex));
  int at = read_position_;
  for (int i = 0; i < kN; ++i) {
    output_left_[at] += work_[i].real() * synthesis_[i];
    output_right_[at] += work_[i].imag() * synthesis_[i];
    if (++at == 2 * kN) at = 0;
  }
  ready_ += kH;
}

}  // namespace kestrel
