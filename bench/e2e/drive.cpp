// The bulk paths as the operator meets them: the real labrix binary on a
// pseudo-terminal of 80x25, its dialogues answered key by key, timed from
// the key that starts a path to the next moment the program waits for a
// key (or ends), beside GNU sort and plain reads and writes of the same
// records in the same run.  Prints one markdown table.
//
//   bench_e2e [--sizes N,N,...] [--reps R] [--only load|import]
//             [--labrix BINARY] [--perf FILE] [--cpus LIST]
//
// --cpus runs both programs, labrix and GNU sort, on those CPUs only
// ("0-1", "3", "0,2,4-6"), as taskset does; the driver itself keeps to
// the others where there are any.
//
// Just before each step it times the driver touches and gives back as much
// memory as the step may take (at most half of what the system has
// available), see warm().
//
// --perf records a profile of every timed path (the load, the label file,
// an import) with perf (cpu-clock, call graphs) into FILE.N, one file per
// path and run.
//
// A program waits for a key when it sits in read(2) on its terminal: the
// driver watches /proc/PID/syscall for that, and /proc/PID/io's count of
// reads to know the key it sent was taken.  Time on the CPU is that of
// all the program's threads, from /proc/PID/stat (or the exit status's
// rusage) in clock ticks; memory comes from VmHWM.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <pty.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "labrix/datafile/datafile.h"
#include "support/benchkit.h"
#include "support/layouts.h"

extern char** environ;

namespace {

using clk = std::chrono::steady_clock;

// The CPUs the programs run on (--cpus), none for all.
cpu_set_t allowed;
bool restricted = false;

// The CPUs of a list "0-1,4".
cpu_set_t cpulist(const std::string& s) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');) {
    std::size_t dash = item.find('-');
    int lo = std::stoi(item.substr(0, dash)), hi = dash == std::string::npos ? lo : std::stoi(item.substr(dash + 1));
    for (int c = lo; c <= hi; ++c) CPU_SET(c, &set);
  }
  if (CPU_COUNT(&set) == 0) throw std::runtime_error("no CPU in --cpus " + s);
  return set;
}

// Keeps a process just started to the CPUs allowed.
void restrict_child() {
  if (restricted && ::sched_setaffinity(0, sizeof allowed, &allowed) != 0) ::_exit(125);
}

// Keeps the driver to the CPUs the programs may not use, where there are
// any, so that its polling takes none of their time.
void keepapart() {
  cpu_set_t mine;
  if (!restricted || ::sched_getaffinity(0, sizeof mine, &mine) != 0) return;
  cpu_set_t others;
  CPU_ZERO(&others);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &mine) && !CPU_ISSET(c, &allowed)) CPU_SET(c, &others);
  if (CPU_COUNT(&others) > 0) ::sched_setaffinity(0, sizeof others, &others);
}

// Seconds between two moments.
double secs(clk::time_point a, clk::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The memory a timed step of n records may take, at most: the program's
// peak (under 300 bytes a record) or GNU sort's (about 400), and the file
// the step writes.
constexpr std::size_t warm_per_record = 512;
// What warm() touches: warm_per_record for each record of the size timed.
std::size_t warmbytes = 0;

// The "MemAvailable:" of /proc/meminfo, in bytes.
std::size_t memavailable();

// Touches warmbytes of fresh memory in huge pages, as the program's large
// blocks are, and gives it back, just before a step is timed, so that the
// step meets memory the system has handed out a moment before.  On the
// virtual machine these figures were taken on, memory free for a second
// or more is given back to the host (free page reporting), and the first
// use of it afterwards costs 3 to 7 s a GB in huge pages against 0.05 s a
// GB for memory freed just before: whichever step met such memory took up
// to twice as long, in CPU time of the thread that touched it, as in the
// next run.  Warming once before the runs does not hold: a second later
// the memory is cold again.
void warm() {
  std::size_t bytes = std::min(warmbytes, memavailable() / 2) & ~((std::size_t{2} << 20) - 1);
  if (bytes == 0) return;
  void* mem = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return;
  ::madvise(mem, bytes, MADV_HUGEPAGE);
  auto* p = static_cast<volatile char*>(mem);
  for (std::size_t at = 0; at < bytes; at += 4096) p[at] = 1;
  ::munmap(mem, bytes);
}

// What one timed step cost: wall-clock and CPU seconds, and the peak
// resident bytes the process reached above its size when the step began.
struct cost {
  double wall = 0;
  double cpu = 0;
  long long peak = 0;
};

// A whole text file, or nothing.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t memavailable() {
  std::string info = slurp("/proc/meminfo");
  std::size_t at = info.find("MemAvailable:");
  return at == std::string::npos ? 0 : std::strtoull(info.c_str() + at + 13, nullptr, 10) * 1024;
}

