// The QSL records and the chain that holds them, sorted at every moment by
// country key, then by routing call (route.h) and then by call, between the
// head and tail records, with the separator record ahead of the calls that
// have no bureau.
#pragma once

#include <cstddef>

#include "labrix/chain/record.h"

extern qsl* head;
extern qsl* sep;
extern qsl* tail;
extern int totrec;

// A new record with ck 1234 and every other byte zero, or nullptr when a
// reserve of size KB could not be had besides it.  The memory its store
// will need is set aside with it, so store never fails for memory.
qsl* newrec(int size);
// Up to n records for a loader, each as newrec would have given it
// (stopping where newrec would have failed) but with its bytes left to
// the caller, who makes each a qsl{} with ck 1234 before anything else
// sees it: a loader fills its records on threads of its own.  Returns the
// count of records put at out.
std::size_t takerecs(int size, qsl** out, std::size_t n);
// Gives back a record from newrec that was never stored (nullptr: nothing).
void freerec(qsl* rec);
// Makes the head and tail records and links them to each other.
void initchn();
// Makes the separator record and stores it, uncounted.
void mksep();
// Links a filled record in at its sorted place and counts it.  Records
// gathered before it are settled first.
void store(qsl* rec);
// Takes a stored record out of the chain and uncounts it, as O(log n) in
// the index as a store; the record stays the caller's, to be stored again
// (changed) or given back with freerec.
void unstore(qsl* rec);
// Takes a filled record to be linked in by settle, for loaders that store
// many records at once; k, when given, is its key as gatherkey makes it,
// made where the record was filled.
void gather(qsl* rec);
void gather(qsl* rec, const key4& k);
// The key of a filled record as gather takes it: keyof, with the record's
// QSO lines in its last bits, so that settle counts them without going
// back to records that have left the cache.  The routing, when given, is
// the record's own (routeof).
key4 gatherkey(const qsl* r);
key4 gatherkey(const qsl* r, const routing& rt);
// Makes room for up to n more gathered records, where it can be had
// (loaders that know how many records may come: a data file from its
// size, exact, or an import from its file's size over the fewest bytes a
// label takes, not exact).  For a large load it also starts threads that
// make the memory of the next records resident ahead of them, until
// settle: never more than one window past the records brought, which is
// an eighth of those held (and at least a few megabytes when exact).
void gather_room(std::size_t n, bool exact = true);
// Links in every gathered record as store would have, one after another
// in the order gathered, and counts them.
void settle();

// What the chain holds under one country key, or after the separator:
// labels and their QSO lines.  The figures are kept as records are
// stored and taken out, never counted over the chain.
struct ctyfig {
  int labels = 0;
  long long qsos = 0;
};
// The figures of the country key cty (zeros for a key that holds nothing).
ctyfig ctycount(const char* cty);
// The figures of every record after the separator: the calls without a
// bureau.
ctyfig nobureau();
// The country keys before the separator that hold records: the bureaus
// the labels go to.
int bureaus();
// The QSO lines of a record: its label lines that begin, after blanks,
// with a digit.  Every QSO line LABRIX composes begins with its date; a
// comment, a manager or a greeting does not.
int qsolines(const qsl* r);

// The first record of the chain whose key does not sort before the key
// of probe (its country key, routing call and call); tail when there is
// none.  Found through the index, without a walk.
qsl* chain_from(const qsl& probe);
// The same for a record of country key cty and call, its own routing call.
qsl* chain_from(const char* cty, const char* call);
// The first record after every record of the country key cty; tail when
// there is none.
qsl* chain_past(const char* cty);

// The memory that records may use, in bytes (0: the default, half the
// physical memory or of the address-space limit, whichever is less).
void chain_memlimit(std::size_t bytes);
// The memory counted for the records handed out: each record with its
// share of the index.
std::size_t chain_memused();
// Forgets every record and the memory limit; the chain must be built
// anew (tests, benchmarks).
void chain_reset();
