#include "platform/workers.h"

#include <algorithm>
#include <new>
#include <climits>
#include <thread>

namespace {
// A batch's jobs need little stack: a thread's default of megabytes would
// take a good part of a tight address space.
constexpr std::size_t stack_bytes = std::size_t{256} << 10;

// How many times a thread looks for the next step before it sleeps
// (some tens of microseconds).
constexpr int spins = 1 << 14;

// Tells the processor that the thread waits on memory another one writes.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// True once done() holds, looked for spins times.
template <class F>
bool spin(F done) {
  for (int i = 0; i < spins; ++i) {
    if (done()) return true;
    relax();
  }
  return false;
}
}  // namespace

workers::~workers() {
  {
    std::lock_guard<std::mutex> hold(lock);
    std::atomic_store_explicit(&stop, true, std::memory_order_relaxed);
  }
  wake.notify_all();
  for (pthread_t t : threads) pthread_join(t, nullptr);
}

void* workers::run_thread(void* self) {
  static_cast<workers*>(self)->serve();
  return nullptr;
}

unsigned workers::start(unsigned n) {
  try {
    threads.reserve(threads.size() + n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return 0;
  pthread_attr_setstacksize(&attr, std::max<std::size_t>(stack_bytes, PTHREAD_STACK_MIN));
  unsigned started = 0;
  for (pthread_t t{}; started < n && pthread_create(&t, &attr, run_thread, this) == 0; ++started)
    threads.push_back(t);
  pthread_attr_destroy(&attr);
  return started;
}

unsigned workers::spare(unsigned most) {
  unsigned cores = std::thread::hardware_concurrency();
  return std::min(most, cores > 1 ? cores - 1 : 1);
}

void workers::run(job fn, void* ctx, std::size_t count, std::size_t grain) {
  bool asleep = false;
  {
    std::lock_guard<std::mutex> hold(lock);
    fn_ = fn;
    ctx_ = ctx;
    count_ = count;
    grain_ = std::max<std::size_t>(grain, 1);
    std::atomic_store_explicit(&next_, std::size_t{0}, std::memory_order_relaxed);
    std::atomic_store_explicit(&done_, std::size_t{0}, std::memory_order_relaxed);
    busy = true;
    gen_.fetch_add(1, std::memory_order_release);
    asleep = sleepers > 0;
  }
  if (asleep) wake.notify_all();
}

void workers::wait() {
  if (!busy) return;
  take(fn_, ctx_, count_, grain_);
  spin([this] { return done_.load(std::memory_order_acquire) == count_; });
  std::unique_lock<std::mutex> hold(lock);
  finished.wait(hold, [this] { return idle(); });
  busy = false;
}

void workers::take(job fn, void* ctx, std::size_t count, std::size_t grain) {
  for (;;) {
    std::size_t lo = next_.fetch_add(grain, std::memory_order_relaxed);
    if (lo >= count) return;
    std::size_t hi = std::min(lo + grain, count);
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
    std::size_t grain = 1;
    auto called = [&] { return stop.load(std::memory_order_relaxed) || gen_.load(std::memory_order_acquire) != seen; };
    spin(called);
    {
      std::unique_lock<std::mutex> hold(lock);
      ++sleepers;
      wake.wait(hold, called);
      --sleepers;
      if (stop) return;
      seen = gen_.load(std::memory_order_relaxed);
      if (!busy) continue;
      fn = fn_;
      ctx = ctx_;
      count = count_;
      grain = grain_;
      ++active;
    }
    take(fn, ctx, count, grain);
    std::lock_guard<std::mutex> hold(lock);
    if (--active == 0) finished.notify_all();
  }
}
