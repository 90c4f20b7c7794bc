#include "effects/center_cancel.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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
  input_write_ = 0;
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
    input_left_[input_write_] = frame[0];
    input_right_[input_write_] = frame[1];
    input_write_ = (input_write_ + 1) & (kN - 1);
    if (++input_count_ == kN) {
      ProcessFrame();
      input_count_ = kN - kH;  // the next frame keeps the newest N - H samples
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
  static_assert((kN & (kN - 1)) == 0, "the input rings wrap by masking");
  // Both real channels in one complex transform: left as the real part, right as the imaginary.
  // The ring is full, so its oldest sample is where the next one would go.
  const int oldest = input_write_;
  const int first = kN - oldest;
  for (int i = 0; i < first; ++i) {
    spectrum_[i] = Complex(window_[i] * input_left_[oldest + i], window_[i] * input_right_[oldest + i]);
  }
  for (int i = first; i < kN; ++i) {
    spectrum_[i] = Complex(window_[i] * input_left_[i - first], window_[i] * input_right_[i - first]);
  }
  forward_fn_(forward_, work_, spectrum_, sizeof(Complex));
  const float amount = std::fabs(amount_);
  // The bins and their mirrors, four at a time where the processor allows; the ends one by one.
  int k = 1;
#if defined(__SSE2__)
  for (; k + 3 < kN / 2; k += 4) ChangeFourBins(k, amount);
#endif
  for (; k < kN / 2; ++k) ChangeBin(k, amount);
  ChangeBin(0, amount);
  ChangeBin(kN / 2, amount);
  inverse_fn_(inverse_, work_, spectrum_, sizeof(Complex));
  // Overlap-added into the output ring, in the two stretches before and after its wrap.
  const int at = read_position_;
  const int before_wrap = std::min(kN, 2 * kN - at);
  for (int i = 0; i < before_wrap; ++i) {
    output_left_[at + i] += work_[i].real() * synthesis_[i];
    output_right_[at + i] += work_[i].imag() * synthesis_[i];
  }
  for (int i = before_wrap; i < kN; ++i) {
    output_left_[i - before_wrap] += work_[i].real() * synthesis_[i];
    output_right_[i - before_wrap] += work_[i].imag() * synthesis_[i];
  }
  ready_ += kH;
}

