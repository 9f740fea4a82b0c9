// Every thread LABRIX starts, started here and nowhere else, and the one
// model they all follow.
//
// The program's own thread owns the screen, the chain and the globals; a
// bulk path hands self-contained work to threads beside it and waits for
// it.  Those threads:
//
// - come from one budget for the whole process: the CPUs the process may
//   run on (its affinity mask and the CPU quota of its cgroup, v2 or v1),
//   less the one the program's thread takes.  A set of threads asks for
//   the threads it could use and gets what the budget has left, up to its
//   share; with none the caller does the work itself, so on one CPU no
//   thread beside the program's ever runs;
// - are started with every signal blocked but those of a fault of their
//   own, so that the stop signals come to the program's thread, and each
//   has a name ("labrix-" and what it does) and a small stack;
// - sleep on a condition variable when they have nothing to do.  Before a
//   thread sleeps, or the caller waits for its batch, it may look for the
//   next step for a bound of a few microseconds (spin_ns), measured in
//   rounds of the processor's pause once, at the first wait: a wake-up
//   costs more than that, and a batch that comes sooner finds it awake;
// - are joined by the owner of their set.  A set's threads that still run
//   when the program ends (a stop signal, a fatal error in the middle of a
//   path) are told to stop and joined before anything else ends, so that
//   none reads on while the program's files close.
//
// The tables threads read (the prefix table's keys) are made before any
// of them starts, and the stop flag they may look at is an atomic.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

// The threads the budget holds for the whole process: the CPUs it may run
// on, less one.  Found once, at the first call.
unsigned thread_budget();
// The CPUs a cgroup's CPU quota gives: cpu.max of cgroup v2 ("max 100000",
// "150000 100000"), or v1's quota and period; 0 for no limit.
unsigned quota_cpus(std::string_view cpumax);
unsigned quota_cpus(long long quota, long long period);

// How long a waiting thread looks for the next step before it sleeps.
inline constexpr long spin_ns = 4000;
// Looks for done() for at most spin_ns; true once it holds.
bool spin_for(bool (*done)(const void* ctx), const void* ctx);
template <class F>
bool spin_until(const F& done) {
  return spin_for([](const void* f) { return (*static_cast<const F*>(f))(); }, &done);
}

// A set of threads running one body, each with its index.
class threadset {
 public:
  using body = void (*)(void* ctx, unsigned index);
  // What tells the threads to end when the program ends while they run.
  using stopper = void (*)(void* ctx);
  static constexpr unsigned most = 16;

  threadset() = default;
  threadset(const threadset&) = delete;
  threadset& operator=(const threadset&) = delete;
  ~threadset() { join(); }

  // Starts up to want threads named "labrix-" name (at most 8 letters)
  // running fn(ctx, i), as many as the budget has left; the count started.
  // The set must have none running.
  unsigned start(const char* name, unsigned want, body fn, void* ctx, stopper stop,
                 std::size_t stack = std::size_t{256} << 10);
  // Waits for the threads to end and gives their share back.
  void join();
  unsigned size() const { return count; }

 private:
  friend void endthreads();
  struct started {
    threadset* set;
    unsigned index;
  };
  static void* run(void* arg);

  pthread_t ids[most] = {};
  started args[most] = {};
  unsigned count = 0;
  body fn_ = nullptr;
  void* ctx_ = nullptr;
  stopper stop_ = nullptr;
  char name_[16] = "";
  threadset* next = nullptr;  // the sets running, for the end of the program
};

// Threads that share the items of a batch with the thread that hands it
// over: the caller hands a batch, goes on with work of its own, and then
// waits for the batch, taking a part of what is left itself.  Without
// threads (none could be had) the caller does the whole batch as it
// waits, so the work is the same either way.
class alignas(64) workers {
 public:
  // What a batch does with its items lo to hi - 1.
  using job = void (*)(void* ctx, std::size_t lo, std::size_t hi);

  workers() = default;
  workers(const workers&) = delete;
  workers& operator=(const workers&) = delete;
  ~workers() { end(); }

  // Starts up to n threads beside the caller's, named name, as the budget
  // allows, each with stack bytes of stack; the count started.
  unsigned start(const char* name, unsigned n, std::size_t stack = std::size_t{256} << 10);
  unsigned size() const { return threads.size(); }
  // Hands over a batch of count items, taken grain at a time; the one
  // handed before must have been waited for.  The job runs on the
  // threads, not on the caller's, until wait().
  void run(job fn, void* ctx, std::size_t count, std::size_t grain = 16);
  // Until every item of the batch handed has been done.
  void wait();

 private:
  static void serve(void* self, unsigned index);
  static void tellstop(void* self);
  void end();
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
  threadset threads;
};
