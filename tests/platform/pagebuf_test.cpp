#include "platform/pagebuf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

// Every buffer starts on a page boundary, whatever its size, and all of it
// can be written.
TEST(pagebuf, starts_on_a_page_boundary) {
  auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t bytes : {std::size_t{1}, std::size_t{173}, std::size_t{65536}, std::size_t{1} << 20}) {
    pagebuf b(bytes);
    ASSERT_NE(b.data(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % page, 0u) << bytes;
    EXPECT_EQ(b.size(), bytes);
    std::memset(b.data(), 0xa5, b.size());
  }
  EXPECT_EQ(pagebuf().data(), nullptr);
}
