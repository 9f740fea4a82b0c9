// Loading a data file into the chain, and telling what a damaged file gave.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "labrix/datafile.h"
#include "labrix/datastream.h"
#include "labrix/frame.h"
#include "labrix/lookup.h"
#include "platform/files.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

int ckftype(const char* fname) {
  std::FILE* f = open_file(fname, "rb");
  if (!f) return 0;
  unsigned char img[recsize];
  bool whole = std::fread(img, 1, recsize, f) == recsize;
  std::fclose(f);
  return whole && imagemark(img) == qsl_mark ? 1 : 0;
}

namespace {

// What a load met besides good records.
struct tally {
  int loaded = 0;
  int refused = 0;  // records without the marker 1234
  bool partial = false;  // a part-record at the end
  int err = 0;  // a read error
  bool nomem = false;
};

// Tells that an import ran out of memory; what was loaded stays.
void nomemory() {
  define_w(1, 10, 11, 70, 13, sclr.et, sclr.eb);
  message_w(1, {"Insufficient memory for this many calls!", "", "Press any key to continue."});
}

// Tells what a damaged file gave.
void damaged(const tally& t) {
  define_w(1, 10, 10, 70, 14, sclr.et, sclr.eb);
  std::string counts = "Records loaded: " + std::to_string(t.loaded) +
                       "   Records refused: " + std::to_string(t.refused);
  std::string stop = t.err ? std::string("Reading stopped: ") + std::strerror(t.err)
                     : t.partial ? "Its last record is incomplete and was dropped."
                                 : "";
  message_w(1, {"WARNING - THE DATA FILE IS DAMAGED!", counts, stop, "", "Press any key to continue."});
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
  store(rec);
  if (++t.loaded % 10 == 0) {
    con_goto(18, 3);
    con_printf("Records read: %d", t.loaded);
  }
  return true;
}

// Reads records from the stream until its end or until memory runs out.
void loadall(std::FILE* f, int who, tally& t) {
  int reserve = who == 0 ? 3 : 4;
  unsigned char img[recsize];
  for (;;) {
    stopcheck();
    std::size_t n = std::fread(img, 1, recsize, f);
    if (n < recsize) {
      t.partial = n > 0;
      if (std::ferror(f)) t.err = errno ? errno : EIO;
      return;
    }
    if (!loadone(img, reserve, t)) {
      if (who == 0) errexit("Insufficient memory to hold this many records!\n");
      t.nomem = true;
      return;
    }
  }
}

}  // namespace

int rddat(const char* name, int who) {
  dfio::stream in(open_file(name, "rb"));
  if (!in.f) errexit("ERROR  opening data file in function RDDAT");
  retmain_w();
  con_clear();
  define_w(1, 15, 11, 65, 13, sclr.it, sclr.ib);
  open_w(1);
  ctext_w(1, 1, "** Reading Data File **");
  con_flush();  // seen at once, also while only refused records come
  tally t;
  loadall(in.f, who, t);
  in.close();
  close_w(1);
  if (t.nomem) nomemory();
  if (t.refused || t.partial || t.err) damaged(t);
  return t.loaded;
}

