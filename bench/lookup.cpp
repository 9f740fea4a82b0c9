// The country lookup (putcty, as the load and every import use it) on the
// calls of a log, in log order, against copying each call into the same
// field: the work that any lookup must do at least.
#include <cstring>
#include <string>
#include <vector>

#include "labrix/bureau/lookup.h"
#include "support/benchkit.h"

namespace {

// The calls of n records as C strings in one block, NUL-ended, and where
// each begins.
struct callblock {
  std::string bytes;
  std::vector<std::size_t> at;
};

callblock blockof(std::size_t n) {
  callblock b;
  for (const std::string& c : calls(n)) {
    b.at.push_back(b.bytes.size());
    b.bytes += c;
    b.bytes += '\0';
  }
  return b;
}

// Runs f on every call of a log of the state's size, into one record's
// country field.
template <class F>
void callsrun(benchmark::State& state, const char* base, F f) {
  bench_setup();
  auto n = static_cast<std::size_t>(state.range(0));
  callblock b = blockof(n);
  qsl rec{};
  for (auto _ : state) {
    for (std::size_t at : b.at) {
      f(rec, b.bytes.c_str() + at);
      benchmark::DoNotOptimize(rec.cty);
    }
  }
  report(state, n, 0, base);
}

void putcty_log(benchmark::State& state) {
  callsrun(state, "copy_calls", [](qsl& r, const char* call) { putcty(r.cty, sizeof r.cty, call); });
}

// The baseline: the call's first characters copied into the field.
void copy_calls(benchmark::State& state) {
  callsrun(state, nullptr, [](qsl& r, const char* call) {
    std::size_t len = strnlen(call, sizeof r.cty - 1);
    std::memcpy(r.cty, call, len);
    r.cty[len] = '\0';
  });
}

}  // namespace

BENCHMARK(putcty_log)->Apply(sizes);
BENCHMARK(copy_calls)->Apply(sizes);
