// The list of calls: the time of one key through the headless console, the
// screen drawn after it, at 10^4, 10^6 and 10^7 calls in log order (the
// records all over memory).  Down, PgDn, End (with Home between), one
// character typed to find a call, a label opened and stored with a line
// changed, and a label removed; no key may cost more at 10^7 than a few
// pages of rows and a search of the index.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/pckeys.h"
#include "labrix/chain/chainindex.h"
#include "labrix/datafile/datafile.h"
#include "labrix/listing/listing.h"
#include "support/benchkit.h"

namespace {

// The steps of one run: each a key, or the few keys of one action.
constexpr std::size_t steps = 200;

std::size_t built = 0;  // the records of the chain that stands

// A chain of n records in log order, gathered as a load gathers them;
// built once for each size.
void chainof(std::size_t n) {
  if (built == n && totrec > 0) return;
  freshchain();
  const std::vector<qsl>& src = logrecs(n);
  gather_room(src.size());
  for (const qsl& s : src) {
    qsl* r = newrec(3);
    if (!r) throw std::runtime_error("out of memory");
    std::memcpy(r, &s, offsetof(qsl, ck));
    gather(r);
  }
  settle();
  dfmatch();
  built = n;
}

// Runs the list once on the keys of the script (a step at a time), until
// they run out.
void listrun(const std::vector<std::vector<int>>& script) {
  for (const auto& keys : script)
    for (int k : keys) bcon.script.push_back(k);
  try {
    listcalls();
  } catch (const keys_exhausted&) {
  }
}

// Times the steps made by a script maker: the time of one step is the
// time of a run over its steps.
void keyrun(benchmark::State& state, const std::function<std::vector<std::vector<int>>(std::size_t)>& make) {
  bench_setup();
  std::size_t n = static_cast<std::size_t>(state.range(0));
  chainof(n);
  std::size_t made = 0;
  for (auto _ : state) {
    std::vector<std::vector<int>> script = make(made++);
    bcon.script.clear();
    int bells = bcon.bells;
    auto t0 = std::chrono::steady_clock::now();
    listrun(script);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    if (!bcon.script.empty()) throw std::runtime_error("keys left unread");
    if (bcon.bells != bells) throw std::runtime_error("a key beeped: the script missed its row");
    state.SetIterationTime(took.count() / static_cast<double>(script.size()));
  }
  state.counters["calls"] = static_cast<double>(totrec);
}

// Every step the same keys.
std::vector<std::vector<int>> same(std::initializer_list<int> keys) {
  return std::vector<std::vector<int>>(steps, std::vector<int>(keys));
}

// The records of the chain at a spread of places, as the index lists them.
std::vector<const qsl*> spread(std::size_t count) {
  std::vector<const qsl*> out;
  chain_order order;
  std::size_t gap = std::max<std::size_t>(1, static_cast<std::size_t>(totrec) / count);
  std::vector<qsl*> batch(gap);
  for (std::size_t got; out.size() < count && (got = order.take(batch.data(), gap)) > 0;) out.push_back(batch[0]);
  return out;
}

void list_down(benchmark::State& state) {
  keyrun(state, [](std::size_t) { return same({pckey::down}); });
}

void list_pgdn(benchmark::State& state) {
  keyrun(state, [](std::size_t) { return same({pckey::pgdn}); });
}

// End, and Home between two of them (not timed apart: a step is End).
void list_end(benchmark::State& state) {
  keyrun(state, [](std::size_t) {
    auto s = same({pckey::end});
    for (std::size_t i = 1; i < s.size(); i += 2) s[i] = {pckey::home};
    return s;
  });
}

// One character typed: the calls of records all over the chain, typed
// whole, the field emptied by BACKSPACE between two of them (each
// character and each BACKSPACE a step that finds).
void list_find(benchmark::State& state) {
  keyrun(state, [](std::size_t) {
    std::vector<std::vector<int>> s;
    for (const qsl* r : spread(steps)) {
      std::size_t len = std::strlen(r->call);
      for (std::size_t i = 0; i < len && s.size() < steps; ++i) s.push_back({static_cast<unsigned char>(r->call[i])});
      for (std::size_t i = 0; i < len && s.size() < steps; ++i) s.push_back({pckey::bksp});
      if (s.size() >= steps) break;
    }
    s.resize(steps, {pckey::down});
    return s;
  });
}

// The last label opened (End: never a heading), its first line typed
// over and stored: the record taken out of the index and sorted in again.
void list_store(benchmark::State& state) {
  keyrun(state, [](std::size_t run) {
    std::vector<std::vector<int>> s;
    for (std::size_t i = 0; i < steps; ++i) {
      std::vector<int> k{pckey::end, pckey::enter, '\r'};
      std::string line = "1 JAN 25 1200Z 14MHz 2xCW  599 " + std::to_string((run * steps + i) % 10);
      for (char c : line) k.push_back(static_cast<unsigned char>(c));
      for (int c : {'\r', '\r', '\r', '\r', 'Y'}) k.push_back(c);
      s.push_back(k);
    }
    return s;
  });
}

// The last label removed after its question.
void list_remove(benchmark::State& state) {
  keyrun(state, [](std::size_t) { return same({pckey::end, pckey::del, 'Y'}); });
}

void listsizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);
}

}  // namespace

BENCHMARK(list_down)->Apply(listsizes);
BENCHMARK(list_pgdn)->Apply(listsizes);
BENCHMARK(list_end)->Apply(listsizes);
BENCHMARK(list_find)->Apply(listsizes);
BENCHMARK(list_store)->Apply(listsizes);
BENCHMARK(list_remove)->Apply(listsizes);
