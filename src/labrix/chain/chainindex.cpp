#include "labrix/chain/chainindex.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "labrix/chain/blockpool.h"
#include "labrix/chain/route.h"
#include "platform/text.h"
#include "toolkit/errexit.h"

// The six characters of the country key and the first two of the routing
// call make the first word, the routing call's next eight the second, its
// last one and the call's first seven the third, the call's last four the
// top of the fourth; the words are built in registers.
static_assert(sizeof(qsl::cty) == 7 && sizeof(qsl::call) == 12 && sizeof(routing::call) == 12);

key4 keyof(const qsl* r) { return keyof(r, routeof(r)); }

key4 keyof(const qsl* r, const routing& rt) {
  bool ended = false;
  std::uint64_t cty = textbits<6>(r->cty, ended);
  ended = false;
  std::uint64_t r0 = textbits<8>(rt.call, ended);
  std::uint64_t r1 = textbits<3>(rt.call + 8, ended);
  ended = false;
  std::uint64_t c0 = textbits<8>(r->call, ended);
  std::uint64_t c1 = textbits<3>(r->call + 8, ended);
  return key4{{cty | r0 >> 48, r0 << 16 | r1 >> 48, r1 << 16 | c0 >> 8, c0 << 56 | c1 >> 8}};
}

// The ordered index of every stored record, so that store finds the place
// without walking the chain: a B+ tree that only grows.  Its leaves hold
// the keys with their records in chain order; an inner node's separator i
// is the first key of its child i (i >= 1), so every key of child i - 1 is
// not above it and every key of child i not below it.  Each node has room
// for one item beyond its fanout, which it holds only until it is split.
namespace {
constexpr int fanout = 32;
}  // namespace

struct leaf {
  int n;
  leaf* next;  // the leaf that follows in key order
  entry e[fanout + 1];
};

struct inner {
  int n;  // children
  key4 sep[fanout + 1];
  void* child[fanout + 1];
};

