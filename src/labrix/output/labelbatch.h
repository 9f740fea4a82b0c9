// The label file of a large chain, made on threads: the batched walk of
// the chain (chain/batchwalk.h) with the labels as its output, so the
// bytes, the count shown, and the labels kept before a wrong marker or
// link or a stop signal are as the walk along the links gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "labrix/chain/batchwalk.h"
#include "labrix/chain/chain.h"
#include "labrix/output/labelwalk.h"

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
  static constexpr std::size_t piece_recs = batchwalk::grain;  // labels in one piece of memory
  static constexpr std::size_t batch_pieces = batchwalk::batch_recs / piece_recs;

  struct piece {
    char bytes[piece_recs * label_most];
  };
  // The labels of a batch: the end of label i in its piece.
  struct labels {
    std::uint32_t ends[batchwalk::batch_recs];
    piece pieces[batch_pieces];
  };

  labbatches() = default;
  static void makelabels(void* ctx, int k, const batchwalk::batch& b, std::size_t lo, std::size_t hi);
  static bool putlabels(void* ctx, int k, const batchwalk::batch& b, std::size_t n);

  labels made[batchwalk::slots];
  std::unique_ptr<batchwalk> walker;
  std::FILE* fp_ = nullptr;
  int err_ = 0;
  int written_ = 0;
};
