#include "labrix/import/labelpipe.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <system_error>

#include "platform/files.h"
#include "platform/signals.h"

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

readend readlines(impparse parse, std::FILE* f, impsink& out, const impcut* cut) {
  if (stream_size(f) > 0) {
    labelpipe pipe;
    if (pipe.start(parse, f, cut)) return pipe.drain(out);
  }
  linesrc lines(f);
  parse(lines, out);
  if (lines.stopped()) stopcheck();
  return readend{lines.error(), lines.longline() ? lines.lineno() : 0};
}

bool labelpipe::start(impparse parse, std::FILE* f, const impcut* cut) {
  static const bool atexit_set = std::atexit(stoprunning) == 0;
  if (!atexit_set || running) return false;
  // Memory that no label has used yet is never touched.
  depth = ringdepth(stream_size(f));
  ring.reset(static_cast<slot*>(std::malloc(batches * batch_labels * sizeof(slot))));
  if (!ring) return false;
  sigset_t block = notforreader(), old;
  pthread_sigmask(SIG_BLOCK, &block, &old);
  bool cutting = cut && makechunks() && startparsers(parse) > 0;
  try {
    reader = cutting ? std::thread(&labelpipe::cutrun, this, std::cref(*cut), f)
                     : std::thread(&labelpipe::run, this, parse, f);
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!reader.joinable()) {
    stop();
    return false;
  }
  pthread_setname_np(reader.native_handle(), "labrix-import");
  running = this;
  return true;
}

// The batches of the ring for a file of size bytes: enough for a large
// file's reading to run well ahead of the records, and never more than
// hold a 64th of the labels it may have, so that a small file's labels
// reuse the memory of a few.
std::size_t labelpipe::ringdepth(std::uint64_t size) {
  std::uint64_t labels = size / 64;  // a label takes 64 bytes or more
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(labels / (64 * batch_labels), least_batches, batches));
}

// The room of the chunks; false when memory for it ran out.
bool labelpipe::makechunks() {
  try {
    chunks = std::make_unique<chunkroom[]>(depth);
    for (std::size_t i = 0; i < depth; ++i) chunks[i].lines.room(chunk_bytes + line_cap / 4);
    return true;
  } catch (const std::bad_alloc&) {
    chunks.reset();
    return false;
  }
}

// Starts the threads that read the chunks, as many as the processors
// allow beside the program's and the cutting thread; how many started.
unsigned labelpipe::startparsers(impparse parse) {
  unsigned cpus = std::thread::hardware_concurrency();
  unsigned want = cpus > 2 ? std::min(most_parsers, cpus - 2) : 0;
  try {
    for (; nparsers < want; ++nparsers) {
      parsers[nparsers] = std::thread(&labelpipe::parserun, this, parse);
      pthread_setname_np(parsers[nparsers].native_handle(), "labrix-parse");
    }
  } catch (const std::system_error&) {
  }
  return nparsers;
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

// The cutting thread: the lines of f, label by label, into chunks handed
// over whole.  Memory that runs out for the lines ends the cutting at the
// last label marked: the labels before it stay.
void labelpipe::cutrun(const impcut& cut, std::FILE* f) {
  linechunk* at = nullptr;
  try {
    linesrc lines(f, false);
    for (bool more = cut.start(lines); more;) {
      if (!at && !(at = opencut(cut.head))) return;
      more = cut.cut(lines, *at);
      if (!more || at->marks() == batch_labels || at->size() >= chunk_bytes ||
          hurry.load(std::memory_order_relaxed)) {
        handcut(*at);
        at = nullptr;
      }
    }
    finish(readend{lines.error(), lines.longline() ? lines.lineno() : 0}, false);
  } catch (const std::bad_alloc&) {
    if (at) handcut(*at);
    finish({}, true);
  }
}

// The chunk to cut next, begun with the lines first, once the taker gave
// it back; none when told to stop.
linechunk* labelpipe::opencut(std::string_view first) {
  std::unique_lock<std::mutex> hold(lock);
  tofill.wait(hold, [this] { return stopping || filled - head < depth; });
  if (stopping) return nullptr;
  linechunk* c = &chunks[filled % depth].lines;
  hold.unlock();
  c->renew(first);
  return c;
}

// Hands a chunk over to be read, ended at its last mark.
void labelpipe::handcut(linechunk& c) {
  c.close();
  {
    std::lock_guard<std::mutex> hold(lock);
    ++filled;
    hurry.store(false, std::memory_order_relaxed);
  }
  toread.notify_one();
}

// Keeps the labels of a chunk's reader in the chunk's batch, each with
// whether it met the failure of the file's reading.
class labelpipe::chunksink : public impsink {
 public:
  chunksink(slot* to, const linechunk& c, const linesrc& lines) : at(to), chunk(c), in(lines) {}
  bool put(const implabel& lab) override {
    ::new (at + n++) slot{lab, chunk.failedat(in.lineno())};
    return true;
  }
  std::size_t n = 0;

 private:
  slot* at;
  const linechunk& chunk;
  const linesrc& in;
};

// A thread that reads chunks: takes the next one cut, reads it into its
// batch and marks the batch done, until the cutting ended and every chunk
// was read, or it is told to stop.
void labelpipe::parserun(impparse parse) {
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    toread.wait(hold, [this] { return stopping || claimed < filled || finished; });
    if (stopping || claimed == filled) return;
    std::size_t k = claimed++, at = k % depth;
    hold.unlock();
    std::size_t n = parsechunk(parse, k);
    hold.lock();
    counts[at] = n;
    done[at] = true;
    totake.notify_one();
  }
}

