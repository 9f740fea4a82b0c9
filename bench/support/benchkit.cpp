#include "support/benchkit.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

#include "labrix/app/frame.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/route.h"
#include "labrix/datafile/datafile.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/windows.h"

benchcon bcon;

// Takes a copy of the screen, as a terminal back end draws it.
void benchcon::show(const screen& s) {
  last = s;
  ++shows;
}

namespace {

std::string workdir;

// Removes the scratch directory when the program ends.
void dropdir() {
  if (workdir.empty()) return;
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(workdir, ec);
}

// Makes the scratch directory under TMPDIR (or /tmp) and enters it.
void makedir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/lbxbench.XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  workdir = tmpl;
  std::filesystem::current_path(workdir);
  std::atexit(dropdir);
}

// Points LBXPATH at the source tree's bureau list unless it is set.
void findlist() {
  const char* p = std::getenv("LBXPATH");
  if (!p || !*p) setenv("LBXPATH", LBX_SOURCE_DATA, 1);
}

}  // namespace

void bench_setup() {
  static bool done = false;
  if (done) return;
  done = true;
  // Large blocks come straight from the system and go straight back, as
  // in the program, whose chain never gives memory back: without this the
  // heap keeps the blocks freed by one run for the next, and the kernel's
  // huge-page collapsing of those makes the resident size jump at random.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  con_init(&bcon, 0x07);
  frame_reset(0);
  findlist();
  makedir();
  numpx = maketbl();
  if (numpx <= 0) throw std::runtime_error("the bureau list is empty");
  freshchain();
}

void freshchain() {
  chain_reset();
  initchn();
  mksep();
}

void storeall(const std::vector<qsl>& recs) {
  for (const qsl& s : recs) {
    qsl* r = newrec(3);
    if (!r) throw std::runtime_error("out of memory");
    std::memcpy(r, &s, offsetof(qsl, ck));
    store(r);
  }
}

std::size_t builtchain(const std::vector<qsl>& recs) {
  chain_reset();
  peakmem pm;
  pm.start();
  initchn();
  mksep();
  storeall(recs);
  return pm.peak();
}

std::string scratch(const std::string& name) { return workdir + "/" + name; }

// ---- Calls ----------------------------------------------------------------

namespace {

bool fromscp = false;

// The call signs of MASTER.SCP, upper case, 3 to 11 characters.
std::vector<std::string> readscp() {
  const char* env = std::getenv("LBX_SCP");
  std::ifstream in(env && *env ? env : "/usr/share/hamradio-files/MASTER.SCP");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    for (char& c : line) c = upper(c);
    if (line.size() >= 3 && line.size() <= 11) out.push_back(line);
  }
  return out;
}

// A letter A to Z.
char letter(std::mt19937_64& rng) { return static_cast<char>('A' + rng() % 26); }

// A call like base: its prefix and call-area digit kept, a new suffix of
// about the same length.  Calls with a slash are kept as they are.
std::string variant(const std::string& base, std::mt19937_64& rng) {
  if (base.find('/') != std::string::npos) return base;
  std::size_t d = base.find_last_of("0123456789");
  if (d == std::string::npos || d + 1 >= base.size()) return base;
  std::size_t len = base.size() - d - 1;
  if (rng() % 4 == 0) len = len == 1 ? 2 : len - 1 + rng() % 3;
  len = std::min<std::size_t>({len, 4, 11 - d - 1});
  std::string v = base.substr(0, d + 1);
  for (std::size_t i = 0; i < len; ++i) v += letter(rng);
  return v;
}

// A call made from the prefix table: a listed prefix, a digit when it has
// none at its end, one to three letters.
std::string madeup(std::mt19937_64& rng) {
  std::string p = cptr[rng() % static_cast<std::size_t>(numpx)].apx;
  if (p.empty() || p.size() > 6) p = "DL";
  if (!std::isdigit(static_cast<unsigned char>(p.back()))) p += static_cast<char>('0' + rng() % 10);
  for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) p += letter(rng);
  return p.substr(0, 11);
}

