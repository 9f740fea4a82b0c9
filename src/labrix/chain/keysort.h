// Sorting the entries of a bulk load by key before they are merged into
// the index.
#pragma once

#include <cstddef>

#include "labrix/chain/chainindex.h"

// Sorts n entries by key (less), the keys all different: a radix sort on
// the keys' bytes from the most significant on, in place, that passes
// over bytes every key shares and ends each small group by insertion.
void keysort(entry* e, std::size_t n);
