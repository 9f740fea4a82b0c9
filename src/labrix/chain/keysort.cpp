#include "labrix/chain/keysort.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t huge = std::size_t{2} << 20;
constexpr int keybytes = static_cast<int>(sizeof(key3));
// Groups up to this size are sorted by comparison: a radix pass costs a
// few hundred steps beside its entries.
constexpr std::size_t small = 64;
// A sort of this many entries or more shares its groups among threads;
// at most this many threads take part, the caller's included.
constexpr std::size_t shared_least = std::size_t{1} << 16;
constexpr unsigned most_threads = 4;

struct inorder {
  bool operator()(const entry& a, const entry& b) const { return less(a.k, b.k); }
};

// Byte b of a key, counted from the most significant byte of its first
// word.
unsigned digit(const key3& k, int b) { return static_cast<unsigned>(k.w[b / 8] >> (56 - 8 * (b % 8))) & 0xffu; }

// The first byte in which the keys of a group differ, the group's keys
// agreeing in every byte before from; keybytes when they are all equal.
int firstdiff(const entry* e, std::size_t n, int from) {
  std::uint64_t x[3] = {};
  for (std::size_t i = 1; i < n; ++i)
    for (int w = 0; w < 3; ++w) x[w] |= e[i].k.w[w] ^ e[0].k.w[w];
  for (int w = from / 8; w < 3; ++w)
    if (x[w]) return std::max(from, 8 * w + std::countl_zero(x[w]) / 8);
  return keybytes;
}

using counts = std::array<std::size_t, 256>;

// Deals the entries of from into to by byte b, each group in the order
// met; count holds the size of every group.
void deal(const entry* from, entry* to, std::size_t n, int b, counts& count) {
  count.fill(0);
  for (std::size_t i = 0; i < n; ++i) ++count[digit(from[i].k, b)];
  counts at;
  std::size_t sum = 0;
  for (unsigned c = 0; c < 256; ++c) {
    at[c] = sum;
    sum += count[c];
  }
  for (std::size_t i = 0; i < n; ++i) to[at[digit(from[i].k, b)]++] = from[i];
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

// A most-significant-byte-first radix sort that deals each group from
// one array into the other by its first byte that varies.  Groups no
// larger than cut (0: none) are left in a list, to be sorted by several
// threads.
class sorter {
 public:
  explicit sorter(std::size_t most) : cut(most) {}

  void sort(const group& g) {
    if (g.n <= small) return bycompare(g);
    int b = firstdiff(g.a, g.n, g.from);
    if (b >= keybytes) return bycompare(g);
    counts count;
    deal(g.a, g.b, g.n, b, count);
    std::size_t at = 0;
    for (unsigned c = 0; c < 256; at += count[c++])
      if (count[c]) next(group{g.b + at, g.a + at, count[c], b + 1, !g.into});
  }

  // Sorts the groups left, on up to threads threads.
  void finish(unsigned threads) {
    std::sort(left.begin(), left.end(), [](const group& x, const group& y) { return x.n > y.n; });
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
      try {
        helpers.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    work();
    for (std::thread& h : helpers) h.join();
  }

 private:
  static void bycompare(const group& g) {
    entry* out = g.into ? g.b : g.a;
    if (g.into) std::memcpy(g.b, g.a, g.n * sizeof(entry));
    std::sort(out, out + g.n, inorder{});
  }

  void next(const group& g) {
    if (g.n > cut || g.n <= small) return sort(g);
    try {
      left.push_back(g);
    } catch (const std::bad_alloc&) {
      sort(g);
    }
  }

  void work() {
    sorter alone(0);
    for (std::size_t i; (i = taken.fetch_add(1)) < left.size();) alone.sort(left[i]);
  }

  std::size_t cut;
  std::vector<group> left;
  std::atomic<std::size_t> taken{0};
};

unsigned threads_for(std::size_t n) {
  if (n < shared_least) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, most_threads);
}

}  // namespace

void keysort(entry* e, std::size_t n) {
  if (n <= small) {
    std::sort(e, e + n, inorder{});
    return;
  }
  // The room to deal into is had in huge pages where the system gives
  // them: it is touched once, and at once.
  std::size_t bytes = n * sizeof(entry);
  void* room = ::operator new(bytes, std::align_val_t{huge}, std::nothrow);
  if (!room) {
    std::sort(e, e + n, inorder{});
    return;
  }
  if (bytes >= huge) madvise(room, bytes, MADV_HUGEPAGE);
  unsigned threads = threads_for(n);
  sorter s(threads > 1 ? n / (4 * threads) : 0);
  s.sort(group{e, static_cast<entry*>(room), n, 0, false});
  s.finish(threads);
  ::operator delete(room, std::align_val_t{huge});
}
