// The import readers, each on a generated file of its layout holding the
// records of a log (in log order): CT and LABRIX "Confirming" label files,
// NA and LOG-EQF label files, comma- and line-delimited files.  Each runs
// inside the reader frame (reading window, records, lookup, store), against
// reading the same file line by line with fgets, and against the reader
// alone (its labels counted, no records made).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "labrix/import/readers.h"
#include "support/benchkit.h"
#include "support/layouts.h"

namespace {

// The number of records of a run.
std::size_t argn(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Runs the reader of a layout on a file, as the import driver does.
int readby(layout l, const char* file) {
  switch (l) {
    case ct: return rdimport(file, 0);
    case own: return rdimport(file, 1);
    case na: return rdna(file);
    case eqf: return rdeqf(file);
    case comma: return generic1(file);
    case lined: return generic2(file);
  }
  return -1;
}

// Imports the file of n records into a fresh chain, timing the import.  A
// key waits for a warning window, which a clean file never shows.
void importrun(benchmark::State& state, layout l, const char* base) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = importfile(l, n);
  std::size_t peak = timedimport(state, " ", n, 1, [&] { return readby(l, file.c_str()); });
  report(state, n, peak, base);
  state.counters["file_B_per_rec"] = static_cast<double>(filesize(file)) / static_cast<double>(n);
  freshchain();
}

// Counts the labels a reader hands over.
class countsink : public impsink {
 public:
  bool put(const implabel& lab) override {
    benchmark::DoNotOptimize(lab.call[0]);
    ++count;
    return true;
  }
  std::size_t count = 0;
};

// The pure reader of a layout.
impparse parserof(layout l) {
  switch (l) {
    case ct: return rdimport_lines;
    case own: return rdown_lines;
    case na: return rdna_lines;
    case eqf: return rdeqf_lines;
    case comma: return generic1_lines;
    case lined: return generic2_lines;
  }
  return nullptr;
}

// Runs count over the lines of the file of n records of a layout, once
// an iteration; it tells how many labels it met, which must be all.
template <class Count>
void overlines(benchmark::State& state, layout l, Count count) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = importfile(l, n);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    linesrc in(f);
    std::size_t met = count(in);
    std::fclose(f);
    if (met != n) state.SkipWithError("labels were lost");
  }
  report(state, n, 0, nullptr);
}

// The reader alone over the file: its own cost, without records, lookup
// or store.
void parserun(benchmark::State& state, layout l) {
  overlines(state, l, [l](linesrc& in) {
    countsink out;
    parserof(l)(in, out);
    return out.count;
  });
}

// The baseline: the same file read line by line with fgets.
void linesrun(benchmark::State& state, layout l) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = importfile(l, n);
  for (auto _ : state) benchmark::DoNotOptimize(fgetslines(file));
  report(state, n, 0, nullptr);
}

void import_ct(benchmark::State& s) { importrun(s, ct, "fgets_ct"); }
void import_own(benchmark::State& s) { importrun(s, own, "fgets_ct"); }
void import_na(benchmark::State& s) { importrun(s, na, "fgets_na"); }
void import_eqf(benchmark::State& s) { importrun(s, eqf, "fgets_eqf"); }
void import_comma(benchmark::State& s) { importrun(s, comma, "fgets_comma"); }
void import_lined(benchmark::State& s) { importrun(s, lined, "fgets_lined"); }
void parse_ct(benchmark::State& s) { parserun(s, ct); }
void parse_own(benchmark::State& s) { parserun(s, own); }
void parse_na(benchmark::State& s) { parserun(s, na); }
void parse_eqf(benchmark::State& s) { parserun(s, eqf); }
void parse_comma(benchmark::State& s) { parserun(s, comma); }
void parse_lined(benchmark::State& s) { parserun(s, lined); }
void fgets_ct(benchmark::State& s) { linesrun(s, ct); }
void fgets_na(benchmark::State& s) { linesrun(s, na); }
void fgets_eqf(benchmark::State& s) { linesrun(s, eqf); }
void fgets_comma(benchmark::State& s) { linesrun(s, comma); }
void fgets_lined(benchmark::State& s) { linesrun(s, lined); }

}  // namespace

BENCHMARK(import_ct)->Apply(sizes);
BENCHMARK(import_own)->Apply(sizes);
BENCHMARK(fgets_ct)->Apply(sizes);
BENCHMARK(import_na)->Apply(sizes);
BENCHMARK(fgets_na)->Apply(sizes);
BENCHMARK(import_eqf)->Apply(sizes);
BENCHMARK(fgets_eqf)->Apply(sizes);
BENCHMARK(import_comma)->Apply(sizes);
BENCHMARK(fgets_comma)->Apply(sizes);
BENCHMARK(import_lined)->Apply(sizes);
BENCHMARK(fgets_lined)->Apply(sizes);
BENCHMARK(parse_ct)->Apply(sizes);
BENCHMARK(parse_own)->Apply(sizes);
BENCHMARK(parse_na)->Apply(sizes);
BENCHMARK(parse_eqf)->Apply(sizes);
BENCHMARK(parse_comma)->Apply(sizes);
BENCHMARK(parse_lined)->Apply(sizes);