namespace {

// The count of the first n keys that do not sort after k (key(i) gives
// key i): where k goes after the keys equal to it.
template <class F>
int notafter(int n, const key4& k, F key) {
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

// The count of the first n keys that sort before k: where the first key
// not below k stands.
template <class F>
int before(int n, const key4& k, F key) {
  int lo = 0;
  while (n > 0) {
    int half = n / 2;
    if (less(key(lo + half), k)) {
      lo += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  return lo;
}

blockpool<sizeof(leaf), 64> leaves;
blockpool<sizeof(inner), 64> inners;
void* root = nullptr;
leaf* first = nullptr;  // the leaf of the smallest keys
int height = 0;         // inner levels above the leaves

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

// Where an overfull node of fanout + 1 items is split, pos being where the
// new item went: in half, or, when it went to one of the last two places,
// with one item on the right, so that records stored in order (at the end,
// or in front of one record such as the separator) fill their nodes.
int splitat(int pos) { return pos >= fanout - 1 ? fanout : (fanout + 1) / 2; }

// Puts the separator and new right child at index ci of the inner node at
// level l; returns a new right sibling (its first key in sep) when the
// node had to be split, else nullptr.
inner* addchild(const place& p, int l, key4& sepkey, void* right) {
  inner* in = p.up[l];
  int ci = p.at[l] + 1;
  std::memmove(&in->sep[ci + 1], &in->sep[ci], sizeof(key4) * static_cast<std::size_t>(in->n - ci));
  std::memmove(&in->child[ci + 1], &in->child[ci], sizeof(void*) * static_cast<std::size_t>(in->n - ci));
  in->sep[ci] = sepkey;
  in->child[ci] = right;
  if (++in->n <= fanout) return nullptr;
  int keep = splitat(ci);
  auto* r = newnode<inner>(inners);
  r->n = in->n - keep;
  std::memcpy(r->sep, &in->sep[keep], sizeof(key4) * static_cast<std::size_t>(r->n));
  std::memcpy(r->child, &in->child[keep], sizeof(void*) * static_cast<std::size_t>(r->n));
  in->n = keep;
  sepkey = r->sep[0];
  return r;
}

}  // namespace

// The place of a new key: after every key that does not sort after it.
place findplace(const key4& k) {
  place p{};
  void* node = root;
  for (int l = 0; l < height; ++l) {
    auto* in = static_cast<inner*>(node);
    int i = notafter(in->n - 1, k, [in](int j) -> const key4& { return in->sep[j + 1]; });
    p.up[l] = in;
    p.at[l] = i;
    node = in->child[i];
    prefetch(node);
  }
  p.lf = static_cast<leaf*>(node);
  p.pos = p.lf ? notafter(p.lf->n, k, [lf = p.lf](int j) -> const key4& { return lf->e[j].k; }) : 0;
  return p;
}

namespace {

// The place of the first key that does not sort before k.  Keys equal to
// a separator may stand on both sides of it, so the search goes left of
// every separator not below k; the key may then lie past the leaf found,
// at the front of the next one.
place findfirst(const key4& k) {
  place p{};
  void* node = root;
  for (int l = 0; l < height; ++l) {
    auto* in = static_cast<inner*>(node);
    int i = before(in->n - 1, k, [in](int j) -> const key4& { return in->sep[j + 1]; });
    p.up[l] = in;
    p.at[l] = i;
    node = in->child[i];
  }
  p.lf = static_cast<leaf*>(node);
  p.pos = p.lf ? before(p.lf->n, k, [lf = p.lf](int j) -> const key4& { return lf->e[j].k; }) : 0;
  return p;
}

// Moves a place to the front of the next leaf, its path with it; false
// at the last leaf.
bool nextleaf(place& p) {
  int l = height - 1;
  while (l >= 0 && p.at[l] + 1 >= p.up[l]->n) --l;
  if (l < 0) return false;
  void* node = p.up[l]->child[++p.at[l]];
  for (++l; l < height; ++l) {
    p.up[l] = static_cast<inner*>(node);
    p.at[l] = 0;
    node = p.up[l]->child[0];
  }
  p.lf = static_cast<leaf*>(node);
  p.pos = 0;
  return true;
}

// The leaf before the leaf of a place, or nullptr for the first leaf.
leaf* prevleaf(const place& p) {
  int l = height - 1;
  while (l >= 0 && p.at[l] == 0) --l;
  if (l < 0) return nullptr;
  void* node = p.up[l]->child[p.at[l] - 1];
  for (++l; l < height; ++l) {
    auto* in = static_cast<inner*>(node);
    node = in->child[in->n - 1];
  }
  return static_cast<leaf*>(node);
}

// Takes child ci out of an inner node with its separator; separator ci + 1
// takes its place, which bounds the children on both sides as before.
void dropchild(inner* in, int ci) {
  auto after = static_cast<std::size_t>(in->n - ci - 1);
  std::memmove(&in->sep[ci], &in->sep[ci + 1], sizeof(key4) * after);
  std::memmove(&in->child[ci], &in->child[ci + 1], sizeof(void*) * after);
  --in->n;
}

// Takes the entry at a place out.  A leaf left empty leaves the list of
// leaves and its parent, and each inner node left without children its
// own parent, so that no walk of the leaves meets an empty one.
void takeat(const place& p) {
  leaf* lf = p.lf;
  std::memmove(&lf->e[p.pos], &lf->e[p.pos + 1], sizeof(entry) * static_cast<std::size_t>(lf->n - p.pos - 1));
  if (--lf->n > 0 || height == 0) return;
  leaf* prev = prevleaf(p);
  if (prev)
    prev->next = lf->next;
  else
    first = lf->next;
  leaves.give(lf);
  for (int l = height - 1; l >= 0; --l) {
    dropchild(p.up[l], p.at[l]);
    if (p.up[l]->n > 0) return;
    inners.give(p.up[l]);
  }
  root = first = nullptr;
  height = 0;
}

}  // namespace

qsl* index_from(const key4& k) {
  place p = findfirst(k);
  if (!p.lf) return nullptr;
  if (p.pos < p.lf->n) return p.lf->e[p.pos].rec;
  return p.lf->next ? p.lf->next->e[0].rec : nullptr;
}

bool index_remove(const key4& k, const qsl* rec) {
  place p = findfirst(k);
  while (p.lf) {
    if (p.pos == p.lf->n) {
      if (!nextleaf(p)) return false;
      continue;
    }
    const entry& e = p.lf->e[p.pos];
    if (less(k, e.k)) return false;  // past the keys equal to k
    if (e.rec == rec) {
      takeat(p);
      return true;
    }
    ++p.pos;
  }
  return false;
}

qsl* place_pred(const place& p) { return p.pos > 0 ? p.lf->e[p.pos - 1].rec : nullptr; }

qsl* place_succ(const place& p) { return p.lf && p.pos < p.lf->n ? p.lf->e[p.pos].rec : nullptr; }

// Puts the entry at its place, splitting full nodes on the way up.
void insertat(const place& p, const entry& e) {
  leaf* lf = p.lf;
  if (!lf) {
    lf = newnode<leaf>(leaves);
    lf->n = 0;
    lf->next = nullptr;
    root = first = lf;
  }
  std::memmove(&lf->e[p.pos + 1], &lf->e[p.pos], sizeof(entry) * static_cast<std::size_t>(lf->n - p.pos));
  lf->e[p.pos] = e;
  if (++lf->n <= fanout) return;
  int keep = splitat(p.pos);
  auto* r = newnode<leaf>(leaves);
  r->n = lf->n - keep;
  std::memcpy(r->e, &lf->e[keep], sizeof(entry) * static_cast<std::size_t>(r->n));
  lf->n = keep;
  r->next = lf->next;
  lf->next = r;
  key4 sepkey = r->e[0].k;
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

// Makes ready the nodes that the stores of n records may need: a leaf
// each, and an inner node for every level and a new root (the tree grows
// a level only after many stores).  A merge of bulk entries gives back
// the nodes it reads as it goes and needs beyond them a leaf for every
// fanout entries and an inner node for every fanout - 1 leaves, with the
// nodes being filled at every level.  Should a store still find none
// ready, it asks the system, and ends the program if refused.
bool index_ready(std::size_t n, std::size_t bulk) {
  return leaves.ensure(n + bulk / fanout + 3) &&
         inners.ensure(n * (static_cast<std::size_t>(height) + 2) + bulk / (fanout * (fanout - 1)) + 2 * maxheight);
}

void index_reserve(std::size_t bulk) { leaves.reserve(bulk / fanout + 3); }

void index_unreserve() { leaves.unreserve(); }

std::size_t index_fresh(std::size_t from, void (*each)(void* mem, std::size_t bytes)) {
  if (each) leaves.fresh(from, each);
  return leaves.count();
}

namespace {
// How many records ahead of a walk are asked for.
constexpr int walk_ahead = 48;
}  // namespace

chain_ahead::chain_ahead() : lf(first) {
  for (int i = 0; i < walk_ahead; ++i) fetch();
}

void chain_ahead::step() { fetch(); }

void chain_ahead::fetch() {
  if (!lf) return;
  const auto* p = reinterpret_cast<const unsigned char*>(lf->e[at].rec);
  for (std::size_t b = 0; b < sizeof(qsl); b += 64) __builtin_prefetch(p + b);
  __builtin_prefetch(p + sizeof(qsl) - 1);
  if (++at < lf->n) return;
  lf = lf->next;
  at = 0;
  if (lf) __builtin_prefetch(lf->next);
}

chain_order::chain_order() : lf(first) {}

std::size_t chain_order::take(qsl** out, std::size_t n) {
  std::size_t got = 0;
  while (got < n && lf) {
    auto m = std::min(n - got, static_cast<std::size_t>(lf->n - at));
    for (std::size_t i = 0; i < m; ++i) out[got + i] = lf->e[static_cast<std::size_t>(at) + i].rec;
    got += m;
    at += static_cast<int>(m);
    if (at == lf->n) {
      lf = lf->next;
      at = 0;
    }
  }
  return got;
}

bool index_full() { return height >= maxheight - 1; }

void index_clear() {
  leaves.clear();
  inners.clear();
  root = first = nullptr;
  height = 0;
}

// ---- Merging a sorted run in -------------------------------------------

namespace {

// Builds the index anew from entries given in key order: leaves filled to
// the fanout, and over them the inner levels, each node filled before the
// next is begun.
class rebuild {
 public:
  // Appends an entry after every entry given so far.
  void put(const entry& e) {
    if (!cur || cur->n == fanout) nextleaf();
    cur->e[cur->n++] = e;
  }

  // Makes the nodes built the index.
  void done() {
    if (cur) addnode(0, cur->e[0].k, cur);
    root = nullptr;
    height = 0;
    first = start;
    for (int l = 0; l < maxheight && up[l]; ++l) {
      if (l + 1 < maxheight && (up[l + 1] || full[l])) {
        addnode(l + 1, up[l]->sep[0], up[l]);
        continue;
      }
      root = up[l]->n == 1 ? up[l]->child[0] : up[l];
      height = up[l]->n == 1 ? l : l + 1;
      if (up[l]->n == 1) inners.give(up[l]);
      break;
    }
  }

 private:
  // Begins a new leaf after the one in hand.
  void nextleaf() {
    auto* lf = newnode<leaf>(leaves);
    lf->n = 0;
    lf->next = nullptr;
    if (cur) {
      cur->next = lf;
      addnode(0, cur->e[0].k, cur);
    } else {
      start = lf;
    }
    cur = lf;
  }

  // Adds a child under its first key to the node in hand at level l, which
  // goes up a level when full.
  void addnode(int l, const key4& k, void* child) {
    inner*& in = up[l];
    if (in && in->n == fanout) {
      if (l + 1 >= maxheight) errexit("ERROR ALLOCATING MEMORY in routine STORE");
      addnode(l + 1, in->sep[0], in);
      full[l] = true;
      in = nullptr;
    }
    if (!in) {
      in = newnode<inner>(inners);
      in->n = 0;
    }
    in->sep[in->n] = k;
    in->child[in->n] = child;
    ++in->n;
  }

  leaf* start = nullptr;      // the first leaf built
  leaf* cur = nullptr;        // the leaf being filled
  inner* up[maxheight] = {};  // the node being filled at each inner level
  bool full[maxheight] = {};  // a node of the level went up already
};

}  // namespace

void index_merge(const entry* add, std::size_t n, void (*link)(qsl* pred, const entry* run, std::size_t count)) {
  leaf* old = first;
  int at = 0;
  inners.reuse();
  rebuild b;
  qsl* pred = nullptr;  // the last entry held before, nullptr at the front
  std::size_t run = 0;  // where the run of new entries after pred began
  for (std::size_t i = 0; i < n || old;) {
    if (old && (i == n || !less(add[i].k, old->e[at].k))) {
      if (run < i) link(pred, add + run, i - run);
      pred = old->e[at].rec;
      run = i;
      b.put(old->e[at]);
      if (++at < old->n) continue;
      leaf* done = old;
      old = old->next;
      at = 0;
      leaves.give(done);
    } else {
      b.put(entry{unranked(add[i].k), add[i].rec});
      ++i;
    }
  }
  if (run < n) link(pred, add + run, n - run);
  b.done();
}
