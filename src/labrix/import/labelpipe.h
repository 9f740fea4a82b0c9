// Labels read on a thread of their own: a reader runs there over the lines
// of a file and hands its labels over in batches, while the program's
// thread makes records of them.  A reader with a cutter runs on up to
// three threads instead, each over chunks of whole labels that the
// reading thread cuts from the file, and their batches are handed over in
// the order of the file.  A sink with a maker has its records made on those
// threads too, label by label as they are read, and only stores them.  Everything
// else stays with the program's thread: the screen, the chain, and the
// stop signals, which the import's threads never take.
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
// of its own while out takes the labels, and with a cutter on more threads
// still, which read its chunks.  What may wait for its bytes (a pipe, a
// terminal), and any stream when no thread can be had, is read in line,
// where a stop signal ends the wait.  Memory that runs out for the lines
// throws std::bad_alloc, after out took every label before it.
readend readlines(impparse parse, std::FILE* f, impsink& out, const impcut* cut = nullptr);

class labelpipe : public impsink {
 public:
  // The most and the fewest batches in the ring, and the labels of each.
  // The ring's memory is taken as the labels come: a small import touches
  // next to none, and its ring is short.  With a cutter, each batch holds
  // the labels of one chunk.
  static constexpr std::size_t batches = 16;
  static constexpr std::size_t least_batches = 4;
  static constexpr std::size_t batch_labels = 512;
  // The most threads that read chunks, and the bytes after which a chunk
  // is handed over.
  static constexpr unsigned most_parsers = 3;
  static constexpr std::size_t chunk_bytes = 48 << 10;

  labelpipe() = default;
  labelpipe(const labelpipe&) = delete;
  labelpipe& operator=(const labelpipe&) = delete;
  ~labelpipe() { stop(); }

  // Starts the reader on f on a thread of its own; with a cutter, that
  // thread cuts the lines into chunks and the reader reads them on
  // threads of their own (when none can be had, it reads the lines
  // itself).  False when no thread (or no memory for the ring) could be
  // had.  The threads are the budget's (platform/threads.h).  With make
  // and the chunks' threads running, those make each label's record as
  // they read it.
  bool start(impparse parse, std::FILE* f, const impcut* cut = nullptr, impmake make = nullptr);
  // Hands every label the reader takes to out, in order, looking for a
  // stop signal at each batch and while it waits for one; then waits for
  // the threads to end.  How the reading ended, as a reader in line would
  // tell it: a stop of out reports the reading's failure only when the
  // reader had met it before the label out refused.  Throws
  // std::bad_alloc when memory ran out for the reading.
  readend drain(impsink& out);
  // Tells the threads to stop and waits for them to end.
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
  // A chunk on cache lines of its own: the cutting thread writes one
  // while another reads the one before it.
  struct alignas(64) chunkroom {
    linechunk lines;
  };
  class chunksink;
  enum class taken { labels, none_yet, end };

  static std::size_t ringdepth(std::uint64_t size);
  static void readrun(void* self, unsigned index);
  static void parserun(void* self, unsigned index);
  static void tellstop(void* self);
  bool makechunks();
  unsigned startparsers();
  void run(impparse parse, std::FILE* f);
  void cutrun(const impcut& cut, std::FILE* f);
  void parseloop(impparse parse);
  std::size_t parsechunk(impparse parse, std::size_t at);
  linechunk* opencut(std::string_view first);
  void handcut(linechunk& c);
  bool hand();
  void finish(readend e, bool mem);
  taken take(std::size_t& first, std::size_t& n);
  void release();

  std::unique_ptr<slot, release_ring> ring;  // the batches, one after another
  std::unique_ptr<madelabel, release_ring> made;  // the record of each slot, with a maker
  std::unique_ptr<chunkroom[]> chunks;       // the lines of each batch, with a cutter
  std::size_t counts[batches] = {};          // the labels of each batch handed
  bool done[batches] = {};                   // the batch holds its labels
  std::size_t depth = least_batches;         // the batches of this ring
  std::size_t head = 0;                      // the batches taken; the next is head % depth
  std::size_t filled = 0;                    // the batches (or chunks) the reader handed
  std::size_t claimed = 0;                   // the chunks taken for reading
  std::size_t broke = SIZE_MAX;              // the chunk whose reading ran out of memory
  std::size_t fill = 0;                      // the labels in the batch being filled
  const linesrc* source = nullptr;           // the reader's lines
  std::atomic<bool> hurry = false;           // the taker waited: hand what there is
  bool stopping = false;
  bool finished = false;
  readend ended;
  bool outofmem = false;

  std::mutex lock;
  std::condition_variable tofill;  // the reader waits for a batch given back
  std::condition_variable toread;  // the chunks' threads wait for one cut
  std::condition_variable totake;  // the taker waits for a batch done
  impparse parser = nullptr;
  impmake maker = nullptr;
  std::FILE* stream = nullptr;
  const impcut* cutter = nullptr;  // with the chunks' threads running
  threadset reader;
  threadset parsers;
};
