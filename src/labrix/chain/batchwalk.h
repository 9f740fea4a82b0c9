// The walk of a large chain in batches, on threads.  The program's thread
// takes the records a batch at a time as the ordered index lists them;
// threads of their own check that the links lead from each record of a
// batch to the next, marked, as the walk along the links would follow
// them, and have a renderer make the output of each record into memory, a
// batch ahead of the one the program's thread writes.  Where the links
// part from the index, the walk along the links takes over after the last
// record they agree on, so the output is as that walk gives it.  The save
// of the data file and the label file walk the chain so, each with its
// own renderer.
#pragma once

#include <cstddef>
#include <memory>

#include "labrix/chain/chain.h"
#include "labrix/chain/chainindex.h"
#include "platform/workers.h"

class batchwalk {
 public:
  // The records of a batch, and those that one grain of the threads takes.
  static constexpr std::size_t batch_recs = 4096;
  static constexpr std::size_t grain = 256;
  // The batches that take turns: one written, one made, one filled.
  static constexpr int slots = 3;

  // A batch of records in the order of the index.
  struct batch {
    qsl* recs[batch_recs];
    std::size_t n;
    qsl* after;               // where the links must lead from the last record
    std::size_t sepat;        // the separator's place in the batch (n when not in it)
    bool linked[batch_recs];  // the link of record i leads to the one after it, marked
  };

  // What a walk makes of its records.  makeout, on a thread, makes the
  // output of records lo to hi - 1 of the batch in slot k, touching
  // nothing but the records and its own memory of slot k; putout, on the
  // program's thread, writes the output of the first n records of the
  // batch in slot k, false when the write failed.
  struct renderer {
    void* ctx;
    void (*makeout)(void* ctx, int k, const batch& b, std::size_t lo, std::size_t hi);
    bool (*putout)(void* ctx, int k, const batch& b, std::size_t n);
  };

  // Where the batches left the walk: a failed write; or the last record
  // whose output was written and the record the walk along the links goes
  // on from (its output not yet made).  parted: the links left the index
  // at last, and next is its link, not yet checked.
  struct handover {
    bool failed;
    qsl* last;
    qsl* next;
    bool parted;
  };

  // The walk and its threads; nullptr without memory for them.
  static std::unique_ptr<batchwalk> make(unsigned threads);

  // Walks the chain from first, the record after head, with r; with stops,
  // a stop signal ends the program after a batch (the threads idle).  The
  // walk gives the separator no output when only tail follows it.
  handover walk(qsl* first, const renderer& r, bool stops);

 private:
  batchwalk() = default;
  struct job {
    batch* b;
    const renderer* r;
    int k;
  };
  static void run(void* ctx, std::size_t lo, std::size_t hi);
  static qsl* fill(batch& b, chain_order& order, qsl* first);
  void start(int k, const renderer& r);

  batch batches[slots];
  job jobs[slots];
  workers pool;
};
