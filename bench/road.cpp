// The whole road: a data file loaded (every country key looked up, every
// record stored at its sorted place) and written as labels, against what a
// user would build without LABRIX: GNU sort of the same records as a
// comma-delimited file with the country key and the call as its first
// fields (LC_ALL=C sort -s -t, -k1,1 -k2,2), run as a process.  The data
// file holds the records in log order, so that the chain sorts them all;
// labrix_road_saved loads them as LABRIX saves them, in the chain's order.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "labrix/datafile/datafile.h"
#include "labrix/output/labels.h"
#include "support/benchkit.h"
#include "support/layouts.h"

namespace {

constexpr const char* outname = "ROAD.LBL";

// The number of records of a run.
std::size_t argn(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Load, sort and write the labels of a data file of n records: in log
// order, or as LABRIX saves it (in the chain's order).
void roadrun(benchmark::State& state, bool saved) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = datafile(n, saved);
  std::string out = scratch(outname);
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(out.c_str());
    chain_reset();
    bcon.script.clear();
    bcon.type(std::string(outname) + "\r");
    pm.start();
    initchn();
    mksep();
    state.ResumeTiming();
    int got = rddat(file.c_str(), 0);
    wtlst(0);
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    if (static_cast<std::size_t>(got) != n || filesize(out) == 0) state.SkipWithError("the road lost records");
    state.ResumeTiming();
  }
  report(state, n, peak, "gnu_sort");
  freshchain();
}

void labrix_road(benchmark::State& state) { roadrun(state, false); }
void labrix_road_saved(benchmark::State& state) { roadrun(state, true); }

// True when "sort" is GNU sort.
bool gnusort() {
  std::FILE* p = ::popen("sort --version 2>/dev/null", "r");
  if (!p) return false;
  char line[256] = "";
  bool gnu = std::fgets(line, sizeof line, p) && std::string(line).find("GNU coreutils") != std::string::npos;
  ::pclose(p);
  return gnu;
}

// What a run of sort gave: its wall-clock time and peak resident size.
struct sortrun {
  long long ns = 0;
  long long cpu_ns = 0;  // user and system time of all its threads
  long long maxrss = 0;  // bytes; 0 when sort failed
};

// Runs "LC_ALL=C sort -s -t, -k1,1 -k2,2 -oOUT IN" and waits for it.
sortrun spawnsort(const std::string& in, const std::string& out) {
  std::string o = "-o" + out;
  const char* argv[] = {"sort", "-s", "-t,", "-k1,1", "-k2,2", o.c_str(), in.c_str(), nullptr};
  sortrun r;
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("LC_ALL", "C", 1);
    ::execvp("sort", const_cast<char**>(argv));
    ::_exit(127);
  }
  int status = 0;
  rusage ru{};
  if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid) return r;
  r.ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  r.cpu_ns =
      (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000000LL + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1000LL;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) r.maxrss = ru.ru_maxrss * 1024LL;
  return r;
}

// A small process, forked before the benchmarks fill memory, that starts
// sort for them: a child's peak resident size counts the memory of the
// process it was started from, and this one holds almost nothing.
class sorter {
 public:
  sorter() {
    int req[2], rsp[2];
    if (::pipe(req) != 0 || ::pipe(rsp) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(req[1]);
      ::close(rsp[0]);
      serve(req[0], rsp[1]);
    }
    ::close(req[0]);
    ::close(rsp[1]);
    if (pid > 0) to = req[1], from = rsp[0];
  }

  // Sorts in into out through the helper.
  sortrun run(const std::string& in, const std::string& out) {
    sortrun r;
    std::string line = in + "\n" + out + "\n";
    if (to < 0 || ::write(to, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return r;
    if (::read(from, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return sortrun{};
    return r;
  }

 private:
  // The helper's loop: two lines (input and output file) in, a sortrun out.
  [[noreturn]] static void serve(int in, int out) {
    std::FILE* f = ::fdopen(in, "r");
    char a[4096], b[4096];
    while (f && std::fgets(a, sizeof a, f) && std::fgets(b, sizeof b, f)) {
      a[std::strcspn(a, "\n")] = 0;
      b[std::strcspn(b, "\n")] = 0;
      sortrun r = spawnsort(a, b);
      if (::write(out, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) break;
    }
    ::_exit(0);
  }

  int to = -1, from = -1;
};

sorter sorthelp;

// GNU sort of the same records, as a process of its own.
void gnu_sort(benchmark::State& state) {
  bench_setup();
  if (!gnusort()) {
    state.SkipWithError("GNU sort not found");
    return;
  }
  std::size_t n = argn(state);
  const std::string& in = csvfile(n);
  std::string out = scratch("SORTED.CSV");
  std::size_t peak = 0;
  double cpu = 0;
  for (auto _ : state) {
    sortrun r = sorthelp.run(in, out);
    cpu += static_cast<double>(r.cpu_ns);
    if (r.maxrss == 0) {
      state.SkipWithError("sort failed");
      break;
    }
    state.SetIterationTime(static_cast<double>(r.ns) * 1e-9);
    peak = std::max(peak, static_cast<std::size_t>(r.maxrss));
  }
  report(state, n, peak, nullptr);
  state.counters["cpu_ns_per_rec"] = cpu / static_cast<double>(state.iterations()) / static_cast<double>(n);
}

}  // namespace

BENCHMARK(labrix_road)->Apply(sizes);
BENCHMARK(labrix_road_saved)->Apply(sizes);
BENCHMARK(gnu_sort)->Apply(manual_sizes);
