#pragma once

#include <cstdint>

// What tests and benchmarks may observe of the device callback: whether the current thread is
// inside it (an allocation counter checks that nothing is allocated there) and how many times
// it has run; and how often the layer's own threads wake.
namespace kestrel::audio {

bool InsideMixOutput();
std::uint64_t MixOutputCalls();

// Passes of the update thread, and turns of a null device's thread, since the process started.
std::uint64_t UpdatePasses();
std::uint64_t DeviceWakeups();
// Whether the update thread sleeps without a deadline (nothing plays and output is let go).
bool UpdateThreadParked();

}  // namespace kestrel::audio
