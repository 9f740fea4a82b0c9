// The packing list (packlist: the name answered, the bundles counted, the
// PDF written and put in place, the screen shown and left) over a chain
// in the chain's order, and the count of the bundles alone (chainbundles,
// what the cover labels of the PDF label sheets take too), over a chain
// stored in its order and one stored in log order.
#include "labrix/output/packing.h"
#include "labrix/bureau/bureau.h"
#include "labrix/output/bundles.h"
#include "support/benchkit.h"

namespace {

// A chain of n records stored in the chain's order (or in log order, which
// leaves them scattered in memory), the countries named.
std::size_t packchain(benchmark::State& state, bool logorder = false) {
  bench_setup();
  bundle_names(ctyname);
  auto n = static_cast<std::size_t>(state.range(0));
  return builtchain(logorder ? logrecs(n) : sortedrecs(n));
}

void packlist_pdf(benchmark::State& state) {
  std::size_t chain = packchain(state);
  outputrun(
      state, static_cast<std::size_t>(state.range(0)), chain, scratch("PACKING.PDF"), "\r\x1b", [] { packlist(); },
      nullptr);
  freshchain();
}

void bundlerun(benchmark::State& state, bool logorder) {
  std::size_t chain = packchain(state, logorder);
  std::size_t bureaus = 0;
  for (auto _ : state) {
    bundles b = chainbundles();
    bureaus = b.bureaus.size();
    benchmark::DoNotOptimize(b);
  }
  report(state, static_cast<std::size_t>(state.range(0)), chain, nullptr);
  state.counters["bureaus"] = static_cast<double>(bureaus);
  freshchain();
}

void chainbundles_count(benchmark::State& state) { bundlerun(state, false); }
void chainbundles_logorder(benchmark::State& state) { bundlerun(state, true); }

}  // namespace

BENCHMARK(packlist_pdf)->Apply(sizes);
BENCHMARK(chainbundles_count)->Apply(sizes);
BENCHMARK(chainbundles_logorder)->Apply(sizes);
