#include "labrix/output/labelbatch.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "platform/files.h"

namespace {
// One thread renders beside the program's thread, which writes: measured
// through the real program at 10^6 labels on 15 CPUs (fastest of six
// runs), four gave 48-49 ms against 48-56 ms with one, at 2.5-2.7 times
// the wall time in CPU time against 1.7-1.8.
constexpr unsigned threads_most = 1;
}  // namespace

std::unique_ptr<labbatches> labbatches::make() {
  std::unique_ptr<labbatches> b(new (std::nothrow) labbatches);
  if (!b) return nullptr;
  b->walker = batchwalk::make("labels", threads_most);
  if (!b->walker) return nullptr;
  return b;
}

// Writes the labels of records lo to hi - 1 of a batch into their piece:
// a grain of the walk is one piece.
void labbatches::makelabels(void* ctx, int k, const batchwalk::batch& b, std::size_t lo, std::size_t hi) {
  labels& m = static_cast<labbatches*>(ctx)->made[k];
  char* start = m.pieces[lo / piece_recs].bytes;
  char* at = start;
  for (std::size_t i = lo; i < hi; ++i) {
    at = labbytes(at, b.recs[i], "\r\n", "\r\n");
    m.ends[i] = static_cast<std::uint32_t>(at - start);
  }
}

// Writes the first labels of a batch at once, and shows the count.
bool labbatches::putlabels(void* ctx, int k, const batchwalk::batch&, std::size_t n) {
  auto* self = static_cast<labbatches*>(ctx);
  const labels& m = self->made[k];
  std::string_view pieces[batch_pieces];
  std::size_t np = 0;
  for (std::size_t first = 0; first < n; first += piece_recs, ++np) {
    std::size_t last = std::min(n, first + piece_recs) - 1;
    pieces[np] = {m.pieces[np].bytes, m.ends[last]};
  }
  self->err_ = write_pieces(self->fp_, {pieces, np});
  if (self->err_) return false;
  labprogress(self->written_, self->written_ + static_cast<int>(n));
  self->written_ += static_cast<int>(n);
  return true;
}

labbatches::handover labbatches::write(std::FILE* fp, qsl* rec, const char* nextmsg) {
  fp_ = fp;
  err_ = 0;
  written_ = 0;
  batchwalk::handover h = walker->walk(rec, {this, makelabels, putlabels}, true);
  if (h.failed) return {err_, nullptr, written_};
  // The walk along the links goes on from where they part from the index.
  if (h.parted) return {0, labnext(h.last, nextmsg), written_};
  return {0, h.next, written_};
}
