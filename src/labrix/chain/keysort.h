// Sorting the entries of a bulk load by key before they are merged into
// the index.
#pragma once

#include <cstddef>

#include "labrix/chain/chainindex.h"

// Room beside the entries of a sort, in huge pages where the system
// gives them, that can be had ahead of the sort so that its pages are
// made resident while the entries are gathered.
class sortroom {
 public:
  sortroom() = default;
  sortroom(const sortroom&) = delete;
  sortroom& operator=(const sortroom&) = delete;
  ~sortroom() { clear(); }

  // Room for n entries instead of what was held; false when refused.
  bool make(std::size_t n);
  // Gives the room back.
  void clear();
  entry* data() const { return mem; }
  std::size_t size() const { return n_; }

 private:
  entry* mem = nullptr;
  std::size_t n_ = 0;
};

// Sorts n entries by key (less), the keys all different: a radix sort on
// the keys' bytes from the most significant on that deals each group of
// entries between them and the room (made when smaller than n), passing
// over bytes every key of the group shares and sorting small groups by
// comparison.  A large sort shares its work among up to four threads.
// Without room it sorts by comparison alone.
void keysort(entry* e, std::size_t n, sortroom& room);
