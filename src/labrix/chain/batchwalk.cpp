#include "labrix/chain/batchwalk.h"

#include <algorithm>
#include <new>

#include "platform/signals.h"

namespace {
// How many records ahead of the one it checks a thread asks memory for: a
// chain stored in log order lies scattered in memory.
constexpr std::size_t fetch_ahead = 8;
}  // namespace

std::unique_ptr<batchwalk> batchwalk::make(unsigned threads) {
  std::unique_ptr<batchwalk> w(new (std::nothrow) batchwalk);
  if (!w) return nullptr;
  w->pool.start(workers::spare(threads));
  return w;
}

// Checks the links of records lo to hi - 1 of a batch, then has the
// renderer make their output.
void batchwalk::run(void* ctx, std::size_t lo, std::size_t hi) {
  auto* j = static_cast<job*>(ctx);
  batch& b = *j->b;
  for (std::size_t i = lo; i < hi; ++i) {
    if (i + fetch_ahead < hi) {
      const auto* p = reinterpret_cast<const unsigned char*>(b.recs[i + fetch_ahead]);
      for (std::size_t line = 0; line < sizeof(qsl); line += 64) __builtin_prefetch(p + line);
    }
    const qsl* next = i + 1 < b.n ? b.recs[i + 1] : b.after;
    b.linked[i] = b.recs[i]->next == next && next && next->ck == qsl_mark;
  }
  j->r->makeout(j->r->ctx, j->k, b, lo, hi);
}

// Fills b with the records the index lists from first on, and says where
// the links must lead from the last of them: to the first record of the
// batch after it, which is returned, or at the end to tail, or to the
// separator when only tail follows it (the walk gives it no output).
qsl* batchwalk::fill(batch& b, chain_order& order, qsl* first) {
  b.recs[0] = first;
  b.n = 1 + order.take(b.recs + 1, batch_recs - 1);
  qsl* after = nullptr;
  if (order.take(&after, 1) == 1) {
    b.after = after;
  } else {
    b.after = tail;
    if (b.recs[b.n - 1] == sep) b.after = b.recs[--b.n];
  }
  b.sepat = static_cast<std::size_t>(std::find(b.recs, b.recs + b.n, sep) - b.recs);
  return after;
}

// Sets the threads to check and render the batch in slot k.
void batchwalk::start(int k, const renderer& r) {
  jobs[k] = {&batches[k], &r, k};
  pool.run(run, &jobs[k], batches[k].n, grain);
}

// Three batches take turns: while the program's thread writes one, the
// threads check and render the next, and the one written before is filled
// anew.  The threads are idle whenever the walk hands over or the program
// may end: at a stop signal, where the links part, and at a failed write.
batchwalk::handover batchwalk::walk(qsl* first, const renderer& r, bool stops) {
  chain_order order;
  qsl* at = nullptr;
  if (first->ck != qsl_mark || order.take(&at, 1) == 0 || at != first) return {false, nullptr, first, false};
  int filled = 1;
  qsl* ahead = fill(batches[0], order, first);
  start(0, r);
  if (ahead) {
    ahead = fill(batches[1], order, ahead);
    filled = 2;
  }
  for (int k = 0;; ++k) {
    const batch& now = batches[k % slots];
    pool.wait();
    bool next = k + 1 < filled;
    if (next) start((k + 1) % slots, r);
    std::size_t agreed = static_cast<std::size_t>(std::find(now.linked, now.linked + now.n, false) - now.linked);
    std::size_t made = std::min(agreed + 1, now.n);
    bool ok = r.putout(r.ctx, k % slots, now, made);
    if (!ok || agreed < now.n) pool.wait();
    if (!ok) return {true, nullptr, nullptr, false};
    qsl* last = now.recs[made - 1];
    if (agreed < now.n) return {false, last, last->next, true};
    if (!next) return {false, last, now.after, false};
    if (ahead) {
      ahead = fill(batches[(k + 2) % slots], order, ahead);
      ++filled;
    }
    if (stops && stop_signal()) {
      pool.wait();
      stopcheck();
    }
  }
}
