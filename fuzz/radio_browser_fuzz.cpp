// radio-browser answers (stations and countries), as received bodies.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/body_text.h"
#include "radio_directory_fuzz_check.h"

// One received body is read both as stations and as countries, so each reader also meets answers
// shaped for the other.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer = kestrel::BodyToText({reinterpret_cast<const char*>(data), size});
  // Passing false makes every station need a non-empty url rather than an id.
  kestrel::fuzz::CheckStations(kestrel::ReadRadioBrowserStations(answer), false);
  for (const std::string& country : kestrel::ReadRadioBrowserCountries(answer)) {
    kestrel::fuzz::Check(!country.empty() && kestrel::IsValidUtf8(country));
  }
  return 0;
}
