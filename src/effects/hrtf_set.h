#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/partitioned_convolution.h"

// Measured head-related impulse responses for 3D audio, read from a SOFA file through libmysofa
// (by default the MIT KEMAR set Debian installs with libmysofa-utils), taken to the stream's rate
// and transformed once into partitions of the 3D processor's block.
//
// Directions are in the SOFA listener frame: x to the front, y to the left, z up. A virtual
// speaker uses the measurement nearest its direction; the search is a plain scan of unit
// vectors, so the audio thread can run it without the allocations of libmysofa's own lookup.
namespace kestrel {

inline constexpr int kSpatialBlock = 128;

struct HrtfSet {
  std::string path;
  int sample_rate = 0;
  std::vector<std::array<float, 3>> directions;  // unit vectors, one per measurement
  std::vector<PartitionedFilter> left, right;    // per measurement, for each ear
  int partitions = 1;

  // The measurement nearest the direction (x front, y left, z up; any length but 0).
  int Nearest(const std::array<float, 3>& direction) const;
};

struct HrtfLoad {
  std::shared_ptr<const HrtfSet> set;
  std::string error;  // why not, in the user's language, when set is empty
};

// The SOFA file 3D audio reads: `configured` when it is not empty, else the first of the files
// libmysofa installs that exists. Empty when there is none.
std::string FindSofaFile(const std::string& configured);

// Reads the file at `sample_rate`. Slow (tens of milliseconds): not on the audio thread.
HrtfLoad LoadHrtfSet(const std::string& sofa_path, int sample_rate);

}  // namespace kestrel
