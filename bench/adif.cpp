// The ADIF import on a generated log of n QSOs, written the way a logging
// program exports it (a header, one record a line with the fields loggers
// keep, CR LF), each call worked one to five times, in log order: the
// whole import (reading, grouping, labels through the reader frame) against
// reading the same file line by line with fgets.
#include <string>

#include "labrix/import/readers.h"
#include "support/benchkit.h"
#include "support/layouts.h"

namespace {

// The number of QSOs of a run.
std::size_t argn(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Imports the file of n QSOs into a fresh chain as the menu does (all
// QSOs, no comment, a key for the figures), timing the import.
void import_adif(benchmark::State& state) {
  bench_setup();
  std::size_t n = argn(state);
  const auto& [file, labels] = adiffile(n);
  std::size_t peak = timedimport(state, "\r\r ", labels, 0, [&] { return rdadif(file.c_str()); });
  report(state, n, peak, "fgets_adif");
  // The chain holds labels, not QSOs: its memory is per label.
  state.counters["peak_B_per_rec"] = static_cast<double>(peak) / static_cast<double>(labels);
  state.counters["qsos_per_label"] = static_cast<double>(n) / static_cast<double>(labels);
  state.counters["file_B_per_qso"] = static_cast<double>(filesize(file)) / static_cast<double>(n);
  freshchain();
}

// The baseline: the same file read line by line with fgets.
void fgets_adif(benchmark::State& state) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = adiffile(n).first;
  for (auto _ : state) benchmark::DoNotOptimize(fgetslines(file));
  report(state, n, 0, nullptr);
}

}  // namespace

BENCHMARK(import_adif)->Apply(sizes);
BENCHMARK(fgets_adif)->Apply(sizes);
