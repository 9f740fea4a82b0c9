// Fixed-size items in blocks that stay where they are, for the records of
// the chain and the nodes of its index.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

// Fixed-size items from blocks that are never moved or given back before
// the pool is cleared, so links into them stay valid.  Blocks grow from
// 64 KB to 2 MB; a block of 2 MB is aligned for a huge page and advised as
// one, which spares a large chain most of its page faults and TLB misses.
// Items are handed out block after block, in the order of their
// addresses, and blocks made ready ahead are not touched until their turn
// (fresh() tells where they are, to have their pages made resident).
// Items handed back wait in a list threaded through themselves, so giving
// back never needs memory.  A large load has the blocks it will need set
// by at its start, so that it does not ask the system for memory (and
// wait for the threads that make memory resident) in the middle of its
// work.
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
  std::size_t ready() const { return nspare + (cap - used) + ahead; }

  // Makes sure n items are ready; false when the system refuses a block.
  bool ensure(std::size_t n) {
    while (ready() < n)
      if (!grow()) return false;
    return true;
  }

  // One item; nullptr when none is ready and the system refuses a block.
  void* take() {
    if (spare) {
      void* p = spare;
      std::memcpy(&spare, p, sizeof spare);
      --nspare;
      return p;
    }
    if (used == cap && !next_block()) return nullptr;
    return slot(used++);
  }

  // Sets blocks of 2 MB by for n more items, as far as the system gives
  // them: grow() takes them before it asks for more.  Their memory is not
  // touched.
  void reserve(std::size_t n) {
    std::size_t have = 0;
    for (const block& b : setby) have += items(b);
    while (have < n) {
      block b = getblock(huge_bytes);
      if (!b.mem) return;
      try {
        setby.push_back(b);
      } catch (const std::bad_alloc&) {
        drop(b);
        return;
      }
      have += items(b);
    }
  }
  // Gives back the blocks set by and not taken.
  void unreserve() {
    for (const block& b : setby) drop(b);
    setby.clear();
  }
  // Hands an item back for use again.
  void give(void* p) {
    std::memcpy(p, &spare, sizeof spare);
    spare = p;
    ++nspare;
  }

  // Takes every item back at once for use again; the blocks stay.
  void reuse() {
    spare = nullptr;
    nspare = 0;
    opened = blocks.empty() ? 0 : 1;
    used = 0;
    cap = blocks.empty() ? 0 : items(blocks[0]);
    ahead = 0;
    for (std::size_t b = 1; b < blocks.size(); ++b) ahead += items(blocks[b]);
  }

  // The memory of every block from block first on (blocks are counted in
  // the order they were had).
  template <class F>
  void fresh(std::size_t first, F each) const {
    for (std::size_t b = first; b < blocks.size(); ++b) each(blocks[b].mem, blocks[b].bytes);
  }
  // The blocks held.
  std::size_t count() const { return blocks.size(); }

  // Gives every block back to the system.
  void clear() {
    unreserve();
    for (const block& b : blocks) drop(b);
    blocks.clear();
    opened = cap = used = ahead = nspare = 0;
    spare = nullptr;
  }

 private:
  struct block {
    void* mem;
    std::size_t bytes;
    std::size_t align;
  };

  static std::size_t items(const block& b) { return b.bytes / stride; }

  void* slot(std::size_t i) { return static_cast<unsigned char*>(blocks[opened - 1].mem) + i * stride; }

  // Goes on to the next block, asking the system for one when none is
  // ready ahead; false when refused.
  bool next_block() {
    if (opened == blocks.size() && !grow()) return false;
    cap = items(blocks[opened++]);
    ahead -= cap;
    used = 0;
    return true;
  }

  // Adds a block after the others: one set by, else one twice the size
  // of the last one up to 2 MB.
  bool grow() {
    if (!room(blocks.size() + 1)) return false;
    block b{};
    if (!setby.empty()) {
      b = setby.front();  // in the order had
      setby.erase(setby.begin());
    } else {
      b = getblock(blocks.empty() ? first_bytes : std::min(2 * blocks.back().bytes, huge_bytes));
      if (!b.mem) return false;
    }
    blocks.push_back(b);
    ahead += items(b);
    return true;
  }

  // A block from the system, a huge page when of 2 MB; mem is nullptr
  // when refused.
  static block getblock(std::size_t bytes) {
    std::size_t align = bytes >= huge_bytes ? huge_bytes : Align;
    void* mem = ::operator new (bytes, std::align_val_t{align}, std::nothrow);
    if (mem && bytes >= huge_bytes) madvise(mem, bytes, MADV_HUGEPAGE);
    return {mem, bytes, align};
  }
  static void drop(const block& b) { ::operator delete (b.mem, std::align_val_t{b.align}); }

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
  std::vector<block> setby;  // blocks had for a large load, not yet taken
  std::size_t opened = 0;  // blocks items were handed out from; the last one is in use
  std::size_t cap = 0;     // items in the block in use
  std::size_t used = 0;    // of those, handed out
  std::size_t ahead = 0;   // items in the blocks after it
  void* spare = nullptr;
  std::size_t nspare = 0;
};
