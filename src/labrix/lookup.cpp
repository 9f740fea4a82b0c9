#include "labrix/lookup.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// What follows the first slash keeps the country only when it is one
// call-area digit or A, M or P.
bool keeps_country(const char* after_slash) {
  return std::strlen(after_slash) == 1 && std::strchr("0123456789AMP", after_slash[0]);
}

// The index of the last table entry that does not sort after s, or -1.
int lastnotafter(std::string_view s) {
  int low = 0;
  int high = numpx;
  while (low < high) {
    int mid = (low + high) / 2;
    if (s < std::string_view(cptr[mid].apx))
      high = mid;
    else
      low = mid + 1;
  }
  return low - 1;
}

// The first of the entries equal to entry i (the line listed first wins).
const cpx* first(int i) {
  while (i > 0 && std::strcmp(cptr[i - 1].apx, cptr[i].apx) == 0) --i;
  return &cptr[i];
}

// The longest listed prefix of s, by one search per step: the last entry
// that does not sort after s is either a prefix of s, and then the
// longest, or it shares only its first c characters with s, and then no
// listed prefix of s is longer than c.
const cpx* longest(std::string_view s) {
  while (!s.empty()) {
    int i = lastnotafter(s);
    if (i < 0) return nullptr;
    std::string_view e(cptr[i].apx);
    std::size_t c = 0;
    while (c < e.size() && c < s.size() && e[c] == s[c]) ++c;
    if (c == e.size()) return e.empty() ? nullptr : first(i);
    s = s.substr(0, c);
  }
  return nullptr;
}

}  // namespace

// The key of the whole call when it is listed, else of the longest listed
// prefix of its first six characters; "^^^" for none, and for a call with
// anything but one designator character after its first slash.
const char* findcty(const char* call) {
  std::string_view key(call);
  if (std::size_t slash = key.find('/'); slash != std::string_view::npos) {
    if (!keeps_country(call + slash + 1)) return "^^^";
  }
  const cpx* found = key.size() > 6 ? pxcmp(call) : nullptr;
  if (!found) found = longest(key.substr(0, std::min<std::size_t>(6, key.size())));
  return found ? found->dpx : "^^^";
}

void putcty(char* cty, std::size_t size, const char* call) {
  const char* key = findcty(call);
  std::size_t len = strnlen(key, size - 1);
  std::memcpy(cty, key, len);
  cty[len] = '\0';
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
