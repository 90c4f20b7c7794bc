/*
 * Wraps kissfft's float transforms in ComplexFft and RealFft. Each allocates its plans once in the
 * constructor, throws std::bad_alloc if that fails, and frees them in the destructor. ComplexFft
 * runs a size whose only prime factors are 2, 3 and 5 directly. Any other size becomes a circular
 * convolution of length GoodFftSize(2 × size − 1), done as a forward transform, a multiply by a
 * precomputed chirp spectrum and an inverse transform. That path writes member buffers, so one
 * object serves one Forward call at a time. FactorsWell and GoodFftSize choose the sizes.
 */
#include "tempo/fft.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace kestrel {

// The casts in Cpx and in RealFft treat std::complex<float> as kiss_fft_cpx (two floats); this
// checks that the sizes agree.
static_assert(sizeof(ComplexFft::Complex) == sizeof(kiss_fft_cpx));

namespace {

kiss_fft_cpx* Cpx(ComplexFft::Complex* values) { return reinterpret_cast<kiss_fft_cpx*>(values); }
const kiss_fft_cpx* Cpx(const ComplexFft::Complex* values) {
  return reinterpret_cast<const kiss_fft_cpx*>(values);
}

}  // namespace

ComplexFft::ComplexFft(int size) : size_(size) {
  if (FactorsWell(size)) {
    state_ = kiss_fft_alloc(size, 0, nullptr, nullptr);
    if (state_ == nullptr) throw std::bad_alloc();
    return;
  }
  // The linear convolution has size + (size − 1) terms and must not wrap around, so the length is
  // at least 2 × size − 1, rounded up to the next even size with only 2, 3 and 5 as factors.
  const int length = GoodFftSize(2 * size - 1);
  convolve_forward_ = kiss_fft_alloc(length, 0, nullptr, nullptr);
  convolve_inverse_ = kiss_fft_alloc(length, 1, nullptr, nullptr);
  if (convolve_forward_ == nullptr || convolve_inverse_ == nullptr) {
    kiss_fft_free(convolve_forward_);
    kiss_fft_free(convolve_inverse_);
    throw std::bad_alloc();
  }
  // X[k] = w[k] Σ x[n] w[n] conj(w[k - n]), with w[n] = e^(-iπn²/size).
  chirp_.resize(static_cast<std::size_t>(size));
  for (int n = 0; n < size; ++n) {
    // e^(-iπn²/size) repeats when n² grows by 2 × size, so n² is reduced in 64-bit integers before
    // it becomes a float angle. The angle stays small however large n gets.
    const auto square = static_cast<long long>(n) * n % (2LL * size);  // exact phase
    const double angle = -std::numbers::pi * static_cast<double>(square) / size;
    chirp_[static_cast<std::size_t>(n)] = Complex(static_cast<float>(std::cos(angle)),
                                                  static_cast<float>(std::sin(angle)));
  }
  // conj(w) laid out circularly: lag n at index n and lag −n at length − n, with zeros in between.
  // The circular convolution then equals the linear one for the first size outputs.
  std::vector<Complex> kernel(static_cast<std::size_t>(length));
  for (int n = 0; n < size; ++n) {
    kernel[static_cast<std::size_t>(n)] = std::conj(chirp_[static_cast<std::size_t>(n)]);
    if (n > 0) kernel[static_cast<std::size_t>(length - n)] = std::conj(chirp_[static_cast<std::size_t>(n)]);
  }
  chirp_spectrum_.resize(static_cast<std::size_t>(length));
  kiss_fft(convolve_forward_, Cpx(kernel.data()), Cpx(chirp_spectrum_.data()));
  // The kernel's spectrum carries the 1/length that kissfft's unscaled inverse leaves out, so
  // Forward needs no scaling pass.
  const float scale = 1.0f / static_cast<float>(length);
  for (Complex& value : chirp_spectrum_) value *= scale;
  work_.resize(static_cast<std::size_t>(length));
  spectrum_.resize(static_cast<std::size_t>(length));
}

ComplexFft::~ComplexFft() {
  kiss_fft_free(state_);
  kiss_fft_free(convolve_forward_);
  kiss_fft_free(convolve_inverse_);
}

void ComplexFft::Forward(const Complex* in, Complex* out) {
  if (state_ != nullptr) {
    kiss_fft(state_, Cpx(in), Cpx(out));
    return;
  }
  // The inverse transform overwrites all of work_, so the zero padding past size is restored on
  // every call.
  std::fill(work_.begin(), work_.end(), Complex());
  for (std::size_t n = 0; n < chirp_.size(); ++n) work_[n] = in[n] * chirp_[n];
  // Out of place both ways: kissfft would allocate a scratch buffer for an in-place call.
  kiss_fft(convolve_forward_, Cpx(work_.data()), Cpx(spectrum_.data()));
  for (std::size_t k = 0; k < spectrum_.size(); ++k) spectrum_[k] *= chirp_spectrum_[k];
  kiss_fft(convolve_inverse_, Cpx(spectrum_.data()), Cpx(work_.data()));
  // Only the first size outputs are kept, each multiplied by the chirp again to give X[k].
  for (std::size_t k = 0; k < chirp_.size(); ++k) out[k] = work_[k] * chirp_[k];
}

RealFft::RealFft(int size)
    : size_(size),
      forward_(kiss_fftr_alloc(size, 0, nullptr, nullptr)),
      inverse_(kiss_fftr_alloc(size, 1, nullptr, nullptr)) {
  if (forward_ == nullptr || inverse_ == nullptr) {
    kiss_fftr_free(forward_);
    kiss_fftr_free(inverse_);
    throw std::bad_alloc();
  }
}

RealFft::~RealFft() {
  kiss_fftr_free(forward_);
  kiss_fftr_free(inverse_);
}

// out needs room for size / 2 + 1 bins.
void RealFft::Forward(const float* in, Complex* out) {
  kiss_fftr(forward_, in, reinterpret_cast<kiss_fft_cpx*>(out));
}

void RealFft::Inverse(const Complex* in, float* out) {
  kiss_fftri(inverse_, reinterpret_cast<const kiss_fft_cpx*>(in), out);
}

// Divides out every 2, 3 and 5 and checks that nothing is left. For example 1000 gives 1, so true;
// 1322 leaves 661, so false. Zero and negative sizes give false.
bool FactorsWell(int size) {
  if (size < 1) return false;
  for (int factor : {2, 3, 5}) {
    while (size % factor == 0) size /= factor;
  }
  return size == 1;
}

int GoodFftSize(int minimum) {
  // Starts at the first even value not below minimum (2 when minimum < 2) and steps by 2, so the
  // result is always even; for example 7 gives 8 and 11 gives 12.
  for (int size = minimum < 2 ? 2 : minimum + (minimum % 2);; size += 2) {
    if (FactorsWell(size)) return size;
  }
}

}  // namespace kestrel
