// The GitHub releases answer and the update's checksum file: any bytes give a result without
// crashing, and an offered download is always a GitHub https address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/release_info.h"
#include "update/update_download.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrel::update;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool packaged : {false, true}) {
    const UpdateInfo info = ReadLatestRelease(text, "0.1.0", "1234567", packaged);
    Check(info.asset_url.empty() || info.asset_url.starts_with("https://"));
    Check(info.release_page.empty() || info.release_page.starts_with("https://github.com/"));
    Check(info.asset_sha256.empty() || info.asset_sha256.size() == 64);
    Check(!info.available || info.error.empty());
  }
  const std::string checksum = ChecksumFromText(text);
  Check(checksum.empty() || checksum.size() == 64);
  IsNewerVersion(text, "1.37");
  return 0;
}
