#include "platform/workers.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {
// Items are taken this many at a time.
constexpr std::size_t chunk = 16;
}  // namespace

workers::~workers() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  wake.notify_all();
  for (std::thread& t : threads) t.join();
}

unsigned workers::start(unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    try {
      threads.reserve(n);
      threads.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return static_cast<unsigned>(threads.size());
}

void workers::run(job fn, void* ctx, std::size_t count) {
  {
    std::lock_guard<std::mutex> hold(lock);
    fn_ = fn;
    ctx_ = ctx;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    busy = true;
    ++gen_;
  }
  if (!threads.empty()) wake.notify_all();
}

void workers::wait() {
  if (!busy) return;
  take(fn_, ctx_, count_);
  std::unique_lock<std::mutex> hold(lock);
  finished.wait(hold, [this] { return idle(); });
  busy = false;
}

void workers::take(job fn, void* ctx, std::size_t count) {
  for (;;) {
    std::size_t lo = next_.fetch_add(chunk, std::memory_order_relaxed);
    if (lo >= count) return;
    std::size_t hi = std::min(lo + chunk, count);
    fn(ctx, lo, hi);
    if (done_.fetch_add(hi - lo, std::memory_order_acq_rel) + (hi - lo) == count) {
      std::lock_guard<std::mutex> hold(lock);
      finished.notify_all();
    }
  }
}

// A thread takes part in each batch from its start; the batch is not
// over until the thread has left it, so that it never takes items of the
// next one for this one's job.
void workers::serve() {
  std::size_t seen = 0;
  for (;;) {
    job fn = nullptr;
    void* ctx = nullptr;
    std::size_t count = 0;
    {
      std::unique_lock<std::mutex> hold(lock);
      wake.wait(hold, [&] { return stop || gen_ != seen; });
      if (stop) return;
      seen = gen_;
      if (!busy) continue;
      fn = fn_;
      ctx = ctx_;
      count = count_;
      ++active;
    }
    take(fn, ctx, count);
    std::lock_guard<std::mutex> hold(lock);
    if (--active == 0) finished.notify_all();
  }
}
