// Batches shared with threads: every item done once, by the time wait()
// returns, with or without threads, batch after batch.
#include "platform/workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Adds one to each item of the batch.
void bump(void* ctx, std::size_t lo, std::size_t hi) {
  auto* v = static_cast<std::vector<int>*>(ctx);
  for (std::size_t i = lo; i < hi; ++i) ++(*v)[i];
}

}  // namespace

TEST(workers, every_item_once_per_batch) {
  for (unsigned threads : {0u, 1u, 3u}) {
    workers pool;
    EXPECT_LE(pool.start(threads), threads);
    std::vector<int> items(1000);
    for (int round = 0; round < 200; ++round) {
      std::size_t count = static_cast<std::size_t>(round * 7 % 1000);
      pool.run(bump, &items, count);
      pool.wait();
      pool.wait();  // a second wait has nothing left to wait for
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(items[i], 1) << threads << " " << round << " " << i;
      for (std::size_t i = count; i < items.size(); ++i) ASSERT_EQ(items[i], 0) << threads << " " << round << " " << i;
      std::fill(items.begin(), items.end(), 0);
    }
  }
}
