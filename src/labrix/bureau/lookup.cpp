#include "labrix/bureau/lookup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// What follows the first slash keeps the country only when it is one
// call-area digit or A, M or P.
bool keeps_country(const char* after_slash) {
  return std::strlen(after_slash) == 1 && std::strchr("0123456789AMP", after_slash[0]);
}

// The key of a text shorter than a table entry's prefix field, its bytes
// shifted into place one by one (no store to memory and load back).
pxkey textkey(std::string_view s) {
  std::uint64_t w[2] = {0, 0};
  std::size_t n = std::min(s.size(), sizeof(cpx::apx) - 1);
  for (std::size_t i = 0; i < n; ++i) w[i / 8] |= std::uint64_t{static_cast<unsigned char>(s[i])} << (56 - 8 * (i % 8));
  return {w[0], w[1]};
}

// The key of the first n bytes of the text of key k (n < 16).
pxkey cut(const pxkey& k, std::size_t n) {
  auto top = [](std::size_t bytes) { return bytes >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * bytes)); };
  return {k.hi & top(n), k.lo & top(n > 8 ? n - 8 : 0)};
}

// The count of bytes of a key's text: its bytes up to the first zero (a
// prefix holds none).
std::size_t keylen(const pxkey& k) {
  if (k.lo) return 16 - static_cast<std::size_t>(std::countr_zero(k.lo)) / 8;
  return k.hi ? 8 - static_cast<std::size_t>(std::countr_zero(k.hi)) / 8 : 0;
}

// The count of leading bytes two keys share.
std::size_t shared(const pxkey& a, const pxkey& b) {
  if (a.hi != b.hi) return static_cast<std::size_t>(std::countl_zero(a.hi ^ b.hi)) / 8;
  return a.lo != b.lo ? 8 + static_cast<std::size_t>(std::countl_zero(a.lo ^ b.lo)) / 8 : 16;
}

// The entries whose prefixes begin with the first byte of a text: every
// prefix of the text is among them.
struct span {
  int lo, hi;
};
span spanof(const cpxindex& ix, std::string_view s) {
  auto c = static_cast<unsigned char>(s.empty() ? '\0' : s[0]);
  return {ix.from[c], ix.from[c + 1]};
}

// a < b, worked out without a branch (a search's steps go either way at
// random).
bool before(const pxkey& a, const pxkey& b) { return (a.hi < b.hi) | ((a.hi == b.hi) & (a.lo < b.lo)); }

// The index of the first entry of the span whose key is not less than k
// (after is false), or that sorts after k (after is true); hi when none.
// The halves are chosen without a branch on the keys.
int bound(const cpxindex& ix, span sp, const pxkey& k, bool after) {
  int at = sp.lo;
  for (int n = sp.hi - sp.lo; n > 0;) {
    int half = n / 2;
    const pxkey& m = ix.key[at + half];
    bool right = after ? !before(k, m) : before(m, k);
    at = right ? at + half + 1 : at;
    n = right ? n - half - 1 : half;
  }
  return at;
}

// The first of the entries equal to entry i (the line listed first wins).
const cpx* first(const cpxindex& ix, int i) {
  while (i > 0 && ix.key[i - 1] == ix.key[i]) --i;
  return &cptr[i];
}

// The longest listed prefix of s, by one search per step: the last entry
// that does not sort after s is either a prefix of s, and then the
// longest, or it shares only its first c characters with s, and then no
// listed prefix of s is longer than c.  Only entries that begin as s does
// can share a character with it.
const cpx* longest(const cpxindex& ix, std::string_view s) {
  span sp = spanof(ix, s);
  pxkey k = textkey(s);
  for (std::size_t len = std::min(s.size(), sizeof(cpx::apx) - 1); len > 0;) {
    int i = bound(ix, sp, k, true) - 1;
    if (i < sp.lo) return nullptr;
    std::size_t elen = keylen(ix.key[i]);
    std::size_t c = std::min(shared(k, ix.key[i]), elen);
    if (c == elen) return elen == 0 ? nullptr : first(ix, i);
    len = c;
    k = cut(k, c);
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
  if (!found) found = longest(cpxkeys(), key.substr(0, std::min<std::size_t>(6, key.size())));
  return found ? found->dpx : "^^^";
}

void putcty(char* cty, std::size_t size, const char* call) { putcty(cty, size, call, false); }

void putcty(char* cty, std::size_t size, const char* call, bool direct) {
  const char* key = direct ? "^^^" : findcty(call);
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
  const cpxindex& ix = cpxkeys();
  pxkey k = textkey({s1, len});
  span sp = spanof(ix, {s1, len});
  int i = bound(ix, sp, k, false);
  return i < sp.hi && ix.key[i] == k ? &cptr[i] : nullptr;
}