// Reads chunk k into its batch; the labels read.  Memory that runs out
// (which a reader of lines in memory hardly takes) ends the import after
// the labels read before it.
std::size_t labelpipe::parsechunk(impparse parse, std::size_t k) {
  std::size_t at = k % depth;
  const linechunk& c = chunks[at].lines;
  linesrc lines(c.text());
  chunksink out(ring.get() + at * batch_labels, c, lines);
  try {
    parse(lines, out);
  } catch (const std::bad_alloc&) {
    std::lock_guard<std::mutex> hold(lock);
    broke = std::min(broke, k);
  }
  return out.n;
}
bool labelpipe::put(const implabel& lab) {
  bool full = fill == batch_labels || (fill > 0 && hurry.load(std::memory_order_relaxed));
  if (full && !hand()) return false;
  ::new (ring.get() + (filled % depth) * batch_labels + fill++) slot{lab, source->error() != 0 || source->longline()};
  return true;
}

// Hands the batch being filled over and waits for a free one; false when
// told to stop.
bool labelpipe::hand() {
  std::unique_lock<std::mutex> hold(lock);
  counts[filled % depth] = fill;
  done[filled % depth] = true;
  ++filled;
  hurry.store(false, std::memory_order_relaxed);
  totake.notify_one();
  tofill.wait(hold, [this] { return stopping || filled - head < depth; });
  fill = 0;
  return !stopping;
}

// Hands the last labels over with how the reading ended.
void labelpipe::finish(readend e, bool mem) {
  {
    std::lock_guard<std::mutex> hold(lock);
    if (fill > 0 && !stopping) {
      counts[filled % depth] = fill;
      done[filled % depth] = true;
      ++filled;
      fill = 0;
    }
    ended = e;
    outofmem = mem;
    finished = true;
  }
  toread.notify_all();
  totake.notify_one();
}

// The next batch done; none_yet after a short wait without one, end when
// the reading has ended and every batch was taken, or memory ran out for
// the reading of one taken.
labelpipe::taken labelpipe::take(const slot*& at, std::size_t& n) {
  std::unique_lock<std::mutex> hold(lock);
  std::size_t next = head % depth;
  if (!totake.wait_for(hold, wait_step, [&] { return done[next] || (finished && head == filled) || head > broke; })) {
    hurry.store(true, std::memory_order_relaxed);
    return taken::none_yet;
  }
  if (!done[next] || head > broke) return taken::end;
  at = ring.get() + next * batch_labels;
  n = counts[next];
  return taken::labels;
}

// Gives the batch taken back to the reader.
void labelpipe::release() {
  {
    std::lock_guard<std::mutex> hold(lock);
    done[head % depth] = false;
    ++head;
  }
  tofill.notify_one();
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
  if (outofmem || head > broke) throw std::bad_alloc();
  return ended;
}

void labelpipe::stop() {
  if (!reader.joinable() && nparsers == 0) return;
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
  }
  tofill.notify_all();
  toread.notify_all();
  totake.notify_all();
  if (reader.joinable()) reader.join();
  for (; nparsers > 0; --nparsers) parsers[nparsers - 1].join();
  running = nullptr;
}
