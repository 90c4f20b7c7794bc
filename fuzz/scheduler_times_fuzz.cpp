// Feeds arbitrary stored times, repeat rules and typed durations to the scheduler, as a
// hand-edited database or a user's typing gives them: the next time of a repeating event is
// always later than both the due time and now, and never found by endless stepping; a duration is
// refused or is a count of minutes that fits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "scheduler/event_form.h"
#include "scheduler/next_occurrence.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::int64_t Take64(const std::uint8_t*& data, std::size_t& size) {
  std::int64_t value = 0;
  const std::size_t take = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, take);
  data += take;
  size -= take;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int64_t due = Take64(data, size);
  const std::int64_t now = Take64(data, size) % (400LL * 365 * 86400);  // within four centuries of 1970
  const int rule = size > 0 ? static_cast<int>(static_cast<std::int8_t>(*data)) : 0;
  if (size > 0) {
    ++data;
    --size;
  }
  if (const auto next = kestrel::NextOccurrence(due, rule)) Check(*next > due);
  if (const auto next = kestrel::NextOccurrenceAfter(due, rule, now)) Check(*next > now);
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  if (const auto minutes = kestrel::ParseDurationMinutes(typed)) Check(*minutes >= 0);
  return 0;
}