// The real binary on a pseudo-terminal.
class session {
 public:
  session(const std::string& bin, const std::string& dir) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid = ::forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
      restrict_child();
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm", 1);
      ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    proc = "/proc/" + std::to_string(pid) + "/";
    waitkey(0);
  }
  session(const session&) = delete;
  session& operator=(const session&) = delete;
  ~session() {
    if (!ended) {
      ::kill(pid, SIGTERM);
      finish();
    }
    ::close(fd);
  }

  // Where profiles go ("": none).
  static std::string perfout;

  // Sends keys one at a time, each taken before the next goes.
  void type(const std::string& keys) {
    for (char c : keys) step(std::string(1, c));
  }

  // Sends keys and waits until the program waits for a key again.
  cost step(const std::string& keys) {
    long long reads0 = reads();
    std::ofstream(proc + "clear_refs") << "5";
    long long rss0 = statuskb("VmRSS:");
    double cpu0 = cpusecs();
    auto t0 = clk::now();
    send(keys);
    waitkey(reads0);
    cost c{secs(t0, clk::now()), cpusecs() - cpu0, (statuskb("VmHWM:") - rss0) * 1024};
    return c;
  }

  // A step of a timed path, profiled when profiles are asked for.
  cost timed(const std::string& keys) {
    if (!perfout.empty()) profile();
    warm();
    cost c = step(keys);
    if (perfout.empty()) return c;
    ::kill(perf, SIGINT);
    int st = 0;
    ::waitpid(perf, &st, 0);
    return c;
  }

  // Sends keys and waits until the program ends; its exit status.
  cost last(const std::string& keys, int& status) {
    long long rss0 = statuskb("VmRSS:");
    std::ofstream(proc + "clear_refs") << "5";
    double cpu0 = cpusecs();
    long long hwm = 0;
    auto t0 = clk::now();
    send(keys);
    rusage ru{};
    for (;;) {
      drain();
      hwm = std::max(hwm, statuskb("VmHWM:"));
      int st = 0;
      pid_t r = ::wait4(pid, &st, WNOHANG, &ru);
      if (r == pid) {
        status = st;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    auto t1 = clk::now();
    ended = true;
    double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    return {secs(t0, t1), cpu - cpu0, (hwm - rss0) * 1024};
  }

  // True when the output since the last call holds the text.
  bool shown(const std::string& text) {
    drain();
    bool found = out.find(text) != std::string::npos;
    out.clear();
    return found;
  }

 private:
  // Writes keys to the terminal.
  void send(const std::string& keys) {
    if (::write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("cannot type into the terminal");
  }

  // Reads what the program has drawn, so that it never blocks on output.
  void drain() {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) return;
      out.append(buf, static_cast<std::size_t>(n));
      if (out.size() > (std::size_t{1} << 22)) out.erase(0, out.size() / 2);
    }
  }

  // Waits until the program has made more reads than before and sits in a
  // read of its terminal (file descriptor 0).
  void waitkey(long long reads0) {
    auto t0 = clk::now();
    for (;;) {
      drain();
      if (reads() > reads0 && slurp(proc + "syscall").rfind("0 0x0 ", 0) == 0) return;
      int st = 0;
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        ended = true;
        throw std::runtime_error("labrix ended while a key was awaited");
      }
      if (secs(t0, clk::now()) > 600) throw std::runtime_error("labrix never asked for a key");
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }

  // The read calls the program has made.
  long long reads() const { return field(slurp(proc + "io"), "syscr:"); }
  // A "Vm...:" line of the program's status, in KB.
  long long statuskb(const char* name) const { return field(slurp(proc + "status"), name); }
  // The program's time on the CPU so far, all its threads (also those
  // that have ended), in clock ticks: fields 14 and 15 of its stat, after
  // the name in parentheses.
  double cpusecs() const {
    std::string st = slurp(proc + "stat");
    std::size_t at = st.rfind(')');
    if (at == std::string::npos) return 0;
    std::istringstream rest(st.substr(at + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> f; ++i)
      if (i >= 14) ticks += std::strtod(f.c_str(), nullptr);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  // The number after a name in a text of "name value" lines.
  static long long field(const std::string& text, const char* name) {
    std::size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::strtoll(text.c_str() + at + std::strlen(name), nullptr, 10);
  }

  // Starts perf on the program, and gives it time to attach.
  void profile() {
    static int runs = 0;
    std::string file = perfout + "." + std::to_string(++runs);
    std::string p = std::to_string(pid);
    const char* argv[] = {"perf", "record", "-q",         "-e", "cpu-clock", "-F",   "2999",
                          "-g",   "-o",     file.c_str(), "-p", p.c_str(),   nullptr};
    if (posix_spawnp(&perf, "perf", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) perf = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // Reaps the program after it was told to end.
  void finish() {
    int st = 0;
    ::waitpid(pid, &st, 0);
    ended = true;
  }

  pid_t pid = -1;
  pid_t perf = -1;
  int fd = -1;
  bool ended = false;
  std::string proc;
  std::string out;
};

std::string session::perfout;

// The figures of one path at one size: the fastest run.
struct result {
  cost best{1e30, 0, 0};
  void add(const cost& c) {
    if (c.wall < best.wall) best = c;
    best.peak = std::max(best.peak, c.peak);
  }
};

std::string labrix_bin;
std::string rundir;
std::map<std::string, std::map<std::size_t, result>> table;

// Adds a run's figures under a path's name.
void record(const std::string& path, std::size_t n, const cost& c) { table[path][n].add(c); }

// Makes name in the run directory another name of the file.
void linkas(const std::string& file, const std::string& name) {
  std::string to = rundir + "/" + name;
  ::unlink(to.c_str());
  if (::link(file.c_str(), to.c_str()) != 0) throw std::runtime_error("cannot link " + to);
}

// Starts labrix and takes it past the banner.
std::unique_ptr<session> started() {
  auto s = std::make_unique<session>(labrix_bin, rundir);
  s->step("x");
  return s;
}

// A data file of n records loaded, written as labels and saved.
void roadrun(std::size_t n, bool sorted) {
  const char* order = sorted ? "chain order" : "log order";
  linkas(datafile(n, sorted), "QSL.DAT");
  ::unlink((rundir + "/OUT.LBL").c_str());
  auto s = started();
  s->type("QSL.DAT");
  cost load = s->timed("\r");
  if (!s->shown("MAIN")) throw std::runtime_error("no main menu after the load");
  s->type("pw");
  s->type("OUT.LBL");
  cost label = s->timed("\r");
  s->step(" ");  // the count of labels written
  s->step("r");
  int status = 0;
  s->step("q");
  warm();
  cost save = s->last("\r", status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("labrix failed to save");
  if (filesize(rundir + "/QSL.DAT") != n * recsize) throw std::runtime_error("the save lost records");
  record(std::string("load, ") + order, n, load);
  record(std::string("label file after the load, ") + order, n, label);
  record(std::string("road: load and label file, ") + order, n,
         {load.wall + label.wall, load.cpu + label.cpu, std::max(load.peak, label.peak)});
  record(std::string("save after the load, ") + order, n, save);
}

// The reader letters of the import menu, the generic format's letter, and
// the names of the layouts.
struct reader {
  layout l;
  const char* keys;  // import menu letter; a second for the generic menu
  const char* name;
};
const reader readers[] = {
    {ct, "C", "import, CT labels"},           {own, "P", "import, LABRIX labels"},
    {na, "N", "import, NA labels"},           {eqf, "L", "import, LOG-EQF labels"},
    {comma, "GC", "import, comma delimited"}, {lined, "GL", "import, line delimited"},
};

// An import of n labels into an empty chain, then quit without saving.
void importrun(std::size_t n, const reader& r) {
  linkas(importfile(r.l, n), "IMPORT.TXT");
  ::unlink((rundir + "/NEW.DAT").c_str());
  auto s = started();
  s->type("NEW.DAT\r");
  s->type("y");
  s->type("i");
  s->step(std::string(1, r.keys[0]));
  s->type("IMPORT.TXT");
  cost c = r.keys[1] ? (s->step("\r"), s->timed(std::string(1, r.keys[1]))) : s->timed("\r");
  record(r.name, n, c);
  s->type("r");
  s->type("q");
  s->type("n");
  int status = 0;
  s->last("y", status);
}

// The ADIF import of a log of n QSOs into an empty chain (all QSOs, no
// comment), then quit without saving.  Its peak is given per label, as
// the chain holds labels.
void adifrun(std::size_t n) {
  const auto& [file, labels] = adiffile(n);
  linkas(file, "IMPORT.ADI");
  ::unlink((rundir + "/NEW.DAT").c_str());
  auto s = started();
  s->type("NEW.DAT\r");
  s->type("y");
  s->type("i");
  s->step("A");
  s->type("IMPORT.ADI");
  s->step("\r");
  s->step("\r");
  cost c = s->timed("\r");
  c.peak = c.peak * static_cast<long long>(n) / static_cast<long long>(labels);
  record("import, ADIF (peak per label)", n, c);
  s->type(" ");
  s->type("r");
  s->type("q");
  s->type("n");
  int status = 0;
  s->last("y", status);
}

// Runs a program with its output to outfile, on the CPUs allowed, and
// waits for it; its wall-clock and CPU time.
cost spawned(const std::vector<std::string>& args, const char* outfile) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto t0 = clk::now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
  if (pid == 0) {
    restrict_child();
    int fd = ::open(outfile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int st = 0;
  rusage ru{};
  ::wait4(pid, &st, 0, &ru);
  auto t1 = clk::now();
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) throw std::runtime_error(args[0] + " failed");
  return {secs(t0, t1),
          static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
              static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6,
          ru.ru_maxrss * 1024LL};
}

// GNU sort of the records as a comma-delimited file, as a user would sort
// them without LABRIX.
void sortrun(std::size_t n) {
  ::setenv("LC_ALL", "C", 1);
  warm();
  record("GNU sort", n, spawned({"sort", "-s", "-t,", "-k1,2", csvfile(n)}, "/dev/null"));
  ::unsetenv("LC_ALL");
}

// Reads a file through a 1 MB buffer.
cost plainread(const std::string& file) {
  std::vector<char> buf(std::size_t{1} << 20);
  auto t0 = clk::now();
  int fd = ::open(file.c_str(), O_RDONLY);
  while (::read(fd, buf.data(), buf.size()) > 0) {
  }
  ::close(fd);
  return {secs(t0, clk::now()), secs(t0, clk::now()), 0};
}

// Writes bytes bytes to a new file through a 1 MB buffer, then fsync.
cost plainwrite(std::size_t bytes) {
  std::vector<char> buf(std::size_t{1} << 20, 'x');
  std::string file = rundir + "/PLAIN.OUT";
  auto t0 = clk::now();
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (std::size_t left = bytes; left > 0;) {
    std::size_t k = std::min(left, buf.size());
    if (::write(fd, buf.data(), k) != static_cast<ssize_t>(k)) break;
    left -= k;
  }
  ::fsync(fd);
  ::close(fd);
  cost c{secs(t0, clk::now()), secs(t0, clk::now()), 0};
  ::unlink(file.c_str());
  return c;
}

// The plain reads and writes of the same bytes.
void plainruns(std::size_t n, bool imports) {
  record("plain read of the data file", n, plainread(datafile(n, false)));
  record("plain write of the data file, fsync", n, plainwrite(n * recsize));
  if (imports) record("plain read of the CT label file", n, plainread(importfile(ct, n)));
}

// Makes every file the paths at size n read and has them on the disk, as
// an operator's files are: a file just written would still be on its way
// there while the paths are timed.
void inputs(std::size_t n, const std::string& only) {
  csvfile(n);
  datafile(n, false);
  datafile(n, true);
  if (only != "load") {
    for (const reader& r : readers) importfile(r.l, n);
    adiffile(n);
  }
  ::sync();
}

// Prints the table: a row per path and size, the time beside GNU sort's.
void print(const std::vector<std::size_t>& sizes) {
  if (restricted) {
    std::printf("CPUs allowed to both programs: %d\n\n", CPU_COUNT(&allowed));
  }
  std::printf("| path | n | wall ms | CPU ms | CPU/wall | ns/record | growth from %zu | peak B/record | vs GNU sort |\n",
              sizes.front());
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& [path, byn] : table) {
    for (std::size_t n : sizes) {
      auto it = byn.find(n);
      if (it == byn.end()) continue;
      const cost& c = it->second.best;
      double per = c.wall / static_cast<double>(n) * 1e9;
      auto first = byn.find(sizes.front());
      double growth =
          first == byn.end() ? 0 : per / (first->second.best.wall / static_cast<double>(sizes.front()) * 1e9);
      auto sorted = table["GNU sort"].find(n);
      double vs = sorted == table["GNU sort"].end() ? 0 : c.wall / sorted->second.best.wall;
      std::printf("| %s | %zu | %.1f | %.1f | %.2f | %.0f | %.2f | %.0f | %.2f |\n", path.c_str(), n, c.wall * 1e3,
                  c.cpu * 1e3, c.cpu / c.wall, per, growth, static_cast<double>(c.peak) / static_cast<double>(n), vs);
    }
  }
}

// The sizes from a list "10000,100000".
std::vector<std::size_t> sizelist(const std::string& s) {
  std::vector<std::size_t> v;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');) v.push_back(std::stoull(item));
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes{10000, 100000, 1000000};
  int reps = 3;
  std::string only;
  labrix_bin = LBX_LABRIX;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--sizes") sizes = sizelist(argv[i + 1]);
    if (opt == "--reps") reps = std::atoi(argv[i + 1]);
    if (opt == "--only") only = argv[i + 1];
    if (opt == "--labrix") labrix_bin = std::filesystem::absolute(argv[i + 1]);  // before the run directory
    if (opt == "--perf") session::perfout = argv[i + 1];
    if (opt == "--cpus") {
      allowed = cpulist(argv[i + 1]);
      restricted = true;
    }
  }
  keepapart();
  bench_setup();
  rundir = scratch("run");
  ::mkdir(rundir.c_str(), 0755);
  ::setenv("LBXPATH", LBX_SOURCE_DATA, 0);
  try {
    for (std::size_t n : sizes) {
      inputs(n, only);
      warmbytes = n * warm_per_record;
      for (int rep = 0; rep < reps; ++rep) {
        sortrun(n);
        plainruns(n, only != "load");
        // The first large file a run writes lands on memory the host of a
        // virtual machine has taken back and must give anew (here 1 GB
        // written takes 1.3 s, then 0.35 s): the two roads take turns at
        // going first, so that with two runs or more each has one that
        // meets the memory as the other did.
        if (only != "import") {
          roadrun(n, rep % 2 == 1);
          roadrun(n, rep % 2 == 0);
        }
        if (only != "load") {
          for (const reader& r : readers) importrun(n, r);
          adifrun(n);
        }
      }
      std::fprintf(stderr, "done: %zu\n", n);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_e2e: %s\n", e.what());
    return 1;
  }
  print(sizes);
  return 0;
}
