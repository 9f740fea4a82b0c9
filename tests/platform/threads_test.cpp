// The threads of the process: the budget they come from, what every
// thread started carries, and batches shared with them, every item done
// once by the time wait() returns, with or without threads.
#include "platform/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Adds one to each item of the batch.
void bump(void* ctx, std::size_t lo, std::size_t hi) {
  auto* v = static_cast<std::vector<int>*>(ctx);
  for (std::size_t i = lo; i < hi; ++i) ++(*v)[i];
}

// What a thread of a set found about itself.
struct seen {
  std::atomic<int> ran{0};
  std::atomic<int> blocked{0};  // with SIGINT and SIGTERM blocked
  std::atomic<int> named{0};    // named "labrix-probe"
};

void probe(void* ctx, unsigned) {
  auto* s = static_cast<seen*>(ctx);
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  if (sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM) && !sigismember(&mask, SIGSEGV)) ++s->blocked;
  char name[16] = "";
  pthread_getname_np(pthread_self(), name, sizeof name);
  if (std::strcmp(name, "labrix-probe") == 0) ++s->named;
  ++s->ran;
}

}  // namespace

TEST(threads, quotas_give_whole_cpus) {
  struct row {
    const char* cpumax;
    unsigned cpus;
  };
  for (const row& r : {row{"max 100000", 0}, row{"100000 100000", 1}, row{"150000 100000", 2},
                       row{"50000 100000", 1}, row{"800000 100000", 8}, row{"", 0}, row{"garbage", 0}})
    EXPECT_EQ(quota_cpus(r.cpumax), r.cpus) << r.cpumax;
  EXPECT_EQ(quota_cpus(-1, 100000), 0u);  // cgroup v1: no quota
  EXPECT_EQ(quota_cpus(250000, 100000), 3u);
}

// The budget is one below the CPUs the process may run on, and the sets
// running at once never hold more than it: what one set gives back the
// next may take.
TEST(threads, sets_share_one_budget_below_the_cpus_allowed) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  unsigned budget = thread_budget();
  EXPECT_LE(budget + 1, static_cast<unsigned>(CPU_COUNT(&set)));
  seen s;
  {
    threadset a, b;
    unsigned got = a.start("probe", budget + 3, probe, &s, nullptr);
    EXPECT_EQ(got, std::min(budget, threadset::most));
    unsigned more = b.start("probe", 2, probe, &s, nullptr);
    EXPECT_EQ(got + more, std::min(budget, got + 2));
    a.join();
    b.join();
    EXPECT_EQ(s.ran, static_cast<int>(got + more));
    threadset c;
    EXPECT_EQ(c.start("probe", 1, probe, &s, nullptr), budget > 0 ? 1u : 0u);
  }
  EXPECT_EQ(s.blocked.load(), s.ran.load());
  EXPECT_EQ(s.named.load(), s.ran.load());
}

TEST(threads, a_spin_ends_within_its_bound) {
  int calls = 0;
  EXPECT_FALSE(spin_until([&] { return ++calls < 0; }));
  EXPECT_GT(calls, 1);
  calls = 0;
  EXPECT_TRUE(spin_until([&] { return ++calls == 3; }));
  EXPECT_EQ(calls, 3);
}

TEST(workers, every_item_once_per_batch) {
  for (unsigned threads : {0u, 1u, 3u}) {
    workers pool;
    EXPECT_LE(pool.start("test", threads), threads);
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
