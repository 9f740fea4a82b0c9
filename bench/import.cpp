// The import readers, each on a generated file of its layout holding the
// records of a log (in log order): CT and LABRIX "Confirming" label files,
// NA and LOG-EQF label files, comma- and line-delimited files.  Each runs
// inside the reader frame (reading window, records, lookup, store), against
// reading the same file line by line with fgets.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "labrix/comdel.h"
#include "labrix/labelwalk.h"
#include "labrix/readers.h"
#include "support/benchkit.h"

namespace {

// The number of records of a run.
std::size_t argn(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// The layouts, each with what a label of a record looks like in it.
enum layout { ct, own, na, eqf, comma, lined };

// A label file of LABRIX, as wtlabel writes it (the CT layout is the same).
std::string ctlabel(const qsl& r) { return labtext(&r, "\r\n", "\r\n"); }

// The QSO values of a record's first QSO line: date, time, band, mode,
// report, as a logging program keeps them.
struct qso {
  std::string date, time, freq, mode, rst;
};

// The values of a record's first QSO line (q2, as the entry form writes it).
qso qsoof(const qsl& r) {
  char day[3] = "", mon[4] = "", yr[3] = "", hhmm[6] = "", band[4] = "", mode[5] = "", rst[4] = "";
  std::sscanf(r.q2, "%2s %3s %2s %5[0-9]Z %3[0-9.] MHz 2x%4s %3s", day, mon, yr, hhmm, band, mode, rst);
  return {std::string(day) + "-" + mon + "-" + yr, hhmm, band, mode, rst};
}

// An NA label: eight lines, the call and date on the first, the time,
// band, mode and report on the fifth.
std::string nalabel(const qsl& r) {
  qso q = qsoof(r);
  return std::string(r.call) + "  " + q.date + "\r\n\r\nConfirming our QSO\r\nUTC  MHZ MODE RST\r\n" + q.time +
         " " + q.freq + " " + q.mode + " " + q.rst + "\r\n\r\nTNX ES 73\r\n\r\n";
}

// A LOG-EQF label: its "QSO" line, the call with MODE: and MHz:, DATE:,
// UTC: and RST:, a line, the fourth QSO line, an empty line.
std::string eqflabel(const qsl& r) {
  qso q = qsoof(r);
  return "To Radio " + std::string(r.call) + "  Confirming QSO\r\n" + r.call + " MODE:" + q.mode + " MHz:" + q.freq +
         "\r\nDATE:" + q.date + " UTC:" + q.time + " RST:" + q.rst + "\r\nPSE QSL TNX\r\n" +
         (r.q4[0] ? r.q4 : "73") + "\r\n\r\n";
}

// A line-delimited label: the call and the four QSO lines, an empty line.
std::string linedlabel(const qsl& r) {
  return std::string(r.call) + "\r\n" + r.q1 + "\r\n" + r.q2 + "\r\n" + r.q3 + "\r\n" + r.q4 + "\r\n\r\n";
}

// The label of a record in a layout.
std::string labelof(layout l, const qsl& r) {
  switch (l) {
    case ct:
    case own: return ctlabel(r);
    case na: return nalabel(r);
    case eqf: return eqflabel(r);
    case comma: return comline(&r);
    case lined: return linedlabel(r);
  }
  return {};
}

// The file of n records in a layout, written once.
const std::string& importfile(layout l, std::size_t n) {
  static std::map<std::pair<int, std::size_t>, std::string> made;
  auto key = std::make_pair(static_cast<int>(l), n);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  std::string bytes = l == na ? "NA QSL LABELS\r\n" : "";
  for (const qsl& r : logrecs(n)) bytes += labelof(l, r);
  std::string path = scratch("IMPORT" + std::to_string(l) + "_" + std::to_string(n) + ".TXT");
  putfile(path, bytes);
  return made.emplace(key, path).first->second;
}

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
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    chain_reset();
    bcon.script.clear();
    bcon.type(" ");
    pm.start();
    initchn();
    mksep();
    state.ResumeTiming();
    int rc = readby(l, file.c_str());
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    if (rc != 0 || static_cast<std::size_t>(totrec) != n || bcon.left() != 1)
      state.SkipWithError("the import lost records or warned");
    state.ResumeTiming();
  }
  report(state, n, peak, base);
  state.counters["file_B_per_rec"] = static_cast<double>(filesize(file)) / static_cast<double>(n);
  freshchain();
}

// The baseline: the same file read line by line with fgets.
void linesrun(benchmark::State& state, layout l) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = importfile(l, n);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    char line[256];
    std::size_t count = 0;
    while (std::fgets(line, sizeof line, f)) ++count;
    std::fclose(f);
    benchmark::DoNotOptimize(count);
  }
  report(state, n, 0, nullptr);
}

void import_ct(benchmark::State& s) { importrun(s, ct, "fgets_ct"); }
void import_own(benchmark::State& s) { importrun(s, own, "fgets_ct"); }
void import_na(benchmark::State& s) { importrun(s, na, "fgets_na"); }
void import_eqf(benchmark::State& s) { importrun(s, eqf, "fgets_eqf"); }
void import_comma(benchmark::State& s) { importrun(s, comma, "fgets_comma"); }
void import_lined(benchmark::State& s) { importrun(s, lined, "fgets_lined"); }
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
