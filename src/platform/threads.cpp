#include "platform/threads.h"

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// ---- The budget ---------------------------------------------------------

namespace {

// The CPUs of the affinity mask.
unsigned affinity_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// The first line of a small file ("" when it cannot be read).
std::string firstline(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "re");
  if (!f) return {};
  char buf[256];
  std::string s = std::fgets(buf, sizeof buf, f) ? buf : "";
  std::fclose(f);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The cgroup of the process in the hierarchy named by its entry in
// /proc/self/cgroup ("" for v2's unnamed one, "cpu" for v1's CPU
// controller): the path after the second colon.
std::string cgroupof(bool v2) {
  std::FILE* f = std::fopen("/proc/self/cgroup", "re");
  if (!f) return {};
  std::string found;
  char buf[1024];
  while (found.empty() && std::fgets(buf, sizeof buf, f)) {
    std::string line(buf);
    std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    std::string ctl = line.substr(a + 1, b - a - 1);
    bool cpu = ("," + ctl + ",").find(",cpu,") != std::string::npos;
    if (v2 ? ctl.empty() : cpu) found = line.substr(b + 1);
  }
  std::fclose(f);
  while (!found.empty() && found.back() == '\n') found.pop_back();
  return found;
}

// The tightest quota of a cgroup and of those above it, from the mount
// point of its hierarchy down; 0 for none.  A container sees its own
// cgroup as the root.
template <class F>
unsigned tightest(std::string path, F quota) {
  unsigned least = 0;
  for (;;) {
    unsigned q = quota(path);
    if (q > 0 && (least == 0 || q < least)) least = q;
    std::size_t at = path.rfind('/');
    if (at == std::string::npos || path.empty()) return least;
    path.erase(at);
  }
}

// The CPUs the cgroup quotas give; 0 for no limit.
unsigned cgroup_cpus() {
  std::string v2 = cgroupof(true);
  unsigned q = tightest(v2, [](const std::string& p) { return quota_cpus(firstline("/sys/fs/cgroup" + p + "/cpu.max")); });
  if (q > 0) return q;
  std::string v1 = cgroupof(false);
  for (const char* root : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
    q = tightest(v1, [root](const std::string& p) {
      std::string dir = root + p;
      std::string quota = firstline(dir + "/cpu.cfs_quota_us"), period = firstline(dir + "/cpu.cfs_period_us");
      if (quota.empty() || period.empty()) return 0u;
      return quota_cpus(std::atoll(quota.c_str()), std::atoll(period.c_str()));
    });
    if (q > 0) return q;
  }
  return 0;
}

// The threads of the budget not taken.
std::atomic<int> left{-1};

// Takes up to want threads of the budget; the count taken.
unsigned takeshare(unsigned want) {
  int have = left.load(std::memory_order_relaxed);
  if (have < 0) {
    int none = -1;
    left.compare_exchange_strong(none, static_cast<int>(thread_budget()));
    have = left.load(std::memory_order_relaxed);
  }
  for (;;) {
    int take = std::min(have, static_cast<int>(want));
    if (take <= 0) return 0;
    if (left.compare_exchange_weak(have, have - take, std::memory_order_relaxed)) return static_cast<unsigned>(take);
  }
}

void giveshare(unsigned n) { left.fetch_add(static_cast<int>(n), std::memory_order_relaxed); }

}  // namespace

unsigned quota_cpus(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<unsigned>(std::max<long long>(1, (quota + period - 1) / period));
}

unsigned quota_cpus(std::string_view cpumax) {
  std::size_t blank = cpumax.find(' ');
  if (blank == std::string_view::npos || cpumax.substr(0, blank) == "max") return 0;
  std::string quota(cpumax.substr(0, blank)), period(cpumax.substr(blank + 1));
  return quota_cpus(std::atoll(quota.c_str()), std::atoll(period.c_str()));
}

unsigned thread_budget() {
  static const unsigned budget = [] {
    unsigned cpus = affinity_cpus();
    if (unsigned q = cgroup_cpus(); q > 0) cpus = std::min(cpus, q);
    return cpus - 1;
  }();
  return budget;
}

// ---- Waiting ------------------------------------------------------------

namespace {

// Tells the processor that the thread waits on memory another one writes.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// The rounds of relax() that take spin_ns, measured over a few thousand:
// a pause takes 10 cycles on one processor and 140 on the next.
unsigned spinrounds() {
  static const unsigned rounds = [] {
    constexpr int tried = 4096;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < tried; ++i) relax();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    return static_cast<unsigned>(std::clamp<long long>(spin_ns * tried / std::max<long long>(ns, 1), 1, 1 << 14));
  }();
  return rounds;
}

}  // namespace

bool spin_for(bool (*done)(const void* ctx), const void* ctx) {
  for (unsigned i = 0, n = spinrounds(); i < n; ++i) {
    if (done(ctx)) return true;
    relax();
  }
  return done(ctx);
}

// ---- Threads ------------------------------------------------------------

namespace {

// The sets whose threads run, for the end of the program.
std::mutex setslock;
threadset* running = nullptr;

// The signals the threads never take: all but those of a fault of their
// own, so that every stop signal comes to the program's thread.
sigset_t notforthreads() {
  sigset_t s;
  sigfillset(&s);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&s, sig);
  return s;
}

}  // namespace

// Tells every set still running to stop and waits for it: the program
// ends.
void endthreads() {
  for (;;) {
    threadset* s = nullptr;
    {
      std::lock_guard<std::mutex> hold(setslock);
      s = running;
    }
    if (!s) return;
    if (s->stop_) s->stop_(s->ctx_);
    s->join();
  }
}

