#include "platform/prefault.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Pages of a range that are resident.
std::size_t resident(void* mem, std::size_t bytes) {
  auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in(bytes / page);
  if (mincore(mem, bytes, in.data()) != 0) return 0;
  std::size_t n = 0;
  for (unsigned char b : in) n += b & 1;
  return n;
}

}  // namespace

// Memory handed over is made resident, and what the program writes into
// it meanwhile stays as written.
TEST(prefault, makes_memory_resident_without_changing_it) {
  constexpr std::size_t bytes = std::size_t{32} << 20;
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  auto* b = static_cast<unsigned char*>(mem);
  prefault pf;
  if (thread_budget() < 4) GTEST_SKIP() << "the budget leaves no thread to make memory resident";
  ASSERT_TRUE(pf.start());
  EXPECT_TRUE(pf.running());
  pf.add(b, bytes / 2);
  pf.add(b + bytes / 2, bytes / 2);
  for (std::size_t i = 0; i < bytes; i += 4093) b[i] = static_cast<unsigned char>(i % 251 + 1);
  pf.finish();
  EXPECT_FALSE(pf.running());
  for (std::size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(b[i], i % 251 + 1) << i;
  for (std::size_t i = 1; i < bytes; i += 4093) ASSERT_EQ(b[i], 0) << i;
  munmap(mem, bytes);

  // A run left to itself gets through all of it.
  mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  ASSERT_TRUE(pf.start());
  pf.add(mem, bytes);
  auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (int tries = 0; tries < 2000 && resident(mem, bytes) < bytes / page; ++tries) usleep(1000);
  EXPECT_EQ(resident(mem, bytes), bytes / page);
  pf.finish();
  munmap(mem, bytes);
}

// Memory added with no run, or after it ended, is left alone; a run can
// be stopped with work waiting, and memory gone from the process is
// passed over.
TEST(prefault, stops_and_passes_over_what_it_cannot_do) {
  constexpr std::size_t bytes = std::size_t{8} << 20;
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  prefault pf;
  pf.add(mem, bytes);
  EXPECT_EQ(resident(mem, bytes), 0u);
  if (thread_budget() < 4) GTEST_SKIP() << "the budget leaves no thread to make memory resident";
  ASSERT_TRUE(pf.start());
  void* gone = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(gone, MAP_FAILED);
  munmap(gone, bytes);
  pf.add(gone, bytes);
  for (int i = 0; i < 200; ++i) pf.add(mem, bytes);
  pf.finish();
  pf.add(mem, bytes);
  EXPECT_FALSE(pf.running());
  munmap(mem, bytes);
}
