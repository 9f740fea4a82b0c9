// A QSL record as the chain holds it, and its place in the chain's order.
#pragma once

#include <cstdint>

struct qsl {
  char call[12];
  char q1[36];
  char q2[36];
  char q3[36];
  char q4[36];
  char cty[7];
  short ck;  // 1234 in every record newrec makes
  qsl* last;
  qsl* next;
};

inline constexpr short qsl_mark = 1234;

// A record's place in the order of the chain: the country key (six
// characters), the routing call and the call (eleven each), each padded
// with NUL bytes to its width, as big-endian words.  Comparing the words
// compares as strcmp does (unsigned codes, a leading part first) on the
// key, then on the routing call, then on the call.  A record's fields hold
// no more (the last byte of each is its NUL).
struct key4 {
  std::uint64_t w[4];
};
struct routing;
// The key of a record; its texts are taken up to their NUL or their
// field's width.  The routing, when given, is the record's own (routeof).
key4 keyof(const qsl* r);
key4 keyof(const qsl* r, const routing& rt);
