#pragma once

#include <ctime>
#include <string>

#include "scheduler/event_form.h"
#include "support/scoped_env.h"

namespace kestrel::test {

// The C library's local time zone for the life of the object (TZ, then tzset), the old one back
// after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : env_("TZ", zone) { tzset(); }

 private:
  struct ReadZoneAtEnd {
    ~ReadZoneAtEnd() { tzset(); }
  };
  ReadZoneAtEnd read_zone_at_end_;  // destroyed after env_ has put TZ back
  ScopedEnv env_;
};

// Seconds since 1970 of a local wall-clock time in the current zone.
inline std::int64_t Local(int year, int month, int day, int hour, int minute) {
  return LocalDueTime({year, month, day, hour, minute}).value_or(-1);
}

// "2026-03-29 07:00", local.
inline std::string LocalText(std::int64_t t) {
  const auto seconds = static_cast<std::time_t>(t);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return "?";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %a", &local);
  return text;
}

}  // namespace kestrel::test
