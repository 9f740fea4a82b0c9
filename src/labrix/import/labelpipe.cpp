#include "labrix/import/labelpipe.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <new>
#include <system_error>

#include "labrix/app/frame.h"
#include "platform/files.h"

namespace {

// How long the program's thread waits for a batch before it looks for a
// stop signal again and has the reader hand over what it holds.
constexpr auto wait_step = std::chrono::milliseconds(20);

// The pipe whose thread runs.  A way out of the program in the middle of
// an import (a stop signal, a pointer error) ends the thread first: it
// must not read on while the program's files are closed.
labelpipe* running = nullptr;

void stoprunning() {
  if (running) running->stop();
}

// The signals the reading thread never takes: all but those of a fault
// of its own, so that every stop signal comes to the program's thread.
sigset_t notforreader() {
  sigset_t s;
  sigfillset(&s);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&s, sig);
  return s;
}

}  // namespace

readend readlines(impparse parse, std::FILE* f, impsink& out) {
  if (stream_size(f) > 0) {
    labelpipe pipe;
    if (pipe.start(parse, f)) return pipe.drain(out);
  }
  linesrc lines(f);
  parse(lines, out);
  return readend{lines.error(), lines.longline() ? lines.lineno() : 0};
}

bool labelpipe::start(impparse parse, std::FILE* f) {
  static const bool atexit_set = std::atexit(stoprunning) == 0;
  if (!atexit_set || running) return false;
  // Memory that no label has used yet is never touched.
  ring.reset(static_cast<slot*>(std::malloc(batches * batch_labels * sizeof(slot))));
  if (!ring) return false;
  sigset_t block = notforreader(), old;
  pthread_sigmask(SIG_BLOCK, &block, &old);
  try {
    reader = std::thread(&labelpipe::run, this, parse, f);
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!reader.joinable()) return false;
  pthread_setname_np(reader.native_handle(), "labrix-import");
  running = this;
  return true;
}

// The reading thread: the reader over the lines of f.  Memory that runs
// out for the lines ends the reading; the labels handed before it stay.
void labelpipe::run(impparse parse, std::FILE* f) {
  try {
    linesrc lines(f, false);
    source = &lines;
    parse(lines, *this);
    finish(readend{lines.error(), lines.longline() ? lines.lineno() : 0}, false);
  } catch (const std::bad_alloc&) {
    finish({}, true);
  }
}

bool labelpipe::put(const implabel& lab) {
  bool full = fill == batch_labels || (fill > 0 && hurry.load(std::memory_order_relaxed));
  if (full && !hand()) return false;
  ::new (ring.get() + filling * batch_labels + fill++) slot{lab, source->error() != 0 || source->longline()};
  return true;
}

// Hands the batch being filled over and waits for a free one; false when
// told to stop.
bool labelpipe::hand() {
  std::unique_lock<std::mutex> hold(lock);
  counts[filling] = fill;
  ++ready;
  hurry.store(false, std::memory_order_relaxed);
  wake.notify_all();
  wake.wait(hold, [this] { return stopping || ready < batches; });
  if (stopping) return false;
  filling = (head + ready) % batches;
  fill = 0;
  return true;
}

// Hands the last labels over with how the reading ended.
void labelpipe::finish(readend e, bool mem) {
  std::lock_guard<std::mutex> hold(lock);
  if (fill > 0 && !stopping) {
    counts[filling] = fill;
    ++ready;
    fill = 0;
  }
  ended = e;
  outofmem = mem;
  finished = true;
  wake.notify_all();
}

// The next batch handed over; none_yet after a short wait without one,
// end when the reader has ended and every batch was taken.
labelpipe::taken labelpipe::take(const slot*& at, std::size_t& n) {
  std::unique_lock<std::mutex> hold(lock);
  if (!wake.wait_for(hold, wait_step, [this] { return ready > 0 || finished; })) {
    hurry.store(true, std::memory_order_relaxed);
    return taken::none_yet;
  }
  if (ready == 0) return taken::end;
  at = ring.get() + head * batch_labels;
  n = counts[head];
  return taken::labels;
}

// Gives the batch taken back to the reader.
void labelpipe::release() {
  {
    std::lock_guard<std::mutex> hold(lock);
    head = (head + 1) % batches;
    --ready;
  }
  wake.notify_all();
}

readend labelpipe::drain(impsink& out) {
  for (;;) {
    stopcheck();
    const slot* at = nullptr;
    std::size_t n = 0;
    taken t = take(at, n);
    if (t == taken::end) break;
    if (t == taken::none_yet) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (out.put(at[i].lab)) continue;
      bool failed = at[i].failed;
      stop();
      return failed ? ended : readend{};
    }
    release();
  }
  stop();
  if (outofmem) throw std::bad_alloc();
  return ended;
}

void labelpipe::stop() {
  if (!reader.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
  }
  wake.notify_all();
  reader.join();
  running = nullptr;
}
