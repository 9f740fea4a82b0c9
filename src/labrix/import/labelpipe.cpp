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

readend readlines(impparse parse, std::FILE* f, impsink& out, const impcut* cut) {
  if (stream_size(f) > 0) {
    labelpipe pipe;
    if (pipe.start(parse, f, cut, out.maker())) return pipe.drain(out);
  }
  linesrc lines(f);
  parse(lines, out);
  if (lines.stopped()) stopcheck();
  return readend{lines.error(), lines.longline() ? lines.lineno() : 0};
}

bool labelpipe::start(impparse parse, std::FILE* f, const impcut* cut, impmake make) {
  // Memory that no label has used yet is never touched.
  depth = ringdepth(stream_size(f));
  ring.reset(static_cast<slot*>(std::malloc(batches * batch_labels * sizeof(slot))));
  if (!ring) return false;
  parser = parse;
  stream = f;
  cutter = cut && makechunks() && startparsers() > 0 ? cut : nullptr;
  // A lone reading thread leaves the records to the sink: made there too,
  // measured, the reading alone took longer than the whole import did.
  if (cutter && make) made.reset(static_cast<madelabel*>(std::malloc(batches * batch_labels * sizeof(madelabel))));
  maker = made ? make : nullptr;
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

// Starts the threads that read the chunks, as many as the budget allows
// beside the cutting thread; how many started.
unsigned labelpipe::startparsers() {
  unsigned budget = thread_budget();
  unsigned want = budget > 1 ? std::min(most_parsers, budget - 1) : 0;
  return parsers.start("parse", want, parserun, this, tellstop);
}

// The reading thread: cuts the lines into chunks when the chunks' threads
// run, else reads them itself.
void labelpipe::readrun(void* self, unsigned) {
  auto* p = static_cast<labelpipe*>(self);
  if (p->cutter)
    p->cutrun(*p->cutter, p->stream);
  else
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
// whether it met the failure of the file's reading, and with a maker the
// record of each.
class labelpipe::chunksink : public impsink {
 public:
  chunksink(slot* to, madelabel* recs, const linechunk& c, const linesrc& lines, impmake make)
      : at(to), made(recs), chunk(c), in(lines), maker(make) {}
  bool put(const implabel& lab) override {
    if (maker) maker(lab, *::new (made + n) madelabel);
    ::new (at + n++) slot{lab, chunk.failedat(in.lineno())};
    return true;
  }
  std::size_t n = 0;

 private:
  slot* at;
  madelabel* made;
  const linechunk& chunk;
  const linesrc& in;
  impmake maker;
};

// A thread that reads chunks: takes the next one cut, reads it into its
// batch and marks the batch done, until the cutting ended and every chunk
// was read, or it is told to stop.
void labelpipe::parserun(void* self, unsigned) {
  auto* p = static_cast<labelpipe*>(self);
  p->parseloop(p->parser);
}

void labelpipe::parseloop(impparse parse) {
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
  madelabel* recs = made ? made.get() + at * batch_labels : nullptr;  // none without a maker
  chunksink out(ring.get() + at * batch_labels, recs, c, lines, maker);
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
  // A lone reading thread has no maker: the records are the sink's.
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
labelpipe::taken labelpipe::take(std::size_t& first, std::size_t& n) {
  std::unique_lock<std::mutex> hold(lock);
  std::size_t next = head % depth;
  if (!totake.wait_for(hold, wait_step, [&] { return done[next] || (finished && head == filled) || head > broke; })) {
    hurry.store(true, std::memory_order_relaxed);
    return taken::none_yet;
  }
  if (!done[next] || head > broke) return taken::end;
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
      if (maker ? out.putmade(at[i].lab, made.get()[first + i]) : out.put(at[i].lab)) continue;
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

void labelpipe::tellstop(void* self) {
  auto* p = static_cast<labelpipe*>(self);
  {
    std::lock_guard<std::mutex> hold(p->lock);
    p->stopping = true;
  }
  p->tofill.notify_all();
  p->toread.notify_all();
  p->totake.notify_all();
}

void labelpipe::stop() {
  if (reader.size() == 0 && parsers.size() == 0) return;
  tellstop(this);
  reader.join();
  parsers.join();
}
