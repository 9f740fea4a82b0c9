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

  // Takes every item back at once for use again; the blocks stay.
  void reuse() {
    spare = nullptr;
    nspare = 0;
    for (std::size_t b = 0; b + 1 < blocks.size(); ++b) {
      auto* mem = static_cast<unsigned char*>(blocks[b].mem);
      for (std::size_t i = 0; i < blocks[b].bytes / stride; ++i) give(mem + i * stride);
    }
    used = 0;
  }

  // Gives every block back to the system.
  void clear() {
    for (const block& b : blocks) ::operator delete (b.mem, std::align_val_t{b.align});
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
    void* mem = ::operator new (bytes, std::align_val_t{align}, std::nothrow);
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
