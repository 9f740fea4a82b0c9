// Loading a data file into the chain, and telling what a damaged file gave.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "console/console.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/route.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/datastream.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/threads.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

int ckftype(const char* fname) {
  std::FILE* f = open_file(fname, "rb");
  if (!f) return 0;
  skipjnl(f);
  unsigned char img[recsize];
  bool whole = std::fread(img, 1, recsize, f) == recsize;
  std::fclose(f);
  return whole && imagemark(img) == qsl_mark ? 1 : 0;
}

namespace {

// What a load met besides good records.
struct tally {
  bool journal = false;  // the file began with a journal's header: removals count
  std::vector<std::array<unsigned char, recsize>> drops;  // the removals met, in order
  int loaded = 0;
  int refused = 0;       // records without the marker 1234 (nor a removal's)
  bool partial = false;  // a part-record at the end
  int err = 0;           // a read error
  bool nomem = false;
};

// A file of records as the operator is told of it: the title of the
// reading window, the warning about damage, and whether a part-record at
// the end is damage (in a data file) or a write cut short that is left out
// without a word (in the journal).
struct loadkind {
  const char* title;
  const char* warning;
  bool torn_is_damage;
};

constexpr loadkind datafile_kind{"** Reading Data File **", "WARNING - THE DATA FILE IS DAMAGED!", true};
constexpr loadkind journal_kind{"** Reading Journal **", "WARNING - THE JOURNAL IS DAMAGED!", false};

// Tells what a damaged file gave.
void damaged(const tally& t, const char* warning) {
  std::string counts =
      "Records loaded: " + std::to_string(t.loaded) + "   Records refused: " + std::to_string(t.refused);
  std::string stop = t.err       ? std::string("Reading stopped: ") + std::strerror(t.err)
                     : t.partial ? "Its last record is incomplete and was dropped."
                                 : "";
  alert_w(10, 10, 70, 14, {warning, counts, stop, "", "Press any key to continue."});
}

// Records are read from the stream this many at a time.  While the
// program's thread gives the images of one block their records, threads
// of their own make the records of the block before it and read the block
// after it (a large load only), in slices read at once.
constexpr std::size_t block_recs = dfio::iobuf_recs;
constexpr std::size_t threaded_least = std::size_t{1} << 15;
// One thread beside the program's does the side work of a block.  Measured
// through the real program at 10^6 records on 15 CPUs (fastest of six
// runs, with the sort, link and prefault threads as they are now), a
// second one took the loads from 147 and 200 ms to 172 and 211 ms (chain
// and log order) and their CPU time from 1.8 to 2.4-2.6 times wall time:
// the threads wait on one another and on the memory.  On 2 CPUs the
// budget gives one anyway.
constexpr unsigned helper_threads_most = 1;
constexpr std::size_t slices = 4;
constexpr std::size_t slice_bytes = block_recs / slices * recsize;
static_assert(block_recs % slices == 0);
// The items of the threads' batch are taken this many at a time; the
// read of a slice takes as many.
constexpr std::size_t side_grain = 16;

// A block of images as read, and the records they are to fill: the
// images of good records, with the record for each.  The blocks are
// written by different threads at once, so each keeps to cache lines of
// its own.
struct alignas(64) block {
  unsigned char img[block_recs * recsize];
  std::size_t got = 0;  // the bytes read
  int err = 0;          // the error number of a read that failed
  std::size_t slice_got[slices] = {};
  int slice_err[slices] = {};
  bool good[block_recs];  // whole images read with the marker 1234
  const unsigned char* from[block_recs];
  qsl* rec[block_recs];
  key4 key[block_recs];  // of each record, made as it is filled
  std::size_t n = 0;
};

// Marks which of the whole images in the first got bytes from image lo
// on have the marker, where they were read.
void markgood(block& b, std::size_t lo, std::size_t got) {
  for (std::size_t i = lo, end = lo + got / recsize; i < end; ++i) b.good[i] = imagemark(b.img + i * recsize) == qsl_mark;
}

// Reads the next block of the stream.
void readblock(block& b, std::FILE* f) {
  b.got = std::fread(b.img, 1, sizeof b.img, f);
  b.err = std::ferror(f) ? (errno ? errno : EIO) : 0;
  markgood(b, 0, b.got);
}

// Reads slice j of a block from its place in the file.
void readslice(block& b, std::size_t j, std::FILE* f, std::uint64_t place) {
  b.slice_got[j] = read_at(f, b.img + j * slice_bytes, slice_bytes, place + j * slice_bytes, b.slice_err[j]);
  markgood(b, j * (block_recs / slices), b.slice_got[j]);
}

// What the slices of a block gave as one read: the bytes up to the first
// slice cut short, and its error.
void joinslices(block& b) {
  b.got = 0;
  b.err = 0;
  for (std::size_t j = 0; j < slices; ++j) {
    b.got += b.slice_got[j];
    if (b.slice_got[j] < slice_bytes) {
      b.err = b.slice_err[j];
      return;
    }
  }
}

// Makes records lo to hi - 1 of a block from their images, with their
// country keys and their keys in the chain's order: what touches nothing
// but the records and the block.
void fillrecs(block& b, std::size_t lo, std::size_t hi) {
  for (std::size_t i = lo; i < hi; ++i) {
    new (b.rec[i]) qsl{};
    imagerec(b.from[i], b.rec[i]);
    routing rt = routeof(b.rec[i]);
    putcty(b.rec[i]->cty, sizeof b.rec[i]->cty, rt.call, rt.direct);
    b.key[i] = gatherkey(b.rec[i], rt);
  }
}

// What the threads do beside the program's thread: read the block after
// the one it takes (none after the end of the stream), then make the
// records of the block before it.  Read in slices, each slice is a grain
// of items; read in turn, the read is item 0.
struct sidework {
  block* filled;
  block* next;
  std::FILE* f;
  std::uint64_t place;  // of the next block in the file, when read in slices
  bool sliced;

