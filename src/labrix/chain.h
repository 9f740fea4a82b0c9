// The QSL records and the chain that holds them, sorted at every moment by
// country key and then by call, between the head and tail records, with the
// separator record ahead of the calls that have no bureau.
#pragma once

#include <cstddef>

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

extern qsl* head;
extern qsl* sep;
extern qsl* tail;
extern int totrec;

// A new record with ck 1234, or nullptr when a reserve of size KB could
// not be had besides it.
qsl* newrec(int size);
// Gives back a record from newrec that was never stored.
void freerec(qsl* rec);
void initchn();
void mksep();
// Links a filled record in at its sorted place and counts it.
void store(qsl* rec);

// The memory that records may use, in bytes.  The default is derived from
// the system (physical memory and the address-space limit).
void chain_memlimit(std::size_t bytes);
std::size_t chain_memused();
// Forgets every record; the chain must be built anew (tests, benchmarks).
void chain_reset();
