// Loading a data file (rddat, every country key looked up anew in the
// shipped bureau list) and saving it (wtdata, with the backup and the new
// file synced to the disk), against reading and writing the same bytes in
// 173-byte records through stdio with the same buffer size.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "labrix/datafile/datafile.h"
#include "support/benchkit.h"
#include "toolkit/colours.h"
#include "toolkit/windows.h"

namespace {

// The stdio buffer that the data file's streams use.
constexpr std::size_t iobuf = std::size_t{1} << 20;

// The number of records of a run.
std::size_t argn(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Loads the data file of n records into a fresh chain, timing the load.
void loadrun(benchmark::State& state, bool sorted) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = datafile(n, sorted);
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    chain_reset();
    pm.start();
    initchn();
    mksep();
    state.ResumeTiming();
    int got = rddat(file.c_str(), 0);
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    if (static_cast<std::size_t>(got) != n) state.SkipWithError("rddat lost records");
    state.ResumeTiming();
  }
  report(state, n, peak, "fread_173");
  freshchain();
}

// The data file as LABRIX saves it: in the chain's order.
void rddat_sorted(benchmark::State& state) { loadrun(state, true); }

// A data file in log order, every record stored far from the last.
void rddat_log(benchmark::State& state) { loadrun(state, false); }

// Saves the chain of n records over an existing data file, the records
// stored in the chain's order or in log order (scattered in memory then,
// as the load of a log-order file leaves them).  The data file on the disk
// is made to differ before every save (a save that would write it as it
// is writes nothing); with unchanged, it is left as the last save wrote it.
void saverun(benchmark::State& state, bool sorted, bool unchanged = false) {
  bench_setup();
  std::size_t n = argn(state);
  std::size_t chain = builtchain(sorted ? sortedrecs(n) : logrecs(n));
  std::snprintf(datname, sizeof datname, "%s", "QSL.DAT");
  dfstat = df_existing;
  std::size_t peak = 0;
  peakmem pm;
  if (unchanged && wtdata() != 0) state.SkipWithError("wtdata failed");  // the data file as the chain
  for (auto _ : state) {
    state.PauseTiming();
    // At the first save there is no data file to cut yet.
    if (!unchanged && ::truncate(scratch("QSL.DAT").c_str(), 0) != 0 && errno != ENOENT) state.SkipWithError("truncate failed");
    pm.start();
    state.ResumeTiming();
    int rc = wtdata();
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    if (rc != 0 || filesize(scratch("QSL.DAT")) != n * recsize) state.SkipWithError("wtdata failed");
    state.ResumeTiming();
  }
  report(state, n, chain + peak, "fwrite_173");
  freshchain();
}

void wtdata_save(benchmark::State& state) { saverun(state, true); }

void wtdata_save_log(benchmark::State& state) { saverun(state, false); }

// A save with nothing changed: the new file written, compared with the
// data file and dropped.
void wtdata_unchanged(benchmark::State& state) { saverun(state, true, true); }

// A stream with its own buffer of iobuf bytes, on a page boundary as the
// data file's (the kernel copies into a buffer that starts a few bytes
// past one at a third of the speed).
struct bufstream {
  std::FILE* f;
  std::unique_ptr<char[]> buf{new char[iobuf + 4095]};
  bufstream(const char* name, const char* mode) : f(std::fopen(name, mode)) {
    auto addr = reinterpret_cast<std::uintptr_t>(buf.get());
    if (f) std::setvbuf(f, buf.get() + (4096 - addr % 4096) % 4096, _IOFBF, iobuf);
  }
  ~bufstream() {
    if (f) std::fclose(f);
  }
};

// The baseline of loading: the same file read in 173-byte records.
void fread_173(benchmark::State& state) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = datafile(n, false);
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    pm.start();
    state.ResumeTiming();
    bufstream in(file.c_str(), "rb");
    unsigned char img[recsize];
    std::size_t got = 0;
    while (std::fread(img, 1, recsize, in.f) == recsize) {
      benchmark::DoNotOptimize(img);
      ++got;
    }
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    if (got != n) state.SkipWithError("short read");
    state.ResumeTiming();
  }
  report(state, n, peak, nullptr);
}

// Writes the images of n records in 173-byte pieces, synced when asked.
void writeimages(benchmark::State& state, bool sync) {
  bench_setup();
  std::size_t n = argn(state);
  std::vector<unsigned char> imgs(n * recsize);
  const std::vector<qsl>& recs = sortedrecs(n);
  for (std::size_t i = 0; i < n; ++i) recimage(&recs[i], &imgs[i * recsize]);
  std::string file = scratch("PLAIN.DAT");
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    pm.start();
    state.ResumeTiming();
    {
      bufstream out(file.c_str(), "wb");
      for (std::size_t i = 0; i < n; ++i) std::fwrite(&imgs[i * recsize], 1, recsize, out.f);
      if (sync) {
        std::fflush(out.f);
        ::fsync(::fileno(out.f));
      }
    }
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    state.ResumeTiming();
  }
  report(state, n, peak, nullptr);
}

// The baselines of saving: the same bytes written, without and with a sync.
void fwrite_173(benchmark::State& state) { writeimages(state, false); }
void fwrite_173_fsync(benchmark::State& state) { writeimages(state, true); }

// The progress lines of a load on their own: "Records read: %d" at every
// tenth record in the reading window, through the screen model.
void progress(benchmark::State& state) {
  bench_setup();
  std::size_t n = argn(state);
  for (auto _ : state) {
    define_w(1, 15, 11, 65, 13, sclr.it, sclr.ib);
    open_w(1);
    for (std::size_t i = 1; i <= n; ++i) {
      if (i % 10 != 0) continue;
      con_goto(18, 3);
      con_printf("Records read: %zu", i);
    }
    close_w(1);
  }
  report(state, n, 0, nullptr);
}

}  // namespace

BENCHMARK(rddat_sorted)->Apply(sizes);
BENCHMARK(rddat_log)->Apply(sizes);
BENCHMARK(fread_173)->Apply(sizes);
BENCHMARK(wtdata_save)->Apply(sizes);
BENCHMARK(wtdata_save_log)->Apply(sizes);
BENCHMARK(wtdata_unchanged)->Apply(sizes);
BENCHMARK(fwrite_173)->Apply(sizes);
BENCHMARK(fwrite_173_fsync)->Apply(sizes);
BENCHMARK(progress)->Apply(sizes);