  // The items of the read.
  std::size_t reads() const { return !next ? 0 : sliced ? slices * side_grain : 1; }
};

void doside(void* ctx, std::size_t lo, std::size_t hi) {
  auto* w = static_cast<sidework*>(ctx);
  std::size_t reads = w->reads();
  if (lo < reads) {
    if (w->sliced) {
      readslice(*w->next, lo / side_grain, w->f, w->place);
      return;  // a slice's grain holds nothing else
    }
    readblock(*w->next, w->f);
    ++lo;
  }
  fillrecs(*w->filled, lo - reads, hi - reads);
}

// Reading a stream into records, a block at a time, one block's records
// filled while the next one is read.
class loader {
 public:
  loader(std::FILE* stream, int whose, tally& counts, bool threaded)
      : f(stream), reserve(whose == 0 ? 3 : 4), t(counts) {
    if (!threaded) return;
    pool.start("load", helper_threads_most);
    long long at = ftello(f);  // past what a journal's header took
    sliced = at >= 0;
    place = sliced ? static_cast<std::uint64_t>(at) : 0;
  }

  // Reads records until the end of the stream or of memory.  Three
  // blocks take turns: the one taken, the one before it (its records being
  // made) and the one after it (being read).
  void all() {
    sidework first{&blocks[2], &blocks[0], f, place, sliced};  // blocks[2] holds no records yet
    side(first);
    for (std::size_t k = 0;; ++k) {
      block& now = blocks[k % 3];
      block& before = blocks[(k + 2) % 3];
      bool full = now.got == sizeof now.img;
      sidework work{&before, full ? &blocks[(k + 1) % 3] : nullptr, f, place + (k + 1) * sizeof now.img, sliced};
      pool.run(doside, &work, work.reads() + before.n, side_grain);
      bool more = take(now);
      done(work);
      gatherall(before);
      if (stopping) stopcheck();
      if (!more) {
        sidework last{&now, nullptr, f, 0, sliced};
        side(last);
        gatherall(now);
        return;
      }
    }
  }

 private:
  // Gives each good record of a block read a record; false at the end of
  // the stream or of memory.  A stop signal ends the reading here and is
  // taken once no thread works on records.
  bool take(block& b) {
    b.n = 0;
    std::size_t whole = b.got / recsize;
    qsl* recs[block_recs + 1];
    std::size_t upto = grant(b, whole, recs);
    std::size_t used = 0;
    int counted = t.loaded;
    for (std::size_t i = 0; i < upto; ++i) {
      stopping = stop_signal() != 0;
      if (stopping) break;
      if (!b.good[i]) {
        keepdrop(b.img + i * recsize);
        continue;
      }
      b.from[b.n] = b.img + i * recsize;
      b.rec[b.n++] = recs[used++];
      ++t.loaded;
    }
    counts_w(18, 3, "Records read: ", counted, t.loaded);
    for (std::size_t i = used; i < had; ++i) freerec(recs[i]);
    if (stopping) return false;
    if (upto < whole) {
      t.nomem = true;
      return false;
    }
    if (b.got == sizeof b.img) return true;
    stopping = stop_signal() != 0;  // a read cut short by a stop signal
    if (stopping) return false;
    t.partial = b.got % recsize > 0;
    t.err = b.err;
    return false;
  }

  // Keeps the image of a record taken out, in a journal; any other image
  // without the marker is refused.
  void keepdrop(const unsigned char* img) {
    short mark = imagemark(img);
    if (!t.journal || (mark != drop_mark && mark != was_mark)) {
      ++t.refused;
      return;
    }
    t.drops.emplace_back();
    std::memcpy(t.drops.back().data(), img, recsize);
  }

