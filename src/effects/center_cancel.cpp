#include "effects/center_cancel.h"

#include <algorithm>
#include <cmath>

#include <kiss_fft.h>

namespace kestrel {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = CenterCancel::kFrameLength;
constexpr int kH = CenterCancel::kHop;

static_assert(sizeof(std::complex<float>) == sizeof(kiss_fft_cpx));

}  // namespace

CenterCancel::CenterCancel(const EffectValues& values, int sample_rate, int channels)
    : DspStage(values, sample_rate, channels),
      window_(kN),
      synthesis_(kN),
      input_left_(kN),
      input_right_(kN),
      output_left_(2 * kN),
      output_right_(2 * kN),
      spectrum_(kN),
      work_(kN) {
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
  forward_ = kiss_fft_alloc(kN, 0, nullptr, nullptr);
  inverse_ = kiss_fft_alloc(kN, 1, nullptr, nullptr);
}

CenterCancel::~CenterCancel() {
  kiss_fft_free(forward_);
  kiss_fft_free(inverse_);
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
  if (channels() != 2 || amount_ == 0.0f) {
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
  kiss_fft(forward_, reinterpret_cast<const kiss_fft_cpx*>(spectrum_.data()),
           reinterpret_cast<kiss_fft_cpx*>(work_.data()));
  const float amount = std::fabs(amount_);
  for (int k = 0; k <= kN / 2; ++k) {
    const Complex z = work_[k];
    const Complex mirror = std::conj(work_[(kN - k) % kN]);
    const Complex left = 0.5f * (z + mirror);
    const Complex right = Complex(0.0f, -0.5f) * (z - mirror);
    const Complex mid = 0.5f * (left + right);
    const Complex side = 0.5f * (left - right);
    const float mid_level = std::sqrt(std::norm(mid));
    const float total = mid_level + std::sqrt(std::norm(side));
    Complex new_left = left, new_right = right;
    if (total >= 1e-10f) {
      const float centred = mid_level / (total + 1e-10f);
      // cos of the phase difference between the sides, without the angles themselves.
      const float levels = std::sqrt(std::norm(left) * std::norm(right));
      // A silent side has no phase to agree with.
      const float in_phase = levels > 0.0f ? (left * std::conj(right)).real() / levels : 0.0f;
      const float gain =
          std::max(0.0f, 1.0f - ((0.5f * in_phase + 0.5f) * 0.3f + 0.7f * centred) * amount);
      new_left = gain * mid + side;
      new_right = gain * mid - side;
    }
    // Back as one spectrum again: left + i·right, with the mirror bins of both real signals.
    const Complex i_unit(0.0f, 1.0f);
    spectrum_[k] = new_left + i_unit * new_right;
    if (k > 0 && k < kN / 2) spectrum_[kN - k] = std::conj(new_left) + i_unit * std::conj(new_right);
  }
  kiss_fft(inverse_, reinterpret_cast<const kiss_fft_cpx*>(spectrum_.data()),
           reinterpret_cast<kiss_fft_cpx*>(work_.data()));
  int at = read_position_;
  for (int i = 0; i < kN; ++i) {
    output_left_[at] += work_[i].real() * synthesis_[i];
    output_right_[at] += work_[i].imag() * synthesis_[i];
    if (++at == 2 * kN) at = 0;
  }
  ready_ += kH;
}

}  // namespace kestrel
