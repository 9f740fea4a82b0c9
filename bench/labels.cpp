// Writing the label file (wtlabel) and the comma-delimited file
// (wtcomdel) through the output-file dialogue, for a chain loaded from a
// data file, against writing the same bytes, label by label, with fwrite.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "labrix/output/comdel.h"
#include "labrix/output/labels.h"
#include "labrix/output/labelwalk.h"
#include "support/benchkit.h"

namespace {

constexpr const char* outname = "LABELS.TXT";

// The number of records of a run.
std::size_t argn(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Runs the dialogue of format 0 (labels) or 1 (comma delimited) on a chain
// of n records, stored in the chain's order (as loaded from a data file)
// or in log order: the name typed, the file written and closed.
void writerun(benchmark::State& state, int format, const char* base, bool logorder = false) {
  bench_setup();
  std::size_t n = argn(state);
  std::size_t chain = builtchain(logorder ? logrecs(n) : sortedrecs(n));
  outputrun(
      state, n, chain, scratch(outname), std::string(outname) + "\r ", [format] { wtlst(format); }, base);
  freshchain();
}

void wtlabel_file(benchmark::State& state) { writerun(state, 0, "fwrite_labels"); }
void wtcomdel_file(benchmark::State& state) { writerun(state, 1, "fwrite_comdel"); }
// The labels of a chain whose records were stored in log order, so that
// the walk goes all over memory.
void wtlabel_logchain(benchmark::State& state) { writerun(state, 0, "fwrite_labels", true); }

// The bytes of every label (or comma-delimited line) of the chain, one
// after another, and where each ends.
struct pieces {
  std::string bytes;
  std::vector<std::size_t> ends;
};

// The pieces of the chain in a format (0 labels, 1 comma delimited).
pieces piecesof(int format) {
  pieces out;
  for (qsl* r = labfirst("WALK"); labgives(r); r = labnext(r, "WALK")) {
    out.bytes += format == 1 ? comline(r) : labtext(r, "\r\n", "\r\n");
    out.ends.push_back(out.bytes.size());
  }
  return out;
}

// Writes the same bytes as the dialogue would, one fwrite per label.
void fwriterun(benchmark::State& state, int format) {
  bench_setup();
  std::size_t n = argn(state);
  builtchain(sortedrecs(n));
  pieces text = piecesof(format);
  freshchain();
  std::string path = scratch("PLAIN.TXT");
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(path.c_str());
    pm.start();
    state.ResumeTiming();
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::size_t from = 0;
    for (std::size_t end : text.ends) {
      std::fwrite(text.bytes.data() + from, 1, end - from, f);
      from = end;
    }
    std::fclose(f);
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    state.ResumeTiming();
  }
  report(state, n, peak, nullptr);
}

void fwrite_labels(benchmark::State& state) { fwriterun(state, 0); }
void fwrite_comdel(benchmark::State& state) { fwriterun(state, 1); }

}  // namespace

BENCHMARK(wtlabel_file)->Apply(sizes);
BENCHMARK(wtlabel_logchain)->Apply(sizes);
BENCHMARK(fwrite_labels)->Apply(sizes);
BENCHMARK(wtcomdel_file)->Apply(sizes);
BENCHMARK(fwrite_comdel)->Apply(sizes);
