// Feeds arbitrary text to the Options dialog's number fields as they are read on OK: the whole
// unsigned reading gives a number within a signed 32-bit integer that reads back the same from
// its field text, the atoi-like reading agrees with it on such text, and the atof-like one never
// fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "options/option_numbers.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto whole = kestrel::ReadWholeUnsigned(text)) {
    Check(*whole >= 0);
    Check(kestrel::ReadWholeUnsigned(kestrel::IntFieldText(*whole)) == whole);
    Check(kestrel::ReadLeadingInt(text) == whole);
  }
  (void)kestrel::ReadLeadingInt(text);
  (void)kestrel::ReadLeadingNumber(text);
  return 0;
}