  // Has records for the good images of a block at once (had of them at
  // recs) and returns how many of its images get as far as a record for
  // each would have: one at a time, every image, refused or not, was
  // given a record, the refused ones given back at once.  Memory runs out
  // at the first image for which a record beyond the good ones before it
  // cannot be had, which one more record than the good ones tells when
  // refused images come last.
  std::size_t grant(const block& b, std::size_t whole, qsl** recs) {
    std::size_t good = 0;
    bool refused_last = false;
    for (std::size_t i = 0; i < whole; ++i) {
      good += b.good[i];
      refused_last = !b.good[i];
    }
    std::size_t want = good + (refused_last ? 1 : 0);
    had = takerecs(reserve, recs, want);
    if (had == want) return whole;
    if (had == 0) return 0;
    for (std::size_t i = 0, seen = 0; i < whole; ++i)
      if (b.good[i] && ++seen == had) return i + 1;
    return whole;
  }

  // Has the threads do a batch of side work and waits for it.
  void side(sidework& w) {
    pool.run(doside, &w, w.reads() + w.filled->n, side_grain);
    done(w);
  }

  // Waits for the side work; a block read in slices is then whole.
  void done(sidework& w) {
    pool.wait();
    if (w.next && w.sliced) joinslices(*w.next);
  }

  static void gatherall(block& b) {
    for (std::size_t i = 0; i < b.n; ++i) gather(b.rec[i], b.key[i]);
    b.n = 0;
  }

  std::FILE* f;
  int reserve;  // KB that must stay free besides each record
  tally& t;
  bool stopping = false;
  std::size_t had = 0;     // records had for the block being read
  bool sliced = false;     // blocks read at their places, in slices
  std::uint64_t place = 0;  // of the first block in the file
  block blocks[3];
  workers pool;
};

// Reads records from the stream until its end or until memory runs out.
void loadall(std::FILE* f, int who, tally& t, std::size_t expected) {
  std::unique_ptr<loader> l;
  try {
    l = std::make_unique<loader>(f, who, t, expected >= threaded_least);
  } catch (const std::bad_alloc&) {
    t.nomem = true;
  }
  if (l) l->all();
  l.reset();  // its threads end here
  if (t.nomem && who == 0) errexit("Insufficient memory to hold this many records!\n");
}

// True when two records hold the same texts: call and lines.
bool sametexts(const qsl* a, const qsl* b) {
  return std::strncmp(a->call, b->call, sizeof a->call) == 0 && std::strncmp(a->q1, b->q1, sizeof a->q1) == 0 &&
         std::strncmp(a->q2, b->q2, sizeof a->q2) == 0 && std::strncmp(a->q3, b->q3, sizeof a->q3) == 0 &&
         std::strncmp(a->q4, b->q4, sizeof a->q4) == 0;
}

// Takes out the first record with the call and lines of a removal's
// image, found among the records of its key; a removal whose record is
// not held takes nothing.  Taking every removal out after every record
// came in gives what the journal's order gave: each record it took out
// had come in before.
void dropone(const unsigned char* img) {
  qsl probe{};
  imagerec(img, &probe);
  routing rt = routeof(&probe);
  putcty(probe.cty, sizeof probe.cty, rt.call, rt.direct);
  for (qsl* r = chain_from(probe); r != tail && std::strcmp(r->cty, probe.cty) == 0 &&
                                   std::strcmp(r->call, probe.call) == 0;
       r = r->next) {
    if (r->ck != qsl_mark) errexit("POINTER ERROR IN ROUTINE RDDAT");
    if (!sametexts(r, &probe)) continue;
    unstore(r);
    freerec(r);
    dfchange(imagemark(img) == drop_mark);  // a change was counted by its new record
    return;
  }
}

// Loads the records of an open file in its reading window and tells what
// went wrong.
tally loadrecs(std::FILE* f, int who, const loadkind& k, bool journal) {
  retmain_w();
  con_clear();
  define_w(1, 15, 11, 65, 13, sclr.it, sclr.ib);
  open_w(1);
  ctext_w(1, 1, k.title);
  con_flush();  // seen at once, also while only refused records come
  tally t;
  t.journal = journal;
  std::size_t expected = stream_size(f) / recsize;
  gather_room(expected);
  loadall(f, who, t, expected);
  settle();
  for (const auto& img : t.drops) dropone(img.data());
  if (!k.torn_is_damage) t.partial = false;
  close_w(1);
  if (t.nomem) nomemory();
  if (t.refused || t.partial || t.err) damaged(t, k.warning);
  return t;
}

}  // namespace

bool dfdamaged = false;

int rddat(const char* name, int who) {
  dfio::stream in(open_file(name, "rb"));
  if (!in.f) errexit("ERROR  opening data file in function RDDAT");
  bool journal = skipjnl(in.f);  // a journal put aside loads as the data file of its calls
  tally t = loadrecs(in.f, who, datafile_kind, journal);
  in.close();
  if (who == 0) dfdamaged = t.refused > 0 || t.partial || t.err != 0;
  return t.loaded;
}

int rdjournal(std::FILE* f) { return loadrecs(f, 0, journal_kind, true).loaded; }
