#include "labrix/bureau/lookup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "labrix/chain/fixedtext.h"

namespace {

// What follows the first slash keeps the country only when it is one
// call-area digit or A, M or P.
bool keeps_country(const char* after_slash) {
  return std::strlen(after_slash) == 1 && std::strchr("0123456789AMP", after_slash[0]);
}

// A prefix of up to 11 characters as two big-endian words, padded with
// zeros: comparing the words compares as strcmp does, without a strlen
// or a strcmp at every step of a search.
struct pxkey {
  std::uint64_t hi, lo;
  bool operator<(const pxkey& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
  bool operator==(const pxkey& o) const = default;
};

// The key of a text shorter than a table entry's prefix field.
pxkey textkey(std::string_view s) {
  unsigned char b[16] = {};
  std::memcpy(b, s.data(), std::min(s.size(), sizeof(cpx::apx) - 1));
  return {bigword(b), bigword(b + 8)};
}

// The key of table entry i.
pxkey entrykey(int i) {
  unsigned char b[16] = {};
  textcopy<sizeof(cpx::apx)>(b, cptr[i].apx);
  return {bigword(b), bigword(b + 8)};
}

// The index of the last table entry whose prefix does not sort after the
// key, or -1.
int lastnotafter(const pxkey& k) {
  int low = 0;
  int high = numpx;
  while (low < high) {
    int mid = (low + high) / 2;
    if (k < entrykey(mid))
      high = mid;
    else
      low = mid + 1;
  }
  return low - 1;
}

// The first of the entries equal to entry i (the line listed first wins).
const cpx* first(int i) {
  pxkey k = entrykey(i);
  while (i > 0 && entrykey(i - 1) == k) --i;
  return &cptr[i];
}

// The longest listed prefix of s, by one search per step: the last entry
// that does not sort after s is either a prefix of s, and then the
// longest, or it shares only its first c characters with s, and then no
// listed prefix of s is longer than c.
const cpx* longest(std::string_view s) {
  while (!s.empty()) {
    int i = lastnotafter(textkey(s));
    if (i < 0) return nullptr;
    std::string_view e(cptr[i].apx, strnlen(cptr[i].apx, sizeof cptr[i].apx));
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
// them, so the line listed first in BUREAU.LST wins.  No prefix is as long
// as its field.
const cpx* pxcmp(const char* s1) {
  std::size_t len = strnlen(s1, sizeof(cpx::apx));
  if (len == sizeof(cpx::apx)) return nullptr;
  pxkey k = textkey({s1, len});
  int low = 0;
  int high = numpx;
  while (low < high) {
    int mid = (low + high) / 2;
    if (entrykey(mid) < k)
      low = mid + 1;
    else
      high = mid;
  }
  return low < numpx && entrykey(low) == k ? &cptr[low] : nullptr;
}