// The calls made so far, as an open-addressed table of their indices in
// one block: a set of a million nodes would leave the heap full of holes,
// which the chain's blocks would then be placed in, run after run.
class callset {
 public:
  callset(const std::vector<std::string>& calls, std::size_t n) : all(calls) {
    while (slots.size() < 2 * n + 2) slots.resize(slots.empty() ? 1024 : 2 * slots.size());
  }
  // True when c is not yet among the calls; it is then the next one.
  bool fresh(const std::string& c) {
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = std::hash<std::string>{}(c)&mask;; i = (i + 1) & mask) {
      if (slots[i] == 0) {
        slots[i] = static_cast<std::uint32_t>(all.size() + 1);
        return true;
      }
      if (all[slots[i] - 1] == c) return false;
    }
  }

 private:
  const std::vector<std::string>& all;
  std::vector<std::uint32_t> slots;
};

// n distinct calls in log order (see calls()).
std::vector<std::string> makecalls(std::size_t n) {
  std::mt19937_64 rng(173);
  std::vector<std::string> real = readscp();
  fromscp = !real.empty();
  static bool told = false;
  if (!told) std::fprintf(stderr, "calls: %s\n", fromscp ? "MASTER.SCP, varied" : "made up from the prefix table");
  told = true;
  std::shuffle(real.begin(), real.end(), rng);
  std::vector<std::string> out;
  out.reserve(n);
  callset seen(out, n);
  for (std::size_t i = 0; out.size() < n; ++i) {
    std::string c = !fromscp ? madeup(rng) : i < real.size() ? real[i] : variant(real[rng() % real.size()], rng);
    if (seen.fresh(c)) out.push_back(c);
  }
  return out;
}

// ---- Records --------------------------------------------------------------

const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const bands[] = {"1.8", "3.5", "7", "10", "14", "18", "21", "24", "28", "50", "144"};
const char* const modes[] = {"CW", "SSB", "RTTY", "FT8", "CW", "SSB"};
const char* const comments[] = {"TNX QSO 73", "TNX FER NICE QSO", "PSE QSL VIA BURO",
                                "TNX QSL",    "HPE CUAGN",        "GL ES 73"};

// One QSO line as the entry form makes it.
void qsoline(char* q, std::mt19937_64& rng) {
  const char* mode = modes[rng() % 6];
  const char* rst = std::strlen(mode) == 3 && mode[0] == 'S' ? "59" : "599";
  std::snprintf(q, sizeof(qsl::q1), "%-2d %-3s %02d %04dZ %-3sMHz 2x%-4s %s", static_cast<int>(1 + rng() % 28),
                months[rng() % 12], static_cast<int>(rng() % 30), static_cast<int>(rng() % 24 * 100 + rng() % 60),
                bands[rng() % 11], mode, rst);
}

// A comment centred in 33 columns, as the entry form stores it.
void comment(char* q, std::mt19937_64& rng) {
  const char* c = comments[rng() % 6];
  int pad = (33 - static_cast<int>(std::strlen(c))) / 2;
  std::snprintf(q, sizeof(qsl::q4), "%*s%s", pad, "", c);
}

// n records of the calls (see logrecs()).
std::vector<qsl> makerecs(std::size_t n) {
  std::mt19937_64 rng(1234);
  const std::vector<std::string>& cs = calls(n);
  std::vector<qsl> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    qsl& r = out[i];
    std::snprintf(r.call, sizeof r.call, "%s", cs[i].c_str());
    qsoline(r.q2, rng);
    if (rng() % 2 == 0) qsoline(r.q3, rng);
    if (rng() % 4 == 0) qsoline(r.q1, rng);
    if (rng() % 3 == 0) comment(r.q4, rng);
    routing rt = routeof(&r);
    putcty(r.cty, sizeof r.cty, rt.call, rt.direct);
    r.ck = qsl_mark;
  }
  return out;
}

}  // namespace

const std::vector<std::string>& calls(std::size_t n) {
  static std::map<std::size_t, std::vector<std::string>> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, makecalls(n)).first;
  return it->second;
}

bool real_calls() { return fromscp; }

bool chainless(const qsl& a, const qsl& b) {
  if (int c = std::strcmp(a.cty, b.cty)) return c < 0;
  if (int c = std::strcmp(routeof(&a).call, routeof(&b).call)) return c < 0;
  return std::strcmp(a.call, b.call) < 0;
}

