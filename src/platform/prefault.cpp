#include "platform/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// Pages are made resident a huge page at a time, so that a stop is seen
// soon.
constexpr std::size_t step = std::size_t{2} << 20;
// The thread needs next to no stack.
constexpr std::size_t stack_bytes = std::size_t{64} << 10;

}  // namespace

bool prefault::start() {
  if (started) return true;
  stop = false;
  head = count = 0;
  unsigned want = std::min<unsigned>(most_threads, thread_budget() / 4);
  started = threads.start("prefault", want, run, this, tellstop, stack_bytes) > 0;
  return started;
}

void prefault::add(void* mem, std::size_t bytes) {
  if (!started || bytes == 0) return;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (count == queue.size()) return;
    queue[(head + count++) % queue.size()] = range{mem, bytes};
  }
  wake.notify_one();
}

void prefault::tellstop(void* self) {
  auto* p = static_cast<prefault*>(self);
  {
    std::lock_guard<std::mutex> hold(p->lock);
    p->stop = true;
    p->count = 0;
  }
  p->wake.notify_all();
}

void prefault::finish() {
  if (!started) return;
  tellstop(this);
  threads.join();
  started = false;
}

// The next step of memory to make resident: the front of the first range
// waiting, up to the next huge page boundary; false when told to stop.
bool prefault::next(range& r) {
  std::unique_lock<std::mutex> hold(lock);
  wake.wait(hold, [this] { return stop || count > 0; });
  if (stop) return false;
  range& first = queue[head];
  auto at = reinterpret_cast<std::uintptr_t>(first.mem);
  std::uintptr_t upto = (at / step + 1) * step;
  r = range{first.mem, std::min<std::size_t>(first.bytes, upto - at)};
  first.mem = static_cast<unsigned char*>(first.mem) + r.bytes;
  first.bytes -= r.bytes;
  if (first.bytes == 0) {
    head = (head + 1) % queue.size();
    --count;
  }
  return true;
}

// MADV_POPULATE_WRITE faults pages in as a write would, without writing:
// the program may be filling them already.  A kernel without it (before
// Linux 5.14) refuses with EINVAL, and nothing more is tried; memory that
// is no longer mapped is passed over.
void prefault::run(void* self, unsigned) {
  auto* p = static_cast<prefault*>(self);
  auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  range r{};
  while (p->next(r)) {
    auto at = (reinterpret_cast<std::uintptr_t>(r.mem) + page - 1) / page * page;
    std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(r.mem) + r.bytes) / page * page;
    if (at < end && madvise(reinterpret_cast<void*>(at), end - at, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
      return;
  }
}
