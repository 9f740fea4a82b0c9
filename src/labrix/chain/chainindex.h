// The ordered index of the chain: every stored record under its key, so
// that a store finds its place without walking the chain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "labrix/chain/record.h"

// The last bytes of a key, past the country key, the routing call and the
// call, are free: a rank put there orders records of equal keys among
// themselves.
inline constexpr int rank_bits =
    8 * static_cast<int>(sizeof(key4) - (sizeof(qsl::cty) - 1) - 2 * (sizeof(qsl::call) - 1));
static_assert(rank_bits >= 32);
// The key with a rank (below 2^rank_bits), and without one.
inline key4 ranked(key4 k, std::uint64_t rank) {
  k.w[3] |= rank;
  return k;
}
inline key4 unranked(key4 k) {
  k.w[3] &= ~((std::uint64_t{1} << rank_bits) - 1);
  return k;
}

// Order of the chain: country key, then routing call, then call.
inline bool less(const key4& a, const key4& b) {
  if (a.w[0] != b.w[0]) return a.w[0] < b.w[0];
  if (a.w[1] != b.w[1]) return a.w[1] < b.w[1];
  if (a.w[2] != b.w[2]) return a.w[2] < b.w[2];
  return a.w[3] < b.w[3];
}

// The index is a B+ tree that only grows; no level is deeper than this.
inline constexpr int maxheight = 12;  // 16^11 records is far beyond any memory

struct entry {
  key4 k;
  qsl* rec;
};

struct leaf;
struct inner;

// Where a new key goes: the inner node and child index at each level from
// the root, then the leaf and the position in it.
struct place {
  inner* up[maxheight];
  int at[maxheight];
  leaf* lf;
  int pos;
};

// The place of a new key: after every key that does not sort after it.
place findplace(const key4& k);
// The record just before the place within its leaf, or nullptr at the
// front of the leaf.
qsl* place_pred(const place& p);
// The record just after the place within its leaf, or nullptr.
qsl* place_succ(const place& p);
// Puts the entry at its place, splitting full nodes on the way up.
void insertat(const place& p, const entry& e);
// The record of the first entry whose key does not sort before k, or
// nullptr when every key does.
qsl* index_from(const key4& k);
// Takes the entry of rec, held under the key k, out of the index; a leaf
// left empty goes, and so does an inner node left without children.
// False when the index holds no such entry.
bool index_remove(const key4& k, const qsl* rec);

// Makes ready the nodes that the stores of n records and a merge of bulk
// entries may need; false when the system refuses them.
bool index_ready(std::size_t n, std::size_t bulk);
// Sets by the leaves that a merge of bulk more entries may need, and gives
// back those it did not take (see blockpool::reserve).
void index_reserve(std::size_t bulk);
void index_unreserve();
// Calls each (when given) with the memory of every block of leaves from
// block from on, in the order the blocks were had, and returns the count
// of the blocks.
std::size_t index_fresh(std::size_t from, void (*each)(void* mem, std::size_t bytes));
// True when the index has grown as deep as it may.
bool index_full();
// Merges n entries sorted by key into the index, each after the entries
// already held with an equal key (of equal ones, the lower rank first), and
// calls link for every run of them that lands between two entries held
// before: pred is the entry before the run, nullptr at the front.
void index_merge(const entry* add, std::size_t n, void (*link)(qsl* pred, const entry* run, std::size_t count));
// Forgets every entry and gives the nodes back to the system.
void index_clear();

// Asks memory for the records a walk of the chain from head to tail meets
// next, some way ahead of it, as the ordered index lists them: a chain
// stored in log order lies scattered in memory, and a walk along its
// links would wait for every record in turn.  The walk calls step() as it
// goes on to each record; the links stay what the walk follows.
class chain_ahead {
 public:
  chain_ahead();
  void step();

 private:
  void fetch();
  const leaf* lf = nullptr;  // the leaf of the record to ask for next
  int at = 0;
};

// The records of the chain as the ordered index lists them, from the
// first on, a batch at a time: a walk of a large chain can have them
// checked against the links on several threads at once, where following
// the links one record after another would wait for each in turn.
class chain_order {
 public:
  chain_order();
  // Puts up to n of the next records at out; the count, short only at the
  // end.
  std::size_t take(qsl** out, std::size_t n);

 private:
  const leaf* lf = nullptr;  // the leaf of the next record
  int at = 0;
};
