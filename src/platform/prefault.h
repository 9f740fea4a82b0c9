// Fresh memory made resident ahead of its first use.  The kernel zeroes
// every page a process touches for the first time, and for a large load
// that is a good part of its time: threads of their own fault the pages
// in while the program fills the ones before them, a huge page at a time
// each, as zeroing pages can take longer than filling them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/threads.h"

class prefault {
 public:
  prefault() = default;
  prefault(const prefault&) = delete;
  prefault& operator=(const prefault&) = delete;
  ~prefault() { finish(); }

  // Starts the thread (one, and only with four of the budget or more, so
  // that the paths' own work has the rest), which waits for memory to make
  // resident; false when no thread can be had (memory added then faults
  // in as it is used).
  bool start();
  // Has the whole pages of bytes at mem made resident, after the memory
  // added before; their contents stay as they are.  Memory added while
  // the queue is full, or with no thread running, is left to fault in.
  void add(void* mem, std::size_t bytes);
  // Drops what waits, lets the threads finish the steps in hand and
  // waits for them.
  void finish();
  // True while the threads run.
  bool running() const { return started; }

 private:
  struct range {
    void* mem;
    std::size_t bytes;
  };

  // One thread keeps ahead of a load or an import: measured through the
  // real program at 10^6 records on 15 CPUs, three made the loads no
  // faster (131-190 ms with one, 138-222 with three, fastest of six runs)
  // and their faults took CPU time beside the work.
  static constexpr std::size_t most_threads = 1;

  static void run(void* self, unsigned index);
  static void tellstop(void* self);
  bool next(range& r);

  std::mutex lock;
  std::condition_variable wake;
  std::array<range, 64> queue{};  // a ring: no memory is asked for while adding
  std::size_t head = 0;           // the next range to take
  std::size_t count = 0;          // ranges waiting
  bool stop = false;
  threadset threads;
  bool started = false;
};
