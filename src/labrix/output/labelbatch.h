// The label file of a large chain, made on threads.  The program's thread
// takes the records a batch at a time as the ordered index lists them;
// threads of their own check that the links lead from each record of a
// batch to the next, as the walk would follow them, and write the labels
// into memory, a batch ahead of the one the program's thread writes to
// the file.  Where the links part from the index, the walk along
// the links takes over after the last record they agree on, so the bytes,
// the count shown, and the labels kept before a wrong marker or link or a
// stop signal are as that walk gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "labrix/chain/chain.h"
#include "labrix/output/labelwalk.h"
#include "platform/workers.h"

class labbatches {
 public:
  // Chains of this many calls or more are written in batches.
  static constexpr int least = 1 << 15;

  // The batches and their threads; nullptr without memory for them.
  static std::unique_ptr<labbatches> make();

  // Where the batches left the walk: the error number of a write that
  // failed; else the record the walk along the links goes on from (its
  // label not yet written) and the labels written.
  struct handover {
    int err;
    qsl* rec;
    int written;
  };
  // Writes the labels of the walk from rec, the record after head, CR LF
  // ended, with the count in window 0; nextmsg ends the program at a
  // wrong marker as labnext does.
  handover write(std::FILE* fp, qsl* rec, const char* nextmsg);

 private:
  static constexpr std::size_t piece_recs = 256;  // labels in one piece of memory
  static constexpr std::size_t batch_pieces = 16;
  static constexpr std::size_t batch_recs = piece_recs * batch_pieces;

  struct piece {
    char bytes[piece_recs * label_most];
  };
  struct batch {
    qsl* recs[batch_recs];
    std::size_t n;
    qsl* after;                       // where the links must lead from the last record
    bool linked[batch_recs];          // they lead from record i to the one after it, marked
    std::uint32_t ends[batch_recs];   // the end of label i in its piece
    piece pieces[batch_pieces];
  };

  labbatches() = default;
  static void render(void* ctx, std::size_t lo, std::size_t hi);
  static qsl* fill(batch& b, chain_order& order, qsl* first);
  static int writeout(const batch& b, std::size_t labels, std::FILE* fp);

  batch batches[3];
  workers pool;
};
