// The sort of a bulk load's keys gives the order of less for groups that
// share long leading parts, differ only in their last byte, or hold the
// extreme byte values.
#include "labrix/chain/keysort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// n keys drawn from a few values per word, made different by their rank.
std::vector<entry> keys(std::size_t n, std::uint64_t seed, std::vector<std::uint64_t> word0,
                        std::vector<std::uint64_t> word1) {
  std::mt19937_64 rnd(seed);
  std::vector<entry> e(n);
  for (std::size_t i = 0; i < n; ++i) {
    key4 k{{word0[rnd() % word0.size()], word1[rnd() % word1.size()], word1[rnd() % word1.size()], rnd() << rank_bits}};
    e[i] = entry{ranked(k, i + 1), nullptr};
  }
  std::shuffle(e.begin(), e.end(), rnd);
  return e;
}

bool inorder(const entry& a, const entry& b) { return less(a.k, b.k); }

}  // namespace

TEST(keysort, gives_the_order_of_less) {
  struct {
    const char* name;
    std::size_t n;
    std::vector<std::uint64_t> word0, word1;
  } cases[] = {
      {"empty", 0, {0}, {0}},
      {"one", 1, {7}, {7}},
      {"small group", 31, {1, 2}, {3}},
      {"equal but for the rank", 5000, {0x4b00000000000031}, {0}},
      {"extreme bytes", 20000, {0, ~0ull, 0xff00ff00ff00ff00, 0x00ff00ff00ff00ff}, {0, ~0ull, 0x80}},
      {"countries and calls", 100000, {0x444c000000000044, 0x4a41000000000000 | 'J', 0x4b00000000000000 | 'K'},
       {0x31414243, 0x32414243, 0x3141424344454647}},
  };
  for (const auto& c : cases) {
    std::vector<entry> got = keys(c.n, c.n, c.word0, c.word1);
    std::vector<entry> want = got;
    std::sort(want.begin(), want.end(), inorder);
    sortroom room;
    keysort(got.data(), got.size(), room);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].k.w[0], want[i].k.w[0]) << c.name << " " << i;
      ASSERT_EQ(got[i].k.w[1], want[i].k.w[1]) << c.name << " " << i;
      ASSERT_EQ(got[i].k.w[2], want[i].k.w[2]) << c.name << " " << i;
      ASSERT_EQ(got[i].k.w[3], want[i].k.w[3]) << c.name << " " << i;
    }
  }
}
