// Reading the history of QSOs sent (history_read: every line parsed into
// its key, the keys sorted) at 10^4 and 10^6 QSOs, and finding a QSO in
// it, as the ADIF import does for every QSO of a log.
#include <cstdio>
#include <string>

#include "labrix/datafile/history.h"
#include "support/benchkit.h"

namespace {

// The QSO i of a history: a call of its own on one of a few days.
qsoread qsoof(std::size_t i) {
  qsoread q{};
  q.year = 2000 + static_cast<int>(i % 25), q.month = 1 + static_cast<int>(i % 12),
  q.day = 1 + static_cast<int>(i % 28);
  q.hour = static_cast<int>(i % 24), q.minute = static_cast<int>(i % 60);
  q.band = bandnamed("20M");
  q.mode = modeofcard(i % 2 ? "CW" : "FT8");
  std::snprintf(q.rst, sizeof q.rst, "599");
  return q;
}

std::string callof(std::size_t i) { return "K" + std::to_string(i) + "A"; }

// A history of n QSOs in a file of the scratch directory.
std::string historyfile(std::size_t n) {
  std::string path = "/tmp/lbx-bench-history-" + std::to_string(n) + ".SNT";
  std::string lines;
  for (std::size_t i = 0; i < n; ++i) lines += historyline(callof(i), qsoof(i));
  std::remove(path.c_str());
  history_add(path, lines);
  return path;
}

void BM_history_read(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  std::string path = historyfile(n);
  for (auto _ : state) {
    sentset s;
    int err = 0;
    history_read(path, s, err);
    benchmark::DoNotOptimize(s.size());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_history_read)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_history_find(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  std::string path = historyfile(n);
  sentset s;
  int err = 0;
  history_read(path, s, err);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.has(sentkeyof(callof(i % n), qsoof(i % n))));
    ++i;
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_history_find)->Arg(1000000);

}  // namespace
