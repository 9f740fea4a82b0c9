// Loading a data file into the chain, and telling what a damaged file gave.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "labrix/app/frame.h"
#include "labrix/bureau/lookup.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/datastream.h"
#include "platform/files.h"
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

// Stores one image as a record; false when no record could be had.
bool loadone(const unsigned char* img, int reserve, tally& t) {
  qsl* rec = newrec(reserve);
  if (!rec) return false;
  imagerec(img, rec);
  if (rec->ck != qsl_mark) {
    freerec(rec);
    ++t.refused;
    return true;
  }
  putcty(rec->cty, sizeof rec->cty, rec->call);
  gather(rec);
  if (++t.loaded % 10 == 0) {
    con_goto(18, 3);
    con_puts("Records read: ");
    con_putint(t.loaded);
  }
  return true;
}

// Records are read from the stream this many at a time.
constexpr std::size_t block_recs = 64;

// Reads records from the stream until its end or until memory runs out.
void loadall(std::FILE* f, int who, tally& t) {
  int reserve = who == 0 ? 3 : 4;
  unsigned char block[block_recs * recsize];
  for (;;) {
    std::size_t n = std::fread(block, 1, sizeof block, f);
    std::size_t whole = n / recsize;
    for (std::size_t i = 0; i < whole; ++i) {
      stopcheck();
      if (loadone(block + i * recsize, reserve, t)) continue;
      if (who == 0) errexit("Insufficient memory to hold this many records!\n");
      t.nomem = true;
      return;
    }
    if (n < sizeof block) {
      stopcheck();
      t.partial = n % recsize > 0;
      if (std::ferror(f)) t.err = errno ? errno : EIO;
      return;
    }
  }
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
  gather_room(stream_size(f) / recsize);
  loadall(f, who, t);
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
