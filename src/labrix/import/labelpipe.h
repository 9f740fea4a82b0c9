// Labels read on a thread of their own: a reader runs there over the lines
// of a file and hands its labels over in batches, while the program's
// thread makes records of them.  Everything else stays with the program's
// thread: the screen, the chain, and the stop signals, which the import's
// thread never takes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "labrix/import/implabel.h"
#include "platform/threads.h"

// Reads the lines of a stream with a reader into out: a file on a thread
// of its own while out takes the labels.  What may wait for its bytes (a
// pipe, a terminal), and any stream when no thread can be had, is read in
// line, where a stop signal ends the wait.  Memory that runs out for the
// lines throws std::bad_alloc, after out took every label before it.
readend readlines(impparse parse, std::FILE* f, impsink& out);

class labelpipe : public impsink {
 public:
  // The most and the fewest batches in the ring, and the labels of each.
  // The ring's memory is taken as the labels come: a small import touches
  // next to none, and its ring is short.
  static constexpr std::size_t batches = 16;
  static constexpr std::size_t least_batches = 4;
  static constexpr std::size_t batch_labels = 512;

  labelpipe() = default;
  labelpipe(const labelpipe&) = delete;
  labelpipe& operator=(const labelpipe&) = delete;
  ~labelpipe() { stop(); }

  // Starts the reader on f on a thread of its own.  False when no thread
  // (or no memory for the ring) could be had.  The thread is the budget's
  // (platform/threads.h).
  bool start(impparse parse, std::FILE* f);
  // Hands every label the reader takes to out, in order, looking for a
  // stop signal at each batch and while it waits for one; then waits for
  // the threads to end.  How the reading ended, as a reader in line would
  // tell it: a stop of out reports the reading's failure only when the
  // reader had met it before the label out refused.  Throws
  // std::bad_alloc when memory ran out for the reading.
  readend drain(impsink& out);
  // Tells the reading thread to stop and waits for it to end.
  void stop();

  // The reading thread's side: keeps a label in the batch being filled.
  bool put(const implabel& lab) override;

 private:
  // A label as the reader handed it, and whether the reading had already
  // failed then (a read error, a line too long).
  struct slot {
    implabel lab;
    bool failed;
  };
  struct release_ring {
    void operator()(void* p) const { std::free(p); }
  };
  enum class taken { labels, none_yet, end };

  static std::size_t ringdepth(std::uint64_t size);
  static void readrun(void* self, unsigned index);
  static void tellstop(void* self);
  void run(impparse parse, std::FILE* f);
  bool hand();
  void finish(readend e, bool mem);
  taken take(std::size_t& first, std::size_t& n);
  void release();

  std::unique_ptr<slot, release_ring> ring;  // the batches, one after another
  std::size_t counts[batches] = {};          // the labels of each batch handed
  bool done[batches] = {};                   // the batch holds its labels
  std::size_t depth = least_batches;         // the batches of this ring
  std::size_t head = 0;                      // the batches taken; the next is head % depth
  std::size_t filled = 0;                    // the batches the reader handed
  std::size_t fill = 0;                      // the labels in the batch being filled
  const linesrc* source = nullptr;           // the reader's lines
  std::atomic<bool> hurry = false;           // the taker waited: hand what there is
  bool stopping = false;
  bool finished = false;
  readend ended;
  bool outofmem = false;

  std::mutex lock;
  std::condition_variable tofill;  // the reader waits for a batch given back
  std::condition_variable totake;  // the taker waits for a batch done
  impparse parser = nullptr;
  std::FILE* stream = nullptr;
  threadset reader;
};
