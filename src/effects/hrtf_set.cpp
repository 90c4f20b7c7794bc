/*
 * Loads a SOFA file through libmysofa into an HrtfSet that the 3D processor can use without
 * further allocation. FindSofaFile chooses the path, and LoadHrtfSet opens it at the stream's
 * rate. For each measurement with a usable source position, LoadHrtfSet stores a unit direction
 * and one PartitionedFilter per ear, the response shifted by its delay, all transformed with one
 * BlockTransform of kSpatialBlock. Nearest then maps a direction to an index into directions, left
 * and right, which stay aligned. Failures come back as translated text in HrtfLoad, not as
 * exceptions.
 */
#include "effects/hrtf_set.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "i18n/translate.h"

namespace kestrel {
namespace {

// Where libmysofa-utils puts its sets on Debian and elsewhere.
constexpr const char* kInstalledSofaFiles[] = {
    "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa",
    "/usr/share/libmysofa/default.sofa",
    "/usr/local/share/libmysofa/MIT_KEMAR_normal_pinna.sofa",
    "/usr/local/share/libmysofa/default.sofa",
};

// A measurement's delay may be given per receiver or per measurement and receiver; more than a
// second of it is nonsense in the file and is not honoured.
int DelayFrames(const MYSOFA_HRTF& hrtf, unsigned measurement, unsigned receiver, int sample_rate) {
  const MYSOFA_ARRAY& delays = hrtf.DataDelay;
  // With no delay array, or an empty one, no shift is applied.
  if (!delays.values || delays.elements == 0) return 0;
  unsigned index = receiver;
  // An array of at least M×R values is read per measurement and receiver, otherwise per receiver
  // only: with M = 710 and R = 2, 1420 values give index m·2 + receiver, and 2 values give index
  // receiver.
  if (delays.elements >= hrtf.M * hrtf.R) index = measurement * hrtf.R + receiver;
  // A shorter array that has no entry for this receiver (one value, receiver 1) gives no shift.
  if (index >= delays.elements) return 0;
  const float delay = delays.values[index];
  // NaN, infinite, zero and negative delays give no shift.
  if (!std::isfinite(delay) || delay <= 0.0f) return 0;
  // The value is taken as frames, rounded to the nearest one and capped at sample_rate frames.
  return std::min(static_cast<int>(std::lround(delay)), sample_rate);
}

std::string Formatted(const std::string& format, int number, const std::string& text) {
  char buffer[1024];
  // Output longer than the buffer is cut to 1023 characters; the format must take an int and then
  // a string.
  std::snprintf(buffer, sizeof buffer, format.c_str(), number, text.c_str());
  return buffer;
}

}  // namespace

int HrtfSet::Nearest(const std::array<float, 3>& direction) const {
  int best = 0;
  // Below -1, the least dot product of two unit vectors, so any finite first direction replaces
  // it; an empty set returns 0.
  float best_dot = -2.0f;
  for (std::size_t i = 0; i < directions.size(); ++i) {
    const auto& d = directions[i];
    const float dot = d[0] * direction[0] + d[1] * direction[1] + d[2] * direction[2];
    // Scaling `direction` scales every dot product alike, so its length does not change the
    // winner; ties keep the earlier index.
    if (dot > best_dot) {
      best_dot = dot;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::string FindSofaFile(const std::string& configured) {
  // A configured path is returned without checking; LoadHrtfSet tests that it exists.
  if (!configured.empty()) return configured;
  std::error_code error;
  for (const char* candidate : kInstalledSofaFiles) {
    // The error_code overload makes an unreadable location count as absent instead of throwing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

HrtfLoad LoadHrtfSet(const std::string& sofa_path, int sample_rate) {
  HrtfLoad load;
  std::error_code exists_error;
  if (sofa_path.empty() || !std::filesystem::is_regular_file(sofa_path, exists_error)) {
    // The key is the text of the design, which named a Windows library; the English and French
    // texts say what is missing here.
    load.error = Translate(
        "Failed to load phonon.dll from lib\\ folder. Make sure phonon.dll is in the lib subfolder "
        "next to Kestrel.exe.");
    return load;
  }
  int filter_length = 0, error = 0;
  MYSOFA_EASY* easy = mysofa_open(sofa_path.c_str(), static_cast<float>(sample_rate), &filter_length, &error);
  // Two receivers (the ears) and at least one measurement are required.
  if (!easy || error != MYSOFA_OK || filter_length <= 0 || !easy->hrtf || easy->hrtf->R < 2 ||
      easy->hrtf->M == 0) {
    if (easy) mysofa_close(easy);
    load.error = Formatted(Translate("HRTF creation failed (error %d): %s"), error, sofa_path);
    return load;
  }
  const MYSOFA_HRTF& hrtf = *easy->hrtf;
  auto set = std::make_shared<HrtfSet>();
  set->path = sofa_path;
  set->sample_rate = sample_rate;
  // One transform serves every filter, so each filter has the 3D processor's block size.
  BlockTransform transform(kSpatialBlock);
  const int length = static_cast<int>(hrtf.N);
  std::vector<float> impulse;
  for (unsigned m = 0; m < hrtf.M; ++m) {
    // mysofa_open leaves the positions Cartesian, in metres from the head's centre.
    const float* position = hrtf.SourcePosition.values + 3 * m;
    const float norm = std::sqrt(position[0] * position[0] + position[1] * position[1] +
                                 position[2] * position[2]);
    // The negated test also skips a NaN norm; skipped measurements shift later indices in the set.
    if (!(norm > 0.0f)) continue;
    set->directions.push_back({position[0] / norm, position[1] / norm, position[2] / norm});
    for (unsigned receiver = 0; receiver < 2; ++receiver) {
      const int delay = DelayFrames(hrtf, m, receiver, sample_rate);
      // Delay zeros, then the response: a delay of 3 with N = 256 gives 259 samples, which makes 3
      // partitions of 128.
      impulse.assign(static_cast<std::size_t>(delay + length), 0.0f);
      // DataIR is laid out measurement by receiver by sample.
      const float* ir = hrtf.DataIR.values + (static_cast<std::size_t>(m) * hrtf.R + receiver) * hrtf.N;
      std::copy(ir, ir + length, impulse.begin() + delay);
      PartitionedFilter filter =
          PartitionedFilter::FromImpulse(impulse.data(), static_cast<int>(impulse.size()), transform);
      // Records the longest filter, so a delay line sized by `partitions` covers every filter.
      set->partitions = std::max(set->partitions, filter.partitions);
      (receiver == 0 ? set->left : set->right).push_back(std::move(filter));
    }
  }
  mysofa_close(easy);
  // Every source position had zero length.
  if (set->directions.empty()) {
    load.error = Formatted(Translate("HRTF creation failed (error %d): %s"), MYSOFA_INVALID_FORMAT, sofa_path);
    return load;
  }
  load.set = std::move(set);
  return load;
}

}  // namespace kestrel
