/*
 * Turns the system time, or a nonzero fixed one, into UTC fields, undoing tm's year and month
 * offsets.
 */
#include "platform/clock.h"

namespace {

std::time_t fixed = 0;

}  // namespace

utctime utc_now() {
  std::time_t t = fixed ? fixed : std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void clock_fix(std::time_t t) { fixed = t; }
