// Loading a data file into the chain, and telling what a damaged file gave.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "console/console.h"
#include "labrix/app/frame.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/datastream.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/workers.h"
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
  int loaded = 0;
  int refused = 0;       // records without the marker 1234
  bool partial = false;  // a part-record at the end
  int err = 0;           // a read error
  bool nomem = false;
};

// Tells that an import ran out of memory; what was loaded stays.
void nomemory() {
  define_w(1, 10, 11, 70, 13, sclr.et, sclr.eb);
  message_w(1, {"Insufficient memory for this many calls!", "", "Press any key to continue."});
}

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
  define_w(1, 10, 10, 70, 14, sclr.et, sclr.eb);
  std::string counts =
      "Records loaded: " + std::to_string(t.loaded) + "   Records refused: " + std::to_string(t.refused);
  std::string stop = t.err       ? std::string("Reading stopped: ") + std::strerror(t.err)
                     : t.partial ? "Its last record is incomplete and was dropped."
                                 : "";
  message_w(1, {warning, counts, stop, "", "Press any key to continue."});
}

// Records are read from the stream this many at a time.  The records of
// one block are made on threads of their own while the next block is read
// and given its records (a large load only).
constexpr std::size_t block_recs = dfio::iobuf_recs;
constexpr std::size_t threaded_least = std::size_t{1} << 15;
constexpr unsigned helper_threads = 3;

// A block of images and the records they are to fill: the images of good
// records, with the record for each.  A block is written by the reading
// while the threads read the other one, so the two keep to cache lines
// of their own.
struct alignas(64) block {
  unsigned char img[block_recs * recsize];
  const unsigned char* from[block_recs];
  qsl* rec[block_recs];
  std::size_t n = 0;
};

// Makes records lo to hi - 1 of a block from their images, with their
// country keys: what touches nothing but the records.
void fillrecs(void* ctx, std::size_t lo, std::size_t hi) {
  auto* b = static_cast<block*>(ctx);
  for (std::size_t i = lo; i < hi; ++i) {
    new (b->rec[i]) qsl{};
    imagerec(b->from[i], b->rec[i]);
    putcty(b->rec[i]->cty, sizeof b->rec[i]->cty, b->rec[i]->call);
  }
}

// Reading a stream into records, a block at a time, one block's records
// filled while the next one is read.
class loader {
 public:
  loader(std::FILE* stream, int whose, tally& counts, bool threaded)
      : f(stream), reserve(whose == 0 ? 3 : 4), t(counts) {
    cpxkeys();  // the prefix table's keys made before any thread looks
    if (threaded) pool.start(helper_threads);
  }

  // Reads records until the end of the stream or of memory.
  void all() {
    for (int b = 0;; b ^= 1) {
      bool more = take(blocks[b]);
      pool.wait();
      gatherall(blocks[b ^ 1]);
      if (stopping) stopcheck();
      if (!more) {
        pool.run(fillrecs, &blocks[b], blocks[b].n);
        pool.wait();
        gatherall(blocks[b]);
        return;
      }
      pool.run(fillrecs, &blocks[b], blocks[b].n);
    }
  }

 private:
  // Reads a block and gives each of its good records a record; false at
  // the end of the stream or of memory.  A stop signal ends the reading
  // here and is taken once no thread works on records.
  bool take(block& b) {
    b.n = 0;
    std::size_t got = std::fread(b.img, 1, sizeof b.img, f);
    std::size_t whole = got / recsize;
    qsl* recs[block_recs + 1];
    std::size_t upto = grant(b, whole, recs);
    std::size_t used = 0;
    for (std::size_t i = 0; i < upto; ++i) {
      stopping = stop_signal() != 0;
      if (stopping) break;
      const unsigned char* img = b.img + i * recsize;
      if (imagemark(img) != qsl_mark) {
        ++t.refused;
        continue;
      }
      b.from[b.n] = img;
      b.rec[b.n++] = recs[used++];
      counted();
    }
    for (std::size_t i = used; i < had; ++i) freerec(recs[i]);
    if (stopping) return false;
    if (upto < whole) {
      t.nomem = true;
      return false;
    }
    if (got == sizeof b.img) return true;
    stopping = stop_signal() != 0;  // a read cut short by a stop signal
    if (stopping) return false;
    t.partial = got % recsize > 0;
    if (std::ferror(f)) t.err = errno ? errno : EIO;
    return false;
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
      bool ok = imagemark(b.img + i * recsize) == qsl_mark;
      good += ok;
      refused_last = !ok;
    }
    std::size_t want = good + (refused_last ? 1 : 0);
    had = takerecs(reserve, recs, want);
    if (had == want) return whole;
    if (had == 0) return 0;
    for (std::size_t i = 0, seen = 0; i < whole; ++i)
      if (imagemark(b.img + i * recsize) == qsl_mark && ++seen == had) return i + 1;
    return whole;
  }

  // Counts a good record, shown at every tenth.
  void counted() { count_w(18, 3, "Records read: ", ++t.loaded); }

  static void gatherall(block& b) {
    for (std::size_t i = 0; i < b.n; ++i) gather(b.rec[i]);
    b.n = 0;
  }

  std::FILE* f;
  int reserve;  // KB that must stay free besides each record
  tally& t;
  bool stopping = false;
  std::size_t had = 0;  // records had for the block being read
  block blocks[2];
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

// Loads the records of an open file in its reading window and tells what
// went wrong.
tally loadrecs(std::FILE* f, int who, const loadkind& k) {
  retmain_w();
  con_clear();
  define_w(1, 15, 11, 65, 13, sclr.it, sclr.ib);
  open_w(1);
  ctext_w(1, 1, k.title);
  con_flush();  // seen at once, also while only refused records come
  tally t;
  std::size_t expected = stream_size(f) / recsize;
  gather_room(expected);
  loadall(f, who, t, expected);
  settle();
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
  skipjnl(in.f);  // a journal put aside loads as the data file of its calls
  tally t = loadrecs(in.f, who, datafile_kind);
  in.close();
  if (who == 0) dfdamaged = t.refused > 0 || t.partial || t.err != 0;
  return t.loaded;
}

int rdjournal(std::FILE* f) { return loadrecs(f, 0, journal_kind).loaded; }
