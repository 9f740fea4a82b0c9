// Threads that share the items of a batch with the thread that hands it
// over: the caller hands a batch, goes on with work of its own, and then
// waits for the batch, taking a part of what is left itself.  Without
// threads (none could be had) the caller does the whole batch as it
// waits, so the work is the same either way.  Between batches that come
// close upon one another the threads and the caller look for the next
// step a while before they sleep: a wake-up costs more than a batch.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class alignas(64) workers {
 public:
  // What a batch does with its items lo to hi - 1.
  using job = void (*)(void* ctx, std::size_t lo, std::size_t hi);

  workers() = default;
  workers(const workers&) = delete;
  workers& operator=(const workers&) = delete;
  ~workers();

  // Starts up to n threads beside the caller's; the count started.
  unsigned start(unsigned n);
  // How many threads beside the caller's are worth starting, at most
  // most: one for each other core, as a thread that waits for a core of
  // its own does more harm than good, but at least one.
  static unsigned spare(unsigned most);
  // Hands over a batch of count items, taken grain at a time; the one
  // handed before must have been waited for.  The job runs on the
  // threads, not on the caller's, until wait().
  void run(job fn, void* ctx, std::size_t count, std::size_t grain = 16);
  // Until every item of the batch handed has been done.
  void wait();

 private:
  static void* run_thread(void* self);
  void serve();
  // Does chunks of the batch until none is left.
  void take(job fn, void* ctx, std::size_t count, std::size_t grain);
  // True when every item is done and no thread is taking any more.
  bool idle() const { return done_.load(std::memory_order_acquire) == count_ && active == 0; }

  // What the threads look at while they wait, what they take items by,
  // and what they count them done by each keep to a cache line of their
  // own, apart from the rest and from what the caller writes beside the
  // object.
  static constexpr std::size_t line = 64;
  alignas(line) std::atomic<std::size_t> gen_{0};  // batches handed
  std::atomic<bool> stop{false};
  alignas(line) std::atomic<std::size_t> next_{0};
  alignas(line) std::atomic<std::size_t> done_{0};
  alignas(line) std::mutex lock;
  std::condition_variable wake;      // a batch was handed, or stop
  std::condition_variable finished;  // the last item of a batch was done
  job fn_ = nullptr;
  void* ctx_ = nullptr;
  std::size_t count_ = 0;
  std::size_t grain_ = 1;
  unsigned sleepers = 0;  // threads waiting on wake
  unsigned active = 0;    // threads taking items of the batch
  bool busy = false;      // a batch was handed and not waited for
  std::vector<pthread_t> threads;
};
