// Memory for reading files into, starting on a page boundary: the kernel
// copies a file into a buffer that starts a few bytes past one (as every
// large block from malloc does) at a third of the speed.
#pragma once

#include <cstddef>
#include <memory>

class pagebuf {
 public:
  pagebuf() = default;
  // A buffer of bytes bytes; throws std::bad_alloc when refused.
  explicit pagebuf(std::size_t bytes);

  char* data() const { return mem.get(); }
  std::size_t size() const { return bytes; }

 private:
  struct release {
    void operator()(char* p) const;
  };
  std::unique_ptr<char, release> mem;
  std::size_t bytes = 0;
};
