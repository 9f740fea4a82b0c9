#include "labrix/chain/keysort.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/threads.h"

namespace {

constexpr std::size_t huge = std::size_t{2} << 20;
constexpr int keybytes = static_cast<int>(sizeof(key4));
constexpr int key_words = keybytes / 8;
// Groups up to this size are sorted by comparison: a radix pass costs a
// few hundred steps beside its entries.
constexpr std::size_t small = 64;
// A sort of this many entries or more shares its work among threads; at
// most this many take part, the caller's included.  Two: measured through
// the real program at 10^6 records on 15 CPUs, four made the loads and
// imports no faster (the sort is a small part of them) and their threaded
// passes took 1.5 times the CPU time of one thread's sort.
constexpr std::size_t shared_least = std::size_t{1} << 16;
constexpr unsigned most_threads = 2;
// The stack of a sorting thread: a group is dealt a byte at a time with
// two tables of 256 counts on the stack for each byte of the keys.
constexpr std::size_t sort_stack = std::size_t{1} << 20;

struct inorder {
  bool operator()(const entry& a, const entry& b) const { return less(a.k, b.k); }
};

// Byte b of a key, counted from the most significant byte of its first
// word.
unsigned digit(const key4& k, int b) { return static_cast<unsigned>(k.w[b / 8] >> (56 - 8 * (b % 8))) & 0xffu; }

// The bits in which the keys of e[lo..hi) differ from key k.
void differ(const entry* e, std::size_t lo, std::size_t hi, const key4& k, std::uint64_t (&x)[key_words]) {
  for (std::size_t i = lo; i < hi; ++i)
    for (int w = 0; w < key_words; ++w) x[w] |= e[i].k.w[w] ^ k.w[w];
}

// The first byte of the bits x from byte from on; keybytes when none.
int firstbyte(const std::uint64_t (&x)[key_words], int from) {
  for (int w = from / 8; w < key_words; ++w)
    if (x[w]) return std::max(from, 8 * w + std::countl_zero(x[w]) / 8);
  return keybytes;
}

using counts = std::array<std::size_t, 256>;

void countin(const entry* e, std::size_t lo, std::size_t hi, int b, counts& count) {
  count.fill(0);
  for (std::size_t i = lo; i < hi; ++i) ++count[digit(e[i].k, b)];
}

// Deals e[lo..hi) into to by byte b, at the places at holds for each
// byte value (moved on as they are filled).
void scatter(const entry* e, std::size_t lo, std::size_t hi, int b, entry* to, counts& at) {
  for (std::size_t i = lo; i < hi; ++i) to[at[digit(e[i].k, b)]++] = e[i];
}

// A group of entries to sort, whose keys agree in every byte before from:
// the entries are in a, b is as much room beside them; the sorted group
// goes to b when into, else back to a.
struct group {
  entry* a;
  entry* b;
  std::size_t n;
  int from;
  bool into;
};

void bycompare(const group& g) {
  entry* out = g.into ? g.b : g.a;
  if (g.into) std::memcpy(g.b, g.a, g.n * sizeof(entry));
  std::sort(out, out + g.n, inorder{});
}

// A most-significant-byte-first radix sort that deals each group from
// one array into the other by its first byte that varies.  With threads,
// groups larger than cut are dealt by all of them, slice by slice, and
// the others are left in a list that they sort among them at the end.
class sorter {
 public:
  sorter(workers* helpers, unsigned count, std::size_t most) : pool(helpers), threads(count), cut(most) {}

  void sort(const group& g) {
    if (g.n <= small) return bycompare(g);
    if (pool && g.n > cut) return dealshared(g);
    std::uint64_t x[key_words] = {};
    differ(g.a, 1, g.n, g.a[0].k, x);
    int b = firstbyte(x, g.from);
    if (b >= keybytes) return bycompare(g);
    counts count;
    countin(g.a, 0, g.n, b, count);
    counts at = starts(count);
    scatter(g.a, 0, g.n, b, g.b, at);
    subgroups(g, b, count);
  }

  // Sorts the groups left, largest first, on every thread.
  void finish() {
    if (!pool || left.empty()) return;
    std::sort(left.begin(), left.end(), [](const group& x, const group& y) { return x.n > y.n; });
    pool->run(sortleft, this, left.size(), 1);
    pool->wait();
  }

 private:
  static counts starts(const counts& count) {
    counts at;
    std::size_t sum = 0;
    for (unsigned c = 0; c < 256; ++c) {
      at[c] = sum;
      sum += count[c];
    }
    return at;
  }

