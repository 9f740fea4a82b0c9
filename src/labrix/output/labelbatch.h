// The label file of a large chain, made on threads: the program's thread
// walks the chain a batch of records at a time while threads of their own
// write the labels of the batch before it into memory, which the program's
// thread then writes to the file in order.  The bytes, the count shown at
// the end, and every label before a record at which the walk ends the
// program (a wrong marker or link, a stop signal) are as the walk of
// wtlabel gives them.
#pragma once

#include <cstddef>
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
  // Writes every label of the walk to fp, CR LF ended, with the count in
  // window 0; firstmsg and nextmsg end the program at a wrong marker as
  // labfirst and labnext do.  0, or the error number of the write that
  // failed (the writing stops there).
  int write(std::FILE* fp, const char* firstmsg, const char* nextmsg);

 private:
  static constexpr std::size_t piece_recs = 256;  // labels in one piece of memory
  static constexpr std::size_t batch_pieces = 16;
  static constexpr std::size_t batch_recs = piece_recs * batch_pieces;

  struct piece {
    std::size_t len;
    char bytes[piece_recs * label_most];
  };
  struct batch {
    const qsl* recs[batch_recs];
    std::size_t n;
    bool ends;  // the walk ends the program after its last record
    piece pieces[batch_pieces];
  };

  labbatches() = default;
  static void render(void* ctx, std::size_t lo, std::size_t hi);
  static void collect(batch& b, qsl*& rec);
  static int writeout(const batch& b, std::FILE* fp);

  batch batches[2];
  workers pool;
};
