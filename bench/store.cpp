// Storing records in the chain: time and memory per record for 10^4 to
// 10^6 records, in log order (random) and in the chain's order (as a data
// file that LABRIX saved comes in), against a stable sort of the same keys.
#include <algorithm>
#include <cstring>
#include <vector>

#include "labrix/chain/route.h"
#include "support/benchkit.h"

namespace {

// The part of a record that orders it: country key, routing call and call.
struct sortkey {
  char cty[7];
  char route[12];
  char call[12];
};

// The order of the chain, on two keys.
bool keyless(const sortkey& a, const sortkey& b) {
  if (int c = std::strcmp(a.cty, b.cty)) return c < 0;
  if (int c = std::strcmp(a.route, b.route)) return c < 0;
  return std::strcmp(a.call, b.call) < 0;
}

// Stores copies of src into a fresh chain, timing only the stores.
void storerun(benchmark::State& state, const std::vector<qsl>& src) {
  std::size_t peak = 0;
  std::size_t counted = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    chain_reset();
    pm.start();
    initchn();
    mksep();
    state.ResumeTiming();
    storeall(src);
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    counted = chain_memused();
    state.ResumeTiming();
  }
  report(state, src.size(), peak, "sort_keys");
  state.counters["counted_B_per_rec"] = static_cast<double>(counted) / static_cast<double>(src.size());
  freshchain();
}

// Records in log order: each goes to a place far from the last.
void store_random(benchmark::State& state) {
  bench_setup();
  storerun(state, logrecs(static_cast<std::size_t>(state.range(0))));
}

// Records in the chain's order, as a data file that LABRIX saved.
void store_sorted(benchmark::State& state) {
  bench_setup();
  storerun(state, sortedrecs(static_cast<std::size_t>(state.range(0))));
}

// The baseline: a stable sort of the records' keys (country key, routing
// call and call; the routing calls made before the timing).
void sort_keys(benchmark::State& state) {
  bench_setup();
  const std::vector<qsl>& src = logrecs(static_cast<std::size_t>(state.range(0)));
  std::vector<sortkey> keys(src.size());
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    keys.clear();
    keys.shrink_to_fit();
    pm.start();
    keys.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
      std::memcpy(keys[i].cty, src[i].cty, sizeof keys[i].cty);
      std::memcpy(keys[i].call, src[i].call, sizeof keys[i].call);
      std::memcpy(keys[i].route, routeof(&src[i]).call, sizeof keys[i].route);
    }
    state.ResumeTiming();
    std::stable_sort(keys.begin(), keys.end(), keyless);
    benchmark::DoNotOptimize(keys.data());
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    state.ResumeTiming();
  }
  report(state, src.size(), peak, nullptr);
}

// A stable sort of pointers to the whole records: what an index over
// records that never move has to do.
void sort_ptrs(benchmark::State& state) {
  bench_setup();
  const std::vector<qsl>& src = logrecs(static_cast<std::size_t>(state.range(0)));
  std::vector<const qsl*> ptrs;
  for (auto _ : state) {
    state.PauseTiming();
    ptrs.clear();
    for (const qsl& r : src) ptrs.push_back(&r);
    state.ResumeTiming();
    std::stable_sort(ptrs.begin(), ptrs.end(), [](const qsl* a, const qsl* b) { return chainless(*a, *b); });
    benchmark::DoNotOptimize(ptrs.data());
  }
  report(state, src.size(), 0, nullptr);
}

}  // namespace

BENCHMARK(store_random)->Apply(sizes);
BENCHMARK(store_sorted)->Apply(sizes);
BENCHMARK(sort_keys)->Apply(sizes);
BENCHMARK(sort_ptrs)->Apply(sizes);
