#include "labrix/output/labelbatch.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/files.h"
#include "platform/signals.h"

namespace {
constexpr unsigned threads_most = 4;
// How many records ahead of the one whose label it makes a thread asks
// memory for: a chain stored in log order lies scattered in memory.
constexpr std::size_t fetch_ahead = 8;
}  // namespace

std::unique_ptr<labbatches> labbatches::make() {
  std::unique_ptr<labbatches> b(new (std::nothrow) labbatches);
  if (!b) return nullptr;
  b->pool.start(workers::spare(threads_most));
  return b;
}

// Checks the links of records lo to hi - 1 of a batch and writes their
// labels into their piece: a grain of the pool is one piece.
void labbatches::render(void* ctx, std::size_t lo, std::size_t hi) {
  auto* b = static_cast<batch*>(ctx);
  char* start = b->pieces[lo / piece_recs].bytes;
  char* at = start;
  for (std::size_t i = lo; i < hi; ++i) {
    if (i + fetch_ahead < hi) {
      const auto* p = reinterpret_cast<const unsigned char*>(b->recs[i + fetch_ahead]);
      for (std::size_t line = 0; line < sizeof(qsl); line += 64) __builtin_prefetch(p + line);
    }
    const qsl* next = i + 1 < b->n ? b->recs[i + 1] : b->after;
    b->linked[i] = b->recs[i]->next == next && labmarked(next);
    at = labbytes(at, b->recs[i], "\r\n", "\r\n");
    b->ends[i] = static_cast<std::uint32_t>(at - start);
  }
}

// Fills b with the records the index lists from first on, and says where
// the links must lead from the last of them: to the first record of the
// batch after it, which is returned, or at the end to tail, or to the
// separator when only tail follows it (the walk gives it no label).
qsl* labbatches::fill(batch& b, chain_order& order, qsl* first) {
  b.recs[0] = first;
  b.n = 1 + order.take(b.recs + 1, batch_recs - 1);
  qsl* after = nullptr;
  if (order.take(&after, 1) == 1) {
    b.after = after;
    return after;
  }
  b.after = tail;
  if (b.recs[b.n - 1] == sep) b.after = b.recs[--b.n];
  return nullptr;
}

// Writes the first labels of a batch at once; 0 or the error number.
int labbatches::writeout(const batch& b, std::size_t labels, std::FILE* fp) {
  std::string_view pieces[batch_pieces];
  std::size_t n = 0;
  for (std::size_t first = 0; first < labels; first += piece_recs, ++n) {
    std::size_t last = std::min(labels, first + piece_recs) - 1;
    pieces[n] = {b.pieces[n].bytes, b.ends[last]};
  }
  return write_pieces(fp, {pieces, n});
}

// Three batches take turns: while the program's thread writes one, the
// threads check and write the labels of the next, and the one written
// before is filled anew.  The threads are idle whenever the program may
// end: at a stop signal, a wrong marker or link, and a failed write.
labbatches::handover labbatches::write(std::FILE* fp, qsl* rec, const char* nextmsg) {
  chain_order order;
  qsl* first = nullptr;
  if (order.take(&first, 1) == 0 || first != rec) return {0, rec, 0};
  int n = 0;
  std::size_t filled = 1;
  qsl* ahead = fill(batches[0], order, first);
  pool.run(render, &batches[0], batches[0].n, piece_recs);
  if (ahead) {
    ahead = fill(batches[1], order, ahead);
    filled = 2;
  }
  for (std::size_t k = 0;; ++k) {
    batch& now = batches[k % 3];
    pool.wait();
    bool next = k + 1 < filled;
    if (next) pool.run(render, &batches[(k + 1) % 3], batches[(k + 1) % 3].n, piece_recs);
    std::size_t agreed = static_cast<std::size_t>(std::find(now.linked, now.linked + now.n, false) - now.linked);
    std::size_t labels = std::min(agreed + 1, now.n);
    int err = writeout(now, labels, fp);
    if (err || agreed < now.n) pool.wait();
    if (err) return {err, nullptr, n};
    labprogress(n, n + static_cast<int>(labels));
    n += static_cast<int>(labels);
    // The walk along the links goes on from where they part from the index.
    if (agreed < now.n) return {0, labnext(now.recs[agreed], nextmsg), n};
    if (!next) return {0, now.after, n};
    if (ahead) {
      ahead = fill(batches[(k + 2) % 3], order, ahead);
      ++filled;
    }
    if (stop_signal()) {
      pool.wait();
      stopcheck();
    }
  }
}
