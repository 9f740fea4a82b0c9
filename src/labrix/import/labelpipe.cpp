#include "labrix/import/labelpipe.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "platform/files.h"
#include "platform/signals.h"

namespace {

// How long the program's thread waits for a batch before it looks for a
// stop signal again and has the reader hand over what it holds.
constexpr auto wait_step = std::chrono::milliseconds(20);

}  // namespace

readend readlines(impparse parse, std::FILE* f, impsink& out) {
  if (stream_size(f) > 0) {
    labelpipe pipe;
    if (pipe.start(parse, f)) return pipe.drain(out);
  }
  linesrc lines(f);
  parse(lines, out);
  if (lines.stopped()) stopcheck();
  return readend{lines.error(), lines.longline() ? lines.lineno() : 0};
}

bool labelpipe::start(impparse parse, std::FILE* f) {
  // Memory that no label has used yet is never touched.
  depth = ringdepth(stream_size(f));
  ring.reset(static_cast<slot*>(std::malloc(batches * batch_labels * sizeof(slot))));
  if (!ring) return false;
  parser = parse;
  stream = f;
  if (reader.start("import", 1, readrun, this, tellstop) == 0) {
    stop();
    return false;
  }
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

// The body of the reading thread.
void labelpipe::readrun(void* self, unsigned) {
  auto* p = static_cast<labelpipe*>(self);
  p->run(p->parser, p->stream);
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
  totake.notify_one();
}

// The next batch done; none_yet after a short wait without one, end when
// the reading has ended and every batch was taken.
labelpipe::taken labelpipe::take(std::size_t& first, std::size_t& n) {
  std::unique_lock<std::mutex> hold(lock);
  std::size_t next = head % depth;
  if (!totake.wait_for(hold, wait_step, [&] { return done[next] || (finished && head == filled); })) {
    hurry.store(true, std::memory_order_relaxed);
    return taken::none_yet;
  }
  if (!done[next]) return taken::end;
  first = next * batch_labels;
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
    std::size_t first = 0, n = 0;
    taken t = take(first, n);
    if (t == taken::end) break;
    if (t == taken::none_yet) continue;
    const slot* at = ring.get() + first;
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

void labelpipe::tellstop(void* self) {
  auto* p = static_cast<labelpipe*>(self);
  {
    std::lock_guard<std::mutex> hold(p->lock);
    p->stopping = true;
  }
  p->tofill.notify_all();
  p->totake.notify_all();
}

void labelpipe::stop() {
  if (reader.size() == 0) return;
  tellstop(this);
  reader.join();
}
