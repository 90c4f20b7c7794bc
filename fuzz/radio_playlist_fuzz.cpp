// Remote playlists a station points at (M3U, PLS, HLS), as received bodies: the first stream and
// the stream choices.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/body_text.h"
#include "radio_directory_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer = kestrel::BodyToText({reinterpret_cast<const char*>(data), size});
  const std::string first = kestrel::FirstStreamInPlaylist(answer);
  kestrel::fuzz::Check(kestrel::IsValidUtf8(first));
  const auto choices = kestrel::PlaylistStreamChoices(answer);
  kestrel::fuzz::Check(choices.size() <= answer.size());
  kestrel::fuzz::CheckChoices(choices);
  return 0;
}
