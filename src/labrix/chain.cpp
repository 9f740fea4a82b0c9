#include "labrix/chain.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "labrix/blockpool.h"
#include "labrix/chainindex.h"
#include "labrix/frame.h"

qsl* head = nullptr;
qsl* sep = nullptr;
qsl* tail = nullptr;
int totrec = 0;

namespace {

blockpool<sizeof(qsl), alignof(qsl)> recs;

std::size_t live = 0;     // records handed out by newrec and not given back
std::size_t pending = 0;  // of those, the ones not yet stored
std::size_t limit = 0;    // 0: derive from the system on first use

// What one record is counted: the record and its index entry in a leaf
// at half its room.
constexpr std::size_t rec_cost = sizeof(qsl) + 2 * sizeof(entry);

// Half the physical memory, or half the address-space limit when smaller.
std::size_t system_limit() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pagesize = sysconf(_SC_PAGESIZE);
  std::size_t phys = pages > 0 && pagesize > 0
                         ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pagesize)
                         : std::size_t{1} << 30;
  std::size_t lim = phys / 2;
  rlimit rl{};
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur / 2 < lim)
    lim = static_cast<std::size_t>(rl.rlim_cur / 2);
  return lim;
}

// A reserve of bytes can still be had besides one more record.  Linux
// grants memory before it is used, so asking malloc for the reserve would
// tell nothing: the limit says how much the records may take.
bool reserve_free(std::size_t bytes) {
  if (limit == 0) limit = system_limit();
  return chain_memused() + rec_cost + bytes <= limit;
}

// Ends the program with msg when the record is missing or its marker is wrong.
void check(const qsl* r, const char* msg) {
  if (!r || r->ck != qsl_mark) errexit(msg);
}

}  // namespace

qsl* newrec(int size) {
  if (size < 0 || !reserve_free(static_cast<std::size_t>(size) * 1024)) return nullptr;
  if (index_full() || !index_ready(pending + 1)) return nullptr;
  void* p = recs.take();
  if (!p) return nullptr;
  auto* r = new (p) qsl{};
  ++live;
  ++pending;
  r->ck = qsl_mark;
  return r;
}

void freerec(qsl* rec) {
  if (!rec) return;
  --live;
  --pending;
  recs.give(rec);
}

void initchn() {
  head = newrec(4);
  tail = newrec(4);
  if (!head || !tail) errexit("ERROR ALLOCATING MEMORY in routine INITCHN");
  head->last = nullptr;
  head->next = tail;
  tail->last = head;
  tail->next = nullptr;
  std::strcpy(head->cty, "0");
  std::strcpy(head->call, "HEAD");
  std::strcpy(tail->cty, "~~~");
  std::strcpy(tail->call, "TAIL");
}

void mksep() {
  qsl* s = newrec(4);
  if (!s) errexit("Error allocating memory in routine MKSEP");
  if (s->ck != qsl_mark) errexit("POINTER ERROR IN MKSEP");
  std::strcpy(s->call, "NO BUREAU!");
  std::strcpy(s->q1, "********************************");
  std::strcpy(s->q2, "No QSL bureaus exist or could be");
  std::strcpy(s->q3, "found for the following QSOs:");
  std::strcpy(s->q4, "********************************");
  std::strcpy(s->cty, "^");
  sep = s;
  store(s);
  --totrec;
}

// The place is found through the ordered index instead of a walk: the new
// record goes in front of the first record that sorts after it, so records
// with equal keys stay in the order stored.  The markers of the starting
// record, its successor and both neighbours of the place are tested
// before anything changes.
void store(qsl* rec) {
  const qsl* start = std::strcmp(rec->cty, "^") > 0 ? sep : head;
  check(start, "POINTER ERROR IN ROUTINE STORE");
  check(start->next, "POINTER ERROR IN ROUTINE STORE");
  key3 k = keyof(rec);
  place p = findplace(k);
  // Only the first leaf can take a key at its front (a later leaf's first
  // key is its separator, which the key does not sort below).
  qsl* pred = place_pred(p);
  if (!pred) pred = head;
  qsl* succ = place_succ(p);
  check(pred, "POINTER ERROR IN STORE");
  if (!succ) succ = pred->next;
  check(succ, "POINTER ERROR IN STORE");
  insertat(p, entry{k, rec});
  --pending;
  pred->next = rec;
  succ->last = rec;
  rec->last = pred;
  rec->next = succ;
  ++totrec;
}

void chain_memlimit(std::size_t bytes) { limit = bytes; }

std::size_t chain_memused() { return live * rec_cost; }

void chain_reset() {
  recs.clear();
  index_clear();
  live = pending = 0;
  limit = 0;
  head = sep = tail = nullptr;
  totrec = 0;
}
