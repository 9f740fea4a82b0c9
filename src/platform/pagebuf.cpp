#include "platform/pagebuf.h"

#include <unistd.h>

#include <new>

namespace {

// The size of a page, as the system gives it.
std::size_t pagesize() {
  static const std::size_t size = [] {
    long n = ::sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
  }();
  return size;
}

}  // namespace

pagebuf::pagebuf(std::size_t n) : bytes(n) {
  mem.reset(static_cast<char*>(::operator new(n, std::align_val_t(pagesize()))));
}

void pagebuf::release::operator()(char* p) const { ::operator delete(p, std::align_val_t(pagesize())); }
