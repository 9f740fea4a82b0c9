#include "labrix/chain.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "labrix/frame.h"

qsl* head = nullptr;
qsl* sep = nullptr;
qsl* tail = nullptr;
int totrec = 0;

namespace {

// Fixed-size items from blocks that are never moved or given back before
// the pool is cleared, so links into them stay valid.  Blocks grow from
// 64 KB to 2 MB; a block of 2 MB is aligned for a huge page and advised as
// one, which spares a large chain most of its page faults and TLB misses.
// Items handed back wait in a list threaded through themselves, so giving
// back never needs memory.
template <std::size_t Size, std::size_t Align>
class blockpool {
  static_assert(Size >= sizeof(void*) && Align >= alignof(void*));
  static constexpr std::size_t stride = (Size + Align - 1) / Align * Align;
  static constexpr std::size_t first_bytes = std::size_t{64} << 10;
  static constexpr std::size_t huge_bytes = std::size_t{2} << 20;

 public:
  blockpool() = default;
  blockpool(const blockpool&) = delete;
  blockpool& operator=(const blockpool&) = delete;
  ~blockpool() { clear(); }

  // Items that take() can hand out without asking the system.
  std::size_t ready() const { return nspare + (cap - used); }

  // Makes sure n items are ready; false when the system refuses a block.
  bool ensure(std::size_t n) {
    while (ready() < n)
      if (!grow()) return false;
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
    return slot(used++);
  }

  // Hands an item back for use again.
  void give(void* p) {
    std::memcpy(p, &spare, sizeof spare);
    spare = p;
    ++nspare;
  }

  // Gives every block back to the system.
  void clear() {
    for (const block& b : blocks) ::operator delete(b.mem, std::align_val_t{b.align});
    blocks.clear();
    cap = used = nspare = 0;
    spare = nullptr;
  }

 private:
  struct block {
    void* mem;
    std::size_t bytes;
    std::size_t align;
  };

  void* slot(std::size_t i) { return static_cast<unsigned char*>(blocks.back().mem) + i * stride; }

  // Adds a block, twice the size of the last one up to 2 MB; what was
  // left in the last one goes to the spare items.
  bool grow() {
    std::size_t bytes = blocks.empty() ? first_bytes : std::min(2 * blocks.back().bytes, huge_bytes);
    std::size_t align = bytes >= huge_bytes ? huge_bytes : Align;
    if (!room(blocks.size() + 1)) return false;
    void* mem = ::operator new(bytes, std::align_val_t{align}, std::nothrow);
    if (!mem) return false;
    if (bytes >= huge_bytes) madvise(mem, bytes, MADV_HUGEPAGE);
    while (used < cap) give(slot(used++));
    blocks.push_back({mem, bytes, align});
    cap = bytes / stride;
    used = 0;
    return true;
  }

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

