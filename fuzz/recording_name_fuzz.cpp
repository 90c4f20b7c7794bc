// Feeds arbitrary bytes to the recording name template ([Recording] Template, which the user may
// edit by hand): the name made is never empty, never names a folder, stays within a file name's
// length and ends with the format's extension.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "recording/recording_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::tm when{};
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  const int format = size > 0 ? data[0] % 5 : 0;
  // strftime stops at a NUL: the template is what a settings line could hold.
  const std::string name_template(input.substr(0, input.find('\0')));
  const std::string name = kestrel::RecordingFileName(name_template, format, when);
  const std::string_view extension = kestrel::RecordingExtension(format);
  if (name.size() <= extension.size() || name.size() > 255 + extension.size()) std::abort();
  if (name.find('/') != std::string::npos) std::abort();
  if (name.compare(name.size() - extension.size(), extension.size(), extension) != 0) std::abort();
  return 0;
}
