// PDF label sheets (wtpdf: the name, the sheet, the first label and the
// cover labels answered, the PDF written and put in place, the count of
// labels seen) against the label file of the same chain (wtlst) in the
// same run.  10^4 and 10^5 labels; 10^6
// too when LBX_BENCH_PDF_MILLION is set (a run of some minutes).
#include <cstdlib>
#include <string>

#include "labrix/output/labels.h"
#include "labrix/output/pdf.h"
#include "support/benchkit.h"

namespace {

// The sizes of the PDF paths.
void pdf_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000);
  if (std::getenv("LBX_BENCH_PDF_MILLION")) b->Arg(1000000);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Runs one output over a chain of n records in the chain's order.
void outrun(benchmark::State& state, const char* name, const std::string& typed, int (*out)(), const char* base) {
  bench_setup();
  auto n = static_cast<std::size_t>(state.range(0));
  std::size_t chain = builtchain(sortedrecs(n));
  outputrun(
      state, n, chain, scratch(name), typed, [out] { out(); }, base);
  freshchain();
}

int labelfile() { return wtlst(0); }

// Avery L7160 (the first sheet of the shipped table), from label 1.
void wtpdf_l7160(benchmark::State& state) { outrun(state, "LABELS.PDF", "\rA\r\r ", wtpdf, "wtlabel_beside_pdf"); }
void wtlabel_beside_pdf(benchmark::State& state) { outrun(state, "LABELS.TXT", "LABELS.TXT\r ", labelfile, nullptr); }

}  // namespace

BENCHMARK(wtpdf_l7160)->Apply(pdf_sizes);
BENCHMARK(wtlabel_beside_pdf)->Apply(pdf_sizes);
