#pragma once

#include <complex>
#include <vector>

struct kiss_fft_state;
struct kiss_fftr_state;

// The FFTs of the tempo processors, on kissfft (float).
namespace kestrel {

// A complex FFT of a fixed size. A size with a prime factor above 5 (2 × 661 for 15 ms at
// 44.1 kHz) is computed as a convolution of good sizes (Bluestein), the same transform at a
// fraction of what kissfft's generic butterfly costs.
class ComplexFft {
 public:
  using Complex = std::complex<float>;
  explicit ComplexFft(int size);
  ~ComplexFft();
  ComplexFft(const ComplexFft&) = delete;
  ComplexFft& operator=(const ComplexFft&) = delete;
  int size() const { return size_; }
  void Forward(const Complex* in, Complex* out);

 private:
  int size_;
  kiss_fft_state* state_ = nullptr;  // a good size: directly
  // Otherwise: chirp, the transformed conjugate chirp, and forward and inverse FFTs of the
  // convolution size.
  std::vector<Complex> chirp_, chirp_spectrum_, work_, spectrum_;
  kiss_fft_state* convolve_forward_ = nullptr;
  kiss_fft_state* convolve_inverse_ = nullptr;
};

// A real FFT of a fixed even size: size real samples to size / 2 + 1 bins, and back (unscaled:
// Inverse(Forward(x)) is size × x).
class RealFft {
 public:
  using Complex = std::complex<float>;
  explicit RealFft(int size);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;
  int size() const { return size_; }
  void Forward(const float* in, Complex* out);
  void Inverse(const Complex* in, float* out);

 private:
  int size_;
  kiss_fftr_state* forward_;
  kiss_fftr_state* inverse_;
};

// True when the size's only prime factors are 2, 3 and 5.
bool FactorsWell(int size);

// The smallest even size at least `minimum` whose only prime factors are 2, 3 and 5, where
// kissfft is fastest.
int GoodFftSize(int minimum);

}  // namespace kestrel