// Bin k of the transform and its mirror: the centred part scaled down, back into the spectrum.
void CenterCancel::ChangeBin(int k, float amount) {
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
    // cos of the phase difference between the sides, without the angles themselves; a silent
    // side has no phase to agree with.
    const float levels = std::sqrt((left_re * left_re + left_im * left_im) *
                                   (right_re * right_re + right_im * right_im));
    const float in_phase = levels > 0.0f ? (left_re * right_re + left_im * right_im) / levels : 0.0f;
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

// ChangeBin for bins k to k + 3 (all strictly between 0 and N/2) at once, with the same
// operations in the same order, so the result is the same to the bit. The square roots and
// divisions are most of the effect's cost.
void CenterCancel::ChangeFourBins(int k, float amount) {
#if defined(__SSE2__)
  float* const bins = reinterpret_cast<float*>(work_);
  float* const out = reinterpret_cast<float*>(spectrum_);
  const auto reversed = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); };
  // z: bins k..k+3; m: their mirrors N-k..N-k-3, loaded from N-k-3 upwards and reversed.
  const __m128 z_low = _mm_loadu_ps(bins + 2 * k), z_high = _mm_loadu_ps(bins + 2 * (k + 2));
  const __m128 m_low = _mm_loadu_ps(bins + 2 * (kN - k - 3)), m_high = _mm_loadu_ps(bins + 2 * (kN - k - 1));
  const __m128 z_re = _mm_shuffle_ps(z_low, z_high, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 z_im = _mm_shuffle_ps(z_low, z_high, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 m_re = reversed(_mm_shuffle_ps(m_low, m_high, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128 m_im = reversed(_mm_shuffle_ps(m_low, m_high, _MM_SHUFFLE(3, 1, 3, 1)));

  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 minus_half = _mm_set1_ps(-0.5f);
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 tiny = _mm_set1_ps(1e-10f);
  const __m128 left_re = _mm_mul_ps(half, _mm_add_ps(z_re, m_re));
  const __m128 left_im = _mm_mul_ps(half, _mm_sub_ps(z_im, m_im));
  const __m128 right_re = _mm_mul_ps(half, _mm_add_ps(z_im, m_im));
  const __m128 right_im = _mm_mul_ps(minus_half, _mm_sub_ps(z_re, m_re));
  const __m128 mid_re = _mm_mul_ps(half, _mm_add_ps(left_re, right_re));
  const __m128 mid_im = _mm_mul_ps(half, _mm_add_ps(left_im, right_im));
  const __m128 side_re = _mm_mul_ps(half, _mm_sub_ps(left_re, right_re));
  const __m128 side_im = _mm_mul_ps(half, _mm_sub_ps(left_im, right_im));
  const auto level_squared = [](__m128 re, __m128 im) {
    return _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
  };
  const __m128 mid_level = _mm_sqrt_ps(level_squared(mid_re, mid_im));
  const __m128 total = _mm_add_ps(mid_level, _mm_sqrt_ps(level_squared(side_re, side_im)));
  const __m128 centred = _mm_div_ps(mid_level, _mm_add_ps(total, tiny));
  const __m128 levels =
      _mm_sqrt_ps(_mm_mul_ps(level_squared(left_re, left_im), level_squared(right_re, right_im)));
  const __m128 has_levels = _mm_cmpgt_ps(levels, zero);
  const __m128 divisor = _mm_or_ps(_mm_and_ps(has_levels, levels), _mm_andnot_ps(has_levels, one));
  const __m128 dot = _mm_add_ps(_mm_mul_ps(left_re, right_re), _mm_mul_ps(left_im, right_im));
  const __m128 in_phase = _mm_and_ps(has_levels, _mm_div_ps(dot, divisor));
  const __m128 share = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(half, in_phase), half), _mm_set1_ps(0.3f)),
                                  _mm_mul_ps(_mm_set1_ps(0.7f), centred));
  const __m128 reduced = _mm_max_ps(_mm_sub_ps(one, _mm_mul_ps(share, _mm_set1_ps(amount))), zero);
  const __m128 audible = _mm_cmpge_ps(total, tiny);
  const __m128 gain = _mm_or_ps(_mm_and_ps(audible, reduced), _mm_andnot_ps(audible, one));

  const __m128 new_left_re = _mm_add_ps(_mm_mul_ps(gain, mid_re), side_re);
  const __m128 new_left_im = _mm_add_ps(_mm_mul_ps(gain, mid_im), side_im);
  const __m128 new_right_re = _mm_sub_ps(_mm_mul_ps(gain, mid_re), side_re);
  const __m128 new_right_im = _mm_sub_ps(_mm_mul_ps(gain, mid_im), side_im);
  const __m128 out_re = _mm_sub_ps(new_left_re, new_right_im);
  const __m128 out_im = _mm_add_ps(new_left_im, new_right_re);
  _mm_storeu_ps(out + 2 * k, _mm_unpacklo_ps(out_re, out_im));
  _mm_storeu_ps(out + 2 * (k + 2), _mm_unpackhi_ps(out_re, out_im));
  const __m128 mirror_re = reversed(_mm_add_ps(new_left_re, new_right_im));
  const __m128 negated_left_im = _mm_xor_ps(new_left_im, _mm_set1_ps(-0.0f));
  const __m128 mirror_im = reversed(_mm_add_ps(negated_left_im, new_right_re));
  _mm_storeu_ps(out + 2 * (kN - k - 3), _mm_unpacklo_ps(mirror_re, mirror_im));
  _mm_storeu_ps(out + 2 * (kN - k - 1), _mm_unpackhi_ps(mirror_re, mirror_im));
#else
  for (int i = 0; i < 4; ++i) ChangeBin(k + i, amount);
#endif
}

}  // namespace kestrel