void* threadset::run(void* arg) {
  auto* a = static_cast<started*>(arg);
  pthread_setname_np(pthread_self(), a->set->name_);
  a->set->fn_(a->set->ctx_, a->index);
  return nullptr;
}

unsigned threadset::start(const char* name, unsigned want, body fn, void* ctx, stopper stop, std::size_t stack) {
  static const bool atexit_set = std::atexit(endthreads) == 0;
  if (!atexit_set || count > 0) return 0;
  unsigned share = takeshare(std::min(want, most));
  if (share == 0) return 0;
  fn_ = fn;
  ctx_ = ctx;
  stop_ = stop;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    giveshare(share);
    return 0;
  }
  pthread_attr_setstacksize(&attr, std::max<std::size_t>(stack, PTHREAD_STACK_MIN));
  std::snprintf(name_, sizeof name_, "labrix-%.8s", name);
  sigset_t block = notforthreads(), old;
  pthread_sigmask(SIG_BLOCK, &block, &old);
  for (; count < share; ++count) {
    args[count] = {this, count};
    if (pthread_create(&ids[count], &attr, run, &args[count]) != 0) break;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&attr);
  giveshare(share - count);
  if (count > 0) {
    std::lock_guard<std::mutex> hold(setslock);
    next = running;
    running = this;
  }
  return count;
}

void threadset::join() {
  if (count == 0) return;
  for (unsigned i = 0; i < count; ++i) pthread_join(ids[i], nullptr);
  giveshare(count);
  count = 0;
  std::lock_guard<std::mutex> hold(setslock);
  for (threadset** at = &running; *at; at = &(*at)->next) {
    if (*at == this) {
      *at = next;
      break;
    }
  }
  next = nullptr;
}

// ---- Batches ------------------------------------------------------------

unsigned workers::start(const char* name, unsigned n, std::size_t stack) {
  std::atomic_store_explicit(&stop, false, std::memory_order_relaxed);
  return threads.start(name, n, serve, this, tellstop, stack);
}

void workers::tellstop(void* self) {
  auto* w = static_cast<workers*>(self);
  {
    std::lock_guard<std::mutex> hold(w->lock);
    std::atomic_store_explicit(&w->stop, true, std::memory_order_relaxed);
  }
  w->wake.notify_all();
}

void workers::end() {
  if (threads.size() == 0) return;
  tellstop(this);
  threads.join();
}

// Wakes only as many sleeping threads as the batch has chunks for: a
// wake-up costs the caller a system call, and the thread more.
void workers::run(job fn, void* ctx, std::size_t count, std::size_t grain) {
  if (threads.size() == 0) {
    // No thread to tell: the caller does the batch as it waits.
    fn_ = fn;
    ctx_ = ctx;
    count_ = count;
    grain_ = std::max<std::size_t>(grain, 1);
    busy = true;
    return;
  }
  std::size_t asleep = 0;
  bool all = false;
  {
    std::lock_guard<std::mutex> hold(lock);
    fn_ = fn;
    ctx_ = ctx;
    count_ = count;
    grain_ = std::max<std::size_t>(grain, 1);
    std::atomic_store_explicit(&next_, std::size_t{0}, std::memory_order_relaxed);
    std::atomic_store_explicit(&done_, std::size_t{0}, std::memory_order_relaxed);
    busy = true;
    gen_.fetch_add(1, std::memory_order_release);
    asleep = std::min<std::size_t>(sleepers, (count + grain_ - 1) / grain_);
    all = asleep == sleepers;
  }
  if (all && asleep > 1)
    wake.notify_all();
  else
    for (std::size_t i = 0; i < asleep; ++i) wake.notify_one();
}

void workers::wait() {
  if (!busy) return;
  if (threads.size() == 0) {
    for (std::size_t lo = 0; lo < count_; lo += grain_) fn_(ctx_, lo, std::min(lo + grain_, count_));
    busy = false;
    return;
  }
  take(fn_, ctx_, count_, grain_);
  spin_until([this] { return done_.load(std::memory_order_acquire) == count_; });
  std::unique_lock<std::mutex> hold(lock);
  finished.wait(hold, [this] { return idle(); });
  busy = false;
}

void workers::take(job fn, void* ctx, std::size_t count, std::size_t grain) {
  for (;;) {
    std::size_t lo = next_.fetch_add(grain, std::memory_order_relaxed);
    if (lo >= count) return;
    std::size_t hi = std::min(lo + grain, count);
    fn(ctx, lo, hi);
    if (done_.fetch_add(hi - lo, std::memory_order_acq_rel) + (hi - lo) == count) {
      std::lock_guard<std::mutex> hold(lock);
      finished.notify_all();
    }
  }
}

// A thread takes part in each batch from its start; the batch is not
// over until the thread has left it, so that it never takes items of the
// next one for this one's job.
void workers::serve(void* self, unsigned) {
  auto* w = static_cast<workers*>(self);
  std::size_t seen = 0;
  for (;;) {
    job fn = nullptr;
    void* ctx = nullptr;
    std::size_t count = 0;
    std::size_t grain = 1;
    auto called = [&] {
      return w->stop.load(std::memory_order_relaxed) || w->gen_.load(std::memory_order_acquire) != seen;
    };
    spin_until(called);
    {
      std::unique_lock<std::mutex> hold(w->lock);
      ++w->sleepers;
      w->wake.wait(hold, called);
      --w->sleepers;
      if (w->stop) return;
      seen = w->gen_.load(std::memory_order_relaxed);
      if (!w->busy) continue;
      fn = w->fn_;
      ctx = w->ctx_;
      count = w->count_;
      grain = w->grain_;
      ++w->active;
    }
    w->take(fn, ctx, count, grain);
    std::lock_guard<std::mutex> hold(w->lock);
    if (--w->active == 0) w->finished.notify_all();
  }
}
