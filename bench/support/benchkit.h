// What the benchmarks share: the program's console on a headless back end
// that counts its screen updates, the shipped bureau list, generated calls
// and records that look like a real log, files in a scratch directory, and
// per-run measures of time and memory.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/headless.h"
#include "labrix/chain/chain.h"

// The sizes every path is measured at.
inline constexpr std::int64_t bench_min = 10000;
inline constexpr std::int64_t bench_max = 1000000;

// The sizes and units of every path: 10^4, 10^5, 10^6 records, wall-clock
// time in milliseconds.  BENCHMARK(path)->Apply(sizes); a path that times
// itself takes manual_sizes.
inline void manual_sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(bench_min, bench_max)->Unit(benchmark::kMillisecond)->UseManualTime();
}
inline void sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(bench_min, bench_max)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The headless console, copying the screen at every update as a terminal
// back end would, and counting the updates.
class benchcon : public headless {
 public:
  void show(const screen& s) override;
  long shows = 0;
  screen last{};
};
extern benchcon bcon;

// Installs the console in the program's colours and loads the bureau list
// (BUREAU.LST from LBXPATH, the source tree's data/ when it is not set),
// once per program; makes the scratch directory current.
void bench_setup();
// Forgets every record and builds the empty chain anew.
void freshchain();
// Stores copies of the records into the chain, as a loader would.
void storeall(const std::vector<qsl>& recs);
// A fresh chain of copies of the records; returns the resident memory it
// took.
std::size_t builtchain(const std::vector<qsl>& recs);

// The scratch directory, removed at exit; files are named inside it.
std::string scratch(const std::string& name);

// n distinct call signs: real ones from MASTER.SCP (LBX_SCP names the
// file; Debian's hamradio-files by default), varied in their suffixes when
// n is larger than the list, or made from the prefix table when the file
// is missing.  In log order (shuffled).
const std::vector<std::string>& calls(std::size_t n);
// True when the calls come from MASTER.SCP.
bool real_calls();
// n records in log order: calls, one to three QSO lines and a comment
// now and then, and the country key the table gives for the call.
const std::vector<qsl>& logrecs(std::size_t n);
// The same records in the chain's order (stable: country key, routing
// call, then call).
const std::vector<qsl>& sortedrecs(std::size_t n);
// The order of the chain, on two records.
bool chainless(const qsl& a, const qsl& b);

// A data file of the records, 173 bytes each, written once and kept.
const std::string& datafile(std::size_t n, bool sorted);

// Writes bytes into a file.
void putfile(const std::string& path, const std::string& bytes);
// The size of a file in bytes.
std::size_t filesize(const std::string& path);
// Reads a file line by line with fgets (lines of up to 511 bytes), the
// baseline of the imports; the count of lines.
std::size_t fgetslines(const std::string& path);

// The peak resident memory of a run, from the kernel's high-water mark
// (reset at start) less the resident size at start.  Memory the heap kept
// from earlier runs is given back first.
class peakmem {
 public:
  void start();
  std::size_t peak() const;

 private:
  std::size_t rss0 = 0;
};

// Times an import into a fresh chain once per iteration, keys typed for
// its windows; the peak memory of the runs.  A run that does not return
// 0, stores other than want records or leaves other than left keys
// unread is an error of the benchmark.
std::size_t timedimport(benchmark::State& state, const std::string& keys, std::size_t want, std::size_t left,
                        const std::function<int()>& run);

// Counters of a path run over n records: time per record, peak bytes per
// record, screen updates per run (since the last report), and the baseline
// the summary compares the path with (the label "vs:NAME").
void report(benchmark::State& st, std::size_t n, std::size_t peakbytes, const char* base);

// Times an output of the program over the chain that stands (taking chain
// bytes), n records: each run the keys typed, out called, the file at path
// written anew; reported with the file's bytes per record.
void outputrun(benchmark::State& state, std::size_t n, std::size_t chain, const std::string& path,
               const std::string& typed, const std::function<void()>& out, const char* base);
