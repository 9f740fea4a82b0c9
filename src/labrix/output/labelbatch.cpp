#include "labrix/output/labelbatch.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <thread>

#include "platform/files.h"

namespace {
constexpr unsigned threads_most = 4;
}  // namespace

std::unique_ptr<labbatches> labbatches::make() {
  std::unique_ptr<labbatches> b(new (std::nothrow) labbatches);
  if (!b) return nullptr;
  // Threads that would wait for a core of their own do more harm than good.
  unsigned cores = std::thread::hardware_concurrency();
  b->pool.start(std::min(threads_most, cores > 1 ? cores - 1 : 1));
  return b;
}

// Writes the labels of records lo to hi - 1 of a batch into their piece:
// a grain of the pool is one piece.
void labbatches::render(void* ctx, std::size_t lo, std::size_t hi) {
  auto* b = static_cast<batch*>(ctx);
  piece& p = b->pieces[lo / piece_recs];
  char* at = p.bytes;
  for (std::size_t i = lo; i < hi; ++i) at = labbytes(at, b->recs[i], "\r\n", "\r\n");
  p.len = static_cast<std::size_t>(at - p.bytes);
}

// Walks on from rec, putting the records of the walk in b until b is full,
// the walk is over, or its next step would end the program (b.ends, rec
// the last record put); rec is where the walk goes on.
void labbatches::collect(batch& b, qsl*& rec) {
  b.n = 0;
  b.ends = false;
  while (b.n < batch_recs && labgives(rec)) {
    b.recs[b.n++] = rec;
    if (labends(rec)) {
      b.ends = true;
      return;
    }
    rec = labstep(rec);
  }
}

// Writes the labels of a batch at once; 0 or the error number of the write.
int labbatches::writeout(const batch& b, std::FILE* fp) {
  std::string_view pieces[batch_pieces];
  std::size_t n = 0;
  for (; n * piece_recs < b.n; ++n) pieces[n] = {b.pieces[n].bytes, b.pieces[n].len};
  return write_pieces(fp, {pieces, n});
}

// While the threads write the labels of one batch, the walk fills the
// other; a batch whose walk ends the program is written before the step
// that ends it.
int labbatches::write(std::FILE* fp, const char* firstmsg, const char* nextmsg) {
  qsl* rec = labfirst(firstmsg);
  int n = 0;
  collect(batches[0], rec);
  for (int k = 0;; k ^= 1) {
    batch& now = batches[k];
    batch& next = batches[k ^ 1];
    pool.run(render, &now, now.n, piece_recs);
    next.n = 0;
    if (!now.ends) collect(next, rec);
    pool.wait();
    if (int err = writeout(now, fp)) return err;
    labprogress(n, n + static_cast<int>(now.n));
    n += static_cast<int>(now.n);
    if (now.ends) {
      rec = labnext(rec, nextmsg);
      collect(next, rec);
    }
    if (next.n == 0) return 0;
  }
}