  std::vector<block> blocks;
  std::size_t cap = 0;   // items in the last block
  std::size_t used = 0;  // of those, handed out
  void* spare = nullptr;
  std::size_t nspare = 0;
};

// A record's place in the order of the chain: the country key and the
// call, each padded with NUL bytes to its field's width, as big-endian
// words.  Comparing the words compares as strcmp does (unsigned codes, a
// leading part first) on the key and then on the call.
struct key3 {
  std::uint64_t w[3];
};
static_assert(sizeof(qsl::cty) + sizeof(qsl::call) <= sizeof(key3));

// Eight bytes as a big-endian word.
std::uint64_t bigend(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// The key of a record; its texts are taken up to their NUL or their
// field's width.
key3 keyof(const qsl* r) {
  unsigned char b[sizeof(key3)] = {};
  std::memcpy(b, r->cty, strnlen(r->cty, sizeof r->cty));
  std::memcpy(b + sizeof r->cty, r->call, strnlen(r->call, sizeof r->call));
  return key3{{bigend(b), bigend(b + 8), bigend(b + 16)}};
}

// Order of the chain: country key, then call.
bool less(const key3& a, const key3& b) {
  if (a.w[0] != b.w[0]) return a.w[0] < b.w[0];
  if (a.w[1] != b.w[1]) return a.w[1] < b.w[1];
  return a.w[2] < b.w[2];
}

// The ordered index of every stored record, so that store finds the place
// without walking the chain: a B+ tree that only grows.  Its leaves hold
// the keys with their records in chain order; an inner node's separator i
// is the first key of its child i (i >= 1), so every key of child i - 1 is
// not above it and every key of child i not below it.  Each node has room
// for one item beyond its fanout, which it holds only until it is split.
constexpr int fanout = 32;
constexpr int maxheight = 12;  // 16^11 records is far beyond any memory

struct entry {
  key3 k;
  qsl* rec;
};

struct leaf {
  int n;
  entry e[fanout + 1];
};

struct inner {
  int n;  // children
  key3 sep[fanout + 1];
  void* child[fanout + 1];
};

// The count of the first n keys that do not sort after k (key(i) gives
// key i): where k goes after the keys equal to it.
template <class F>
int notafter(int n, const key3& k, F key) {
  int lo = 0;
  while (n > 0) {
    int half = n / 2;
    if (less(k, key(lo + half))) {
      n = half;
    } else {
      lo += half + 1;
      n -= half + 1;
    }
  }
  return lo;
}

// Where a new key goes: the inner node and child index at each level from
// the root, then the leaf and the position in it.
struct place {
  inner* up[maxheight];
  int at[maxheight];
  leaf* lf;
  int pos;
};

blockpool<sizeof(qsl), alignof(qsl)> recs;
blockpool<sizeof(leaf), 64> leaves;
blockpool<sizeof(inner), 64> inners;
void* root = nullptr;
int height = 0;  // inner levels above the leaves

std::size_t live = 0;     // records handed out by newrec and not given back
std::size_t pending = 0;  // of those, the ones not yet stored
std::size_t limit = 0;    // 0: derive from the system on first use

// What one record is counted: the record and its index entry in a leaf
// at half its room.
constexpr std::size_t rec_cost = sizeof(qsl) + 2 * sizeof(entry);

// Makes ready the nodes that the stores of n records may need: a leaf
// each, and an inner node for every level and a new root (the tree grows
// a level only after many stores).  Should a store still find none ready,
// it asks the system, and ends the program if refused.
bool nodes_ready(std::size_t n) {
  return leaves.ensure(n) && inners.ensure(n * (static_cast<std::size_t>(height) + 2));
}

// A node from its pool; newrec has made sure one is ready.
template <class T, class P>
T* newnode(P& pool) {
  void* p = pool.take();
  if (!p) errexit("ERROR ALLOCATING MEMORY in routine STORE");
  return new (p) T;
}

// Asks for every cache line of a node at once, so that the searches in it
// wait for memory once instead of at every step.
void prefetch(const void* node) {
  const auto* b = static_cast<const unsigned char*>(node);
  for (std::size_t i = 0; i < sizeof(leaf); i += 64) __builtin_prefetch(b + i);
}

// The place of a new key: after every key that does not sort after it.
place findplace(const key3& k) {
  place p{};
  void* node = root;
  for (int l = 0; l < height; ++l) {
    auto* in = static_cast<inner*>(node);
    int i = notafter(in->n - 1, k, [in](int j) -> const key3& { return in->sep[j + 1]; });
    p.up[l] = in;
    p.at[l] = i;
    node = in->child[i];
    prefetch(node);
  }
  p.lf = static_cast<leaf*>(node);
  p.pos = p.lf ? notafter(p.lf->n, k, [lf = p.lf](int j) -> const key3& { return lf->e[j].k; }) : 0;
  return p;
}

// Where an overfull node of fanout + 1 items is split, pos being where the
// new item went: in half, or, when it went to one of the last two places,
// with one item on the right, so that records stored in order (at the end,
// or in front of one record such as the separator) fill their nodes.
int splitat(int pos) { return pos >= fanout - 1 ? fanout : (fanout + 1) / 2; }

// Puts the separator and new right child at index ci of the inner node at
// level l; returns a new right sibling (its first key in sep) when the
// node had to be split, else nullptr.
inner* addchild(const place& p, int l, key3& sepkey, void* right) {
  inner* in = p.up[l];
  int ci = p.at[l] + 1;
  std::memmove(&in->sep[ci + 1], &in->sep[ci], sizeof(key3) * static_cast<std::size_t>(in->n - ci));
  std::memmove(&in->child[ci + 1], &in->child[ci], sizeof(void*) * static_cast<std::size_t>(in->n - ci));
  in->sep[ci] = sepkey;
  in->child[ci] = right;
  if (++in->n <= fanout) return nullptr;
  int keep = splitat(ci);
  auto* r = newnode<inner>(inners);
  r->n = in->n - keep;
  std::memcpy(r->sep, &in->sep[keep], sizeof(key3) * static_cast<std::size_t>(r->n));
  std::memcpy(r->child, &in->child[keep], sizeof(void*) * static_cast<std::size_t>(r->n));
  in->n = keep;
  sepkey = r->sep[0];
  return r;
}

// Puts the entry at its place, splitting full nodes on the way up.
void insertat(const place& p, const entry& e) {
  leaf* lf = p.lf;
  if (!lf) {
    lf = newnode<leaf>(leaves);
    lf->n = 0;
    root = lf;
  }
  std::memmove(&lf->e[p.pos + 1], &lf->e[p.pos], sizeof(entry) * static_cast<std::size_t>(lf->n - p.pos));
  lf->e[p.pos] = e;
  if (++lf->n <= fanout) return;
  int keep = splitat(p.pos);
  auto* r = newnode<leaf>(leaves);
  r->n = lf->n - keep;
  std::memcpy(r->e, &lf->e[keep], sizeof(entry) * static_cast<std::size_t>(r->n));
  lf->n = keep;
  key3 sepkey = r->e[0].k;
  void* right = r;
  for (int l = height - 1; l >= 0 && right; --l) right = addchild(p, l, sepkey, right);
  if (!right) return;
  if (height + 1 >= maxheight) errexit("ERROR ALLOCATING MEMORY in routine STORE");
  auto* top = newnode<inner>(inners);
  top->n = 2;
  top->child[0] = root;
  top->child[1] = right;
  top->sep[1] = sepkey;
  root = top;
  ++height;
}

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
  if (height >= maxheight - 1 || !nodes_ready(pending + 1)) return nullptr;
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
  qsl* pred = p.pos > 0 ? p.lf->e[p.pos - 1].rec : head;
  qsl* succ = p.lf && p.pos < p.lf->n ? p.lf->e[p.pos].rec : nullptr;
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
  leaves.clear();
  inners.clear();
  root = nullptr;
  height = 0;
  live = pending = 0;
  limit = 0;
  head = sep = tail = nullptr;
  totrec = 0;
}
