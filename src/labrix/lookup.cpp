#include "labrix/lookup.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// What follows the first slash keeps the country only when it is one
// call-area digit or A, M or P.
bool keeps_country(const char* after_slash) {
  return std::strlen(after_slash) == 1 && std::strchr("0123456789AMP", after_slash[0]);
}

}  // namespace

// The key of the longest listed prefix with which the call begins; "^^^"
// for none, and for a call with anything but one designator character
// after its first slash.
const char* findcty(const char* call) {
  std::string key(call);
  if (std::size_t slash = key.find('/'); slash != std::string::npos) {
    if (!keeps_country(key.c_str() + slash + 1)) return "^^^";
  }
  const cpx* found = pxcmp(key.c_str());
  for (std::size_t n = std::min<std::size_t>(6, key.size()); !found && n >= 1; --n)
    found = pxcmp(key.substr(0, n).c_str());
  return found ? found->dpx : "^^^";
}

// Binary search of the sorted table.  Of entries with the same prefix the
// first in the table is found: the table keeps the order of the list for
// them, so the line listed first in BUREAU.LST wins.
const cpx* pxcmp(const char* s1) {
  int low = 0;
  int high = numpx - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = std::strcmp(s1, cptr[mid].apx);
    if (c == 0) {
      while (mid > 0 && std::strcmp(s1, cptr[mid - 1].apx) == 0) --mid;
      return &cptr[mid];
    }
    if (c > 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return nullptr;
}
