// The block pool: every item handed out once, whole and apart from the
// others, whether its block was had at once or made ready ahead.
#include "labrix/chain/blockpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr std::size_t itemsize = 184;
using pool = blockpool<itemsize, 8>;

// Takes n items, writes each whole, and checks none overlaps another.
std::vector<unsigned char*> takeall(pool& p, std::size_t n) {
  std::vector<unsigned char*> got;
  for (std::size_t i = 0; i < n; ++i) {
    auto* item = static_cast<unsigned char*>(p.take());
    EXPECT_NE(item, nullptr);
    if (!item) break;
    std::memset(item, static_cast<int>(i & 0xff), itemsize);
    got.push_back(item);
  }
  std::set<std::uintptr_t> at;
  for (unsigned char* item : got) at.insert(reinterpret_cast<std::uintptr_t>(item));
  EXPECT_EQ(at.size(), got.size());
  for (auto i = at.begin(); i != at.end() && std::next(i) != at.end(); ++i) EXPECT_GE(*std::next(i) - *i, itemsize);
  return got;
}

}  // namespace

TEST(blockpool, hands_out_every_item_once) {
  struct {
    const char* name;
    std::size_t ahead;  // items made ready before the first take
    std::size_t taken;
  } cases[] = {
      {"block after block", 0, 100000},
      {"all made ready ahead", 100000, 100000},
      {"more ready than taken", 200000, 30000},
      {"some ready, the rest block after block", 5000, 60000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pool p;
    std::size_t before = p.count();
    ASSERT_TRUE(p.ensure(c.ahead));
    EXPECT_GE(p.ready(), c.ahead);
    std::size_t fresh = 0;
    p.fresh(before, [&fresh](void*, std::size_t bytes) { fresh += bytes; });
    EXPECT_GE(fresh, c.ahead * itemsize);
    std::vector<unsigned char*> got = takeall(p, c.taken);
    for (std::size_t i = 0; i < got.size(); i += 997) EXPECT_EQ(got[i][itemsize - 1], i & 0xff);
  }
}

// Items given back come out first; reuse takes every item back at once
// and hands out the same items again.
TEST(blockpool, gives_back_and_reuses) {
  pool p;
  std::vector<unsigned char*> got = takeall(p, 50000);
  p.give(got[123]);
  EXPECT_EQ(p.take(), got[123]);
  std::set<unsigned char*> first(got.begin(), got.end());
  p.reuse();
  std::vector<unsigned char*> again = takeall(p, 50000);
  EXPECT_EQ(std::set<unsigned char*>(again.begin(), again.end()), first);
}