  // The groups of g once dealt by byte b, sorted or left for later.
  void subgroups(const group& g, int b, const counts& count) {
    std::size_t at = 0;
    for (unsigned c = 0; c < 256; at += count[c++])
      if (count[c]) next(group{g.b + at, g.a + at, count[c], b + 1, !g.into});
  }

  void next(const group& g) {
    if (!pool || g.n > cut || g.n <= small) return sort(g);
    try {
      left.push_back(g);
    } catch (const std::bad_alloc&) {
      sort(g);
    }
  }

  static void sortleft(void* self, std::size_t lo, std::size_t hi) {
    auto* s = static_cast<sorter*>(self);
    sorter alone(nullptr, 1, 0);
    for (std::size_t i = lo; i < hi; ++i) alone.sort(s->left[i]);
  }

  // One slice of a group dealt by all threads, and what it found.
  struct slice {
    std::size_t lo, hi;
    std::uint64_t x[key_words];
    counts count;
    counts at;
  };
  struct shared {
    group g;
    int b;
    std::array<slice, most_threads> s;
  };

  static void differslices(void* ctx, std::size_t lo, std::size_t hi) {
    auto* d = static_cast<shared*>(ctx);
    for (std::size_t t = lo; t < hi; ++t) differ(d->g.a, d->s[t].lo, d->s[t].hi, d->g.a[0].k, d->s[t].x);
  }
  static void countslices(void* ctx, std::size_t lo, std::size_t hi) {
    auto* d = static_cast<shared*>(ctx);
    for (std::size_t t = lo; t < hi; ++t) countin(d->g.a, d->s[t].lo, d->s[t].hi, d->b, d->s[t].count);
  }
  static void scatterslices(void* ctx, std::size_t lo, std::size_t hi) {
    auto* d = static_cast<shared*>(ctx);
    for (std::size_t t = lo; t < hi; ++t) scatter(d->g.a, d->s[t].lo, d->s[t].hi, d->b, d->g.b, d->s[t].at);
  }

  // Deals a large group on every thread: each finds the bits its slice
  // differs in and counts its slice's bytes, and each slice's entries of
  // a byte value go after those of the slices before it.
  void dealshared(const group& g) {
    shared d{g, 0, {}};
    for (unsigned t = 0; t < threads; ++t) d.s[t] = slice{g.n * t / threads, g.n * (t + 1) / threads, {}, {}, {}};
    pool->run(differslices, &d, threads, 1);
    pool->wait();
    std::uint64_t x[key_words] = {};
    for (unsigned t = 0; t < threads; ++t)
      for (int w = 0; w < key_words; ++w) x[w] |= d.s[t].x[w];
    d.b = firstbyte(x, g.from);
    if (d.b >= keybytes) return bycompare(g);
    pool->run(countslices, &d, threads, 1);
    pool->wait();
    counts total{};
    for (unsigned t = 0; t < threads; ++t)
      for (unsigned c = 0; c < 256; ++c) total[c] += d.s[t].count[c];
    counts at = starts(total);
    for (unsigned t = 0; t < threads; ++t)
      for (unsigned c = 0; c < 256; ++c) {
        d.s[t].at[c] = at[c];
        at[c] += d.s[t].count[c];
      }
    pool->run(scatterslices, &d, threads, 1);
    pool->wait();
    subgroups(g, d.b, total);
  }

  workers* pool;
  unsigned threads;
  std::size_t cut;
  std::vector<group> left;
};

unsigned threads_for(std::size_t n) {
  if (n < shared_least) return 1;
  return std::clamp(thread_budget() + 1, 1u, most_threads);
}

}  // namespace

bool sortroom::make(std::size_t n) {
  clear();
  std::size_t bytes = n * sizeof(entry);
  void* p = ::operator new(bytes, std::align_val_t{huge}, std::nothrow);
  if (!p) return false;
  if (bytes >= huge) madvise(p, bytes, MADV_HUGEPAGE);
  mem = static_cast<entry*>(p);
  n_ = n;
  return true;
}

void sortroom::clear() {
  if (mem) ::operator delete(mem, std::align_val_t{huge});
  mem = nullptr;
  n_ = 0;
}

void keysort(entry* e, std::size_t n, sortroom& room) {
  if (n <= small || (room.size() < n && !room.make(n))) {
    std::sort(e, e + n, inorder{});
    return;
  }
  unsigned threads = threads_for(n);
  workers pool;
  if (threads > 1) threads = 1 + pool.start("sort", threads - 1, sort_stack);
  sorter s(threads > 1 ? &pool : nullptr, threads, n / (4 * threads));
  s.sort(group{e, room.data(), n, 0, false});
  s.finish();
}
