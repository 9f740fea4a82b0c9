#include "labrix/chain.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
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

// Fixed-size items from blocks that are never moved or given back before
// the chain is reset, so links into them stay valid.  Items handed back
// wait in a list threaded through themselves, so giving back never needs
// memory.
template <std::size_t Size, std::size_t Align, std::size_t Count>
class blockpool {
  static_assert(Size >= sizeof(void*) && Align >= alignof(void*));

 public:
  // Items that take() can hand out without asking the system.
  std::size_t ready() const { return nspare + (Count - used_in_last); }

  // Makes sure n items are ready; false when the system refuses a block.
  bool ensure(std::size_t n) {
    while (ready() < n) {
      std::unique_ptr<item[]> b(new (std::nothrow) item[Count]);
      if (!b) return false;
      while (used_in_last < Count) give(blocks.back()[used_in_last++].bytes);
      if (!room(blocks.size() + 1)) return false;
      blocks.push_back(std::move(b));
      used_in_last = 0;
    }
    return true;
  }

  // One item; nullptr when none is ready and the system refuses a block.
  void* take() {
    if (!ensure(1)) return nullptr;
    if (spare) {
      void* p = spare;
      std::memcpy(&spare, p, sizeof spare);
      --nspare;
      return p;
    }
    return blocks.back()[used_in_last++].bytes;
  }

  // Hands an item back for use again.
  void give(void* p) {
    std::memcpy(p, &spare, sizeof spare);
    spare = p;
    ++nspare;
  }

 private:
  struct item {
    alignas(Align) unsigned char bytes[Size];
  };

  // Room in the list of blocks for n of them, without throwing.
  bool room(std::size_t n) {
    if (blocks.capacity() >= n) return true;
    try {
      blocks.reserve(2 * n);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  std::vector<std::unique_ptr<item[]>> blocks;
  std::size_t used_in_last = Count;
  void* spare = nullptr;
  std::size_t nspare = 0;
};

constexpr std::size_t block_recs = 4096;
// Room for one node of the ordered index (a red-black tree node holding
// one link: three links, a colour and the value).
constexpr std::size_t node_bytes = 5 * sizeof(void*);

blockpool<sizeof(qsl), alignof(qsl), block_recs> recs;
blockpool<node_bytes, alignof(void*), block_recs> nodes;

// The index's allocator: nodes come from the node pool, where newrec has
// already set one aside for every record it handed out, so storing never
// asks the system for memory.
template <class T>
struct node_alloc {
  using value_type = T;
  node_alloc() = default;
  template <class U>
  node_alloc(const node_alloc<U>&) {}
  T* allocate(std::size_t n) {
    static_assert(sizeof(T) <= node_bytes && alignof(T) <= alignof(void*));
    if (n != 1) throw std::bad_alloc();
    void* p = nodes.take();
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { nodes.give(p); }
  template <class U>
  bool operator==(const node_alloc<U>&) const {
    return true;
  }
};

std::multiset<qsl*, before, node_alloc<qsl*>> order;  // every stored record, in chain order
std::size_t live = 0;     // records handed out by newrec and not given back
std::size_t pending = 0;  // of those, the ones not yet stored (each has a node set aside)
std::size_t limit = 0;    // 0: derive from the system on first use

// What one record costs: the record and its node in the index.
constexpr std::size_t rec_cost = sizeof(qsl) + node_bytes;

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

// A reserve of bytes can still be had besides one more record.
bool reserve_free(std::size_t bytes) {
  if (limit == 0) limit = system_limit();
  if (chain_memused() + rec_cost + bytes > limit) return false;
  void* block = std::malloc(bytes);
  if (!block) return false;
  std::free(block);
  return true;
}

// Ends the program with msg when the record is missing or its marker is wrong.
void check(const qsl* r, const char* msg) {
  if (!r || r->ck != qsl_mark) errexit(msg);
}

}  // namespace

qsl* newrec(int size) {
  if (size < 0 || !reserve_free(static_cast<std::size_t>(size) * 1024)) return nullptr;
  if (!nodes.ensure(pending + 1)) return nullptr;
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
// record, its successor and both neighbours of the place are tested.
void store(qsl* rec) {
  const qsl* start = std::strcmp(rec->cty, "^") > 0 ? sep : head;
  check(start, "POINTER ERROR IN ROUTINE STORE");
  check(start->next, "POINTER ERROR IN ROUTINE STORE");
  auto at = order.end();
  if (!order.empty() && before{}(rec, *order.rbegin())) at = order.upper_bound(rec);
  qsl* succ = at == order.end() ? tail : *at;
  check(succ, "POINTER ERROR IN STORE");
  qsl* pred = succ->last;
  check(pred, "POINTER ERROR IN STORE");
  order.insert(at, rec);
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
  order.clear();
  recs = {};
  nodes = {};
  live = pending = 0;
  limit = 0;
  head = sep = tail = nullptr;
  totrec = 0;
}
