#pragma once

#include <cstddef>
#include <vector>

// Measuring what a stretcher made, for the tempo tests and the tempo benchmark.
namespace kestrel::test {

// The frequency in Hz of the strongest partial of mono `samples` over [first, first + size)
// (size a power of two), from the peak of a Hann-windowed FFT refined by a parabola through the
// log magnitudes around it.
double PeakFrequency(const std::vector<float>& samples, std::size_t first, int sample_rate,
                     int size = 16384);

}  // namespace kestrel::test