const std::vector<qsl>& logrecs(std::size_t n) {
  static std::map<std::size_t, std::vector<qsl>> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, makerecs(n)).first;
  return it->second;
}

const std::vector<qsl>& sortedrecs(std::size_t n) {
  static std::map<std::size_t, std::vector<qsl>> made;
  auto it = made.find(n);
  if (it == made.end()) {
    std::vector<qsl> s = logrecs(n);
    std::stable_sort(s.begin(), s.end(), chainless);
    it = made.emplace(n, std::move(s)).first;
  }
  return it->second;
}

// ---- Files ----------------------------------------------------------------

const std::string& datafile(std::size_t n, bool sorted) {
  static std::map<std::pair<std::size_t, bool>, std::string> made;
  auto key = std::make_pair(n, sorted);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  const std::vector<qsl>& recs = sorted ? sortedrecs(n) : logrecs(n);
  std::string bytes(recs.size() * recsize, '\0');
  for (std::size_t i = 0; i < recs.size(); ++i)
    recimage(&recs[i], reinterpret_cast<unsigned char*>(bytes.data()) + i * recsize);
  std::string path = scratch((sorted ? "SORTED" : "LOG") + std::to_string(n) + ".DAT");
  putfile(path, bytes);
  return made.emplace(key, path).first->second;
}

void putfile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::size_t fgetslines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  char line[512];
  std::size_t count = 0;
  while (std::fgets(line, sizeof line, f)) ++count;
  std::fclose(f);
  return count;
}

std::size_t filesize(const std::string& path) { return std::filesystem::file_size(path); }

// ---- Measures -------------------------------------------------------------

namespace {

// A "Vm...:" line of /proc/self/status, in bytes.
std::size_t status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::size_t len = std::strlen(field);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, len, field) == 0) return std::strtoull(line.c_str() + len + 1, nullptr, 10) * 1024;
  return 0;
}

}  // namespace

void peakmem::start() {
  malloc_trim(0);
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f) {
    std::fputs("5", f);
    std::fclose(f);
  }
  rss0 = status_kb("VmRSS:");
}

std::size_t peakmem::peak() const {
  std::size_t hwm = status_kb("VmHWM:");
  return hwm > rss0 ? hwm - rss0 : 0;
}

std::size_t timedimport(benchmark::State& state, const std::string& keys, std::size_t want, std::size_t left,
                        const std::function<int()>& run) {
  std::size_t peak = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    chain_reset();
    bcon.script.clear();
    bcon.type(keys);
    pm.start();
    initchn();
    mksep();
    state.ResumeTiming();
    int rc = run();
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    if (rc != 0 || static_cast<std::size_t>(totrec) != want || bcon.left() != left)
      state.SkipWithError("the import lost records or warned");
    state.ResumeTiming();
  }
  return peak;
}

void report(benchmark::State& st, std::size_t n, std::size_t peakbytes, const char* base) {
  double dn = static_cast<double>(n);
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(n));
  st.counters["per_rec"] = benchmark::Counter(dn * static_cast<double>(st.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  st.counters["peak_B_per_rec"] = static_cast<double>(peakbytes) / dn;
  st.counters["shows_per_run"] = static_cast<double>(bcon.shows) / static_cast<double>(st.iterations());
  bcon.shows = 0;
  if (base) st.SetLabel(std::string("vs:") + base);
}

void outputrun(benchmark::State& state, std::size_t n, std::size_t chain, const std::string& path,
               const std::string& typed, const std::function<void()>& out, const char* base) {
  std::size_t peak = 0;
  std::size_t bytes = 0;
  peakmem pm;
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(path.c_str());
    bcon.script.clear();
    bcon.type(typed);
    pm.start();
    state.ResumeTiming();
    out();
    state.PauseTiming();
    peak = std::max(peak, pm.peak());
    bytes = filesize(path);
    if (bytes == 0) state.SkipWithError("nothing written");
    state.ResumeTiming();
  }
  report(state, n, chain + peak, base);
  state.counters["file_B_per_rec"] = static_cast<double>(bytes) / static_cast<double>(n);
}
