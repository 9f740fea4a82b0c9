// The calendar time now, in UTC, for the dates LABRIX writes into files.
#pragma once

#include <ctime>

// A moment as the calendar gives it, in UTC.
struct utctime {
  int year, month, day, hour, minute, second;
};

// The time now, UTC; the fixed time while one is set.
utctime utc_now();
// Fixes the time utc_now gives at t (seconds since 1970), or lets it run
// again with 0: the tests' files then carry a known date.
void clock_fix(std::time_t t);
