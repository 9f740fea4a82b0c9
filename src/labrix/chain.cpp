#include "labrix/chain.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "labrix/frame.h"

qsl* head = nullptr;
qsl* sep = nullptr;
qsl* tail = nullptr;
int totrec = 0;

namespace {

// Order of the chain: country key, then call, byte by byte on unsigned
// codes (strcmp compares as unsigned char), a leading part first.
struct before {
  bool operator()(const qsl* a, const qsl* b) const {
    int c = std::strcmp(a->cty, b->cty);
    return c < 0 || (c == 0 && std::strcmp(a->call, b->call) < 0);
  }
};

// Records live until the program ends: they come from blocks that are
// never moved, so links stay valid.
constexpr std::size_t block_recs = 4096;
// What the index costs per record, counted against the limit with it.
constexpr std::size_t index_cost = 48;
constexpr std::size_t rec_cost = sizeof(qsl) + index_cost;

struct pool {
  std::vector<std::unique_ptr<qsl[]>> blocks;
  std::size_t used_in_last = block_recs;
  std::vector<qsl*> spare;  // given back before they were stored
  std::size_t live = 0;

  qsl* take() {
    if (!spare.empty()) {
      qsl* r = spare.back();
      spare.pop_back();
      return r;
    }
    if (used_in_last == block_recs) {
      std::unique_ptr<qsl[]> b(new (std::nothrow) qsl[block_recs]);
      if (!b) return nullptr;
      blocks.push_back(std::move(b));
      used_in_last = 0;
    }
    return &blocks.back()[used_in_last++];
  }
};

pool recs;
std::multiset<qsl*, before> order;  // every stored record, in chain order
std::size_t limit = 0;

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

// A reserve of bytes can still be had besides one more record.
bool reserve_free(std::size_t bytes) {
  if (limit == 0) limit = system_limit();
  if (chain_memused() + rec_cost + bytes > limit) return false;
  void* block = std::malloc(bytes);
  if (!block) return false;
  std::free(block);
  return true;
}

void check(const qsl* r, const char* msg) {
  if (r->ck != qsl_mark) errexit(msg);
}

}  // namespace

qsl* newrec(int size) {
  if (size < 0 || !reserve_free(static_cast<std::size_t>(size) * 1024)) return nullptr;
  qsl* r = recs.take();
  if (!r) return nullptr;
  ++recs.live;
  r->ck = qsl_mark;
  return r;
}

void freerec(qsl* rec) {
  --recs.live;
  recs.spare.push_back(rec);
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
// with equal keys stay in the order stored.
void store(qsl* rec) {
  const qsl* start = std::strcmp(rec->cty, "^") > 0 ? sep : head;
  check(start, "POINTER ERROR IN ROUTINE STORE");
  check(start->next, "POINTER ERROR IN ROUTINE STORE");
  auto at = order.end();
  if (!order.empty() && before{}(rec, *order.rbegin())) at = order.upper_bound(rec);
  qsl* succ = at == order.end() ? tail : *at;
  qsl* pred = succ->last;
  check(pred, "POINTER ERROR IN STORE");
  check(succ, "POINTER ERROR IN STORE");
  order.insert(at, rec);
  pred->next = rec;
  succ->last = rec;
  rec->last = pred;
  rec->next = succ;
  ++totrec;
}

void chain_memlimit(std::size_t bytes) { limit = bytes; }

std::size_t chain_memused() { return recs.live * rec_cost; }

void chain_reset() {
  order.clear();
  recs = pool{};
  head = sep = tail = nullptr;
  totrec = 0;
}
