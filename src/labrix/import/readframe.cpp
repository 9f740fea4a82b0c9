#include "labrix/import/readframe.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "console/console.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/chain/route.h"
#include "labrix/import/labelpipe.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

// The warning's line for each kind of flaw, in the order of the bits.
const char* const flawtext[fl_kinds] = {
    "Labels with values cut to their field width: %d",   "Labels with values missing, left empty: %d",
    "Labels with a field lacking its closing quote: %d", "Labels with control characters made blanks: %d",
    "Labels cut short by the end of the file: %d",
};

// The bytes of a label in its file, put low: room is made for a file's
// size over this many labels (more still fit, a step at a time).
constexpr std::size_t label_least = 64;
// Imports of files that may hold this many labels have their records made
// on threads.
constexpr std::size_t threaded_least = std::size_t{1} << 17;
// One thread makes the ADIF import's records beside the program's thread,
// which takes its part of each batch: measured through the real program
// at 10^6 labels on 15 CPUs (fastest of four runs), three made the imports
// no faster (189-229 ms against 200-289 ms) at 2.7-3.0 times the wall time
// in CPU time against 2.1-2.2.  The readers of lines have none: their
// reading thread runs beside the program's already, and with one more
// their CPU time was 2.0-2.3 times the wall time, without it 1.7-2.0, at
// 0.35-0.52 of GNU sort's time against 0.30-0.46 (five runs each).
constexpr unsigned records_threads = 1;

// Makes records of labels and stores them, with the progress line in the
// reading window.  A large import has the records of its labels made on
// threads of their own, a batch at a time, and gathered in the labels'
// order; the records themselves are had label by label, so that memory
// runs out at the same label.
class chainsink : public impsink {
 public:
  // fillers: the threads beside the program's that make the records of a
  // large import.
  chainsink(const char* name, unsigned fillers) : errname(name), fillers_(fillers) {}
  chainsink(const chainsink&) = delete;
  chainsink& operator=(const chainsink&) = delete;
  ~chainsink() { giveback(); }
  bool put(const implabel& lab) override;
  // Has the records made on threads (a large import); nothing changes
  // without the memory for it.
  void threaded();
  // Makes the records of the labels taken and gathers them; before settle.
  void finish();

  int rctr = 0;
  int flaws[fl_kinds] = {};
  bool nomem = false;

 private:
  // A batch is large enough that waking the threads for it costs little
  // beside its work.
  static constexpr std::size_t batch_labels = 4096;
  static constexpr std::size_t stash_most = 64;
  // Labels taken and the records they are to fill.
  struct waiting {
    implabel lab[batch_labels];
    qsl* rec[batch_labels];
    key4 key[batch_labels];
    std::size_t n = 0;
  };

  bool putnow(const implabel& lab);
  qsl* nextrec();
  void makebatch();
  void giveback();
  static routing fillrec(qsl* rec, const implabel& lab);
  static key4 newrecord(qsl* rec, const implabel& lab);
  void showcount();
  static void fillrecs(void* ctx, std::size_t lo, std::size_t hi);
  void tally(unsigned bits);
  const char* errname;
  unsigned fillers_;

  std::unique_ptr<waiting> pending;  // with threads only
  workers pool;
  bool asked = false;      // the pool's threads were asked for
  qsl* stash[stash_most];  // records had ahead of their labels
  std::size_t stashed = 0;
  std::size_t used = 0;
  int shown = 0;  // the count on the screen
};

// Counts each kind of flaw a label met.
void chainsink::tally(unsigned bits) {
  for (int i = 0; i < fl_kinds; ++i)
    if (bits & (1u << i)) ++flaws[i];
}

bool chainsink::put(const implabel& lab) {
  if (!pending) return putnow(lab);
  qsl* rec = nextrec();
  if (!rec) {
    nomem = true;
    return false;
  }
  std::size_t i = pending->n++;
  pending->lab[i] = lab;
  pending->rec[i] = rec;
  tally(lab.flaws);
  ++rctr;
  if (pending->n == batch_labels) makebatch();
  return true;
}

void chainsink::threaded() { pending.reset(new (std::nothrow) waiting); }

void chainsink::finish() {
  if (pending && pending->n > 0) makebatch();
  if (pending && shown != rctr) showcount();
  giveback();
}

// The next record for a label, had as newrec would have had it, a few at
// a time; nullptr when memory ran out.
qsl* chainsink::nextrec() {
  if (used == stashed) {
    stashed = takerecs(4, stash, stash_most);
    used = 0;
  }
  return used < stashed ? stash[used++] : nullptr;
}

// Makes the records of the labels waiting, on the threads, and gathers
// them in the labels' order.  The threads start with the first batch, so
// that the reading's threads, which start before it, have the budget
// first.
void chainsink::makebatch() {
  if (!asked && fillers_ > 0) pool.start("records", fillers_);
  asked = true;
  pool.run(fillrecs, pending.get(), pending->n, 32);
  pool.wait();
  for (std::size_t i = 0; i < pending->n; ++i) gather(pending->rec[i], pending->key[i]);
  pending->n = 0;
  showcount();
}

// Brings the count of records read on the screen up to date.
void chainsink::showcount() {
  counts_w(11, 3, "Records read:  ", shown, rctr);
  shown = rctr;
}

// Gives back the records had and not filled: those ahead of their labels,
// and those of labels still waiting when the reading ends by an exception.
void chainsink::giveback() {
  for (; used < stashed; ++used) freerec(stash[used]);
  if (!pending) return;
  for (std::size_t i = 0; i < pending->n; ++i) freerec(pending->rec[i]);
  pending->n = 0;
}

// Gives a record the texts of a label and the country key of its routing,
// which it returns.
routing chainsink::fillrec(qsl* rec, const implabel& lab) {
  std::memcpy(rec->call, lab.call, sizeof rec->call);
  std::memcpy(rec->q1, lab.q1, sizeof rec->q1);
  std::memcpy(rec->q2, lab.q2, sizeof rec->q2);
  std::memcpy(rec->q3, lab.q3, sizeof rec->q3);
  std::memcpy(rec->q4, lab.q4, sizeof rec->q4);
  routing rt = routeof(rec);
  putcty(rec->cty, sizeof rec->cty, rt.call, rt.direct);
  return rt;
}

// Makes a record of a label anew at rec, marked as good; its key in the
// chain's order.
key4 chainsink::newrecord(qsl* rec, const implabel& lab) {
  new (rec) qsl{};
  rec->ck = qsl_mark;
  return gatherkey(rec, fillrec(rec, lab));
}

// Makes records lo to hi - 1 of a batch from their labels: what touches
// nothing but the records and the batch.
void chainsink::fillrecs(void* ctx, std::size_t lo, std::size_t hi) {
  auto* w = static_cast<waiting*>(ctx);
  for (std::size_t i = lo; i < hi; ++i) w->key[i] = newrecord(w->rec[i], w->lab[i]);
}

// Makes a record of a label and stores it; false when memory ran out.
bool chainsink::putnow(const implabel& lab) {
  qsl* rec = newrec(4);
  if (!rec) {
    nomem = true;
    return false;
  }
  if (rec->ck != qsl_mark) errexit(errname);
  fillrec(rec, lab);
  tally(lab.flaws);
  if (++rctr % 10 == 0) {
    con_goto(11, 3);
    con_puts("Records read:  ");
    con_putint(rctr);
  }
  gather(rec);
  return true;
}

// Tells that the file the driver found cannot be opened now.
void openfailed(int err) {
  alert_w(10, 11, 70, 13, {"ERROR opening this file!", std::strerror(err), "Press any key to continue."});
}

// Tells that reading the file failed part way, and how much came in.
void readfailed(int err, int kept) {
  alert_w(10, 10, 70, 14,
          {"ERROR reading this file!", std::strerror(err), "Labels imported before the error: " + std::to_string(kept),
           "", "Press any key to continue."});
}

// Tells that the reading ended at a line too long for any label, and how
// much came in before it.
void linetoolong(long lineno, int kept) {
  char where[64], count[64];
  std::snprintf(where, sizeof where, "Line %ld is longer than %zu characters.", lineno, line_cap);
  std::snprintf(count, sizeof count, "Labels imported before it: %d", kept);
  alert_w(10, 10, 70, 14, {"ERROR reading this file!", where, count, "", "Press any key to continue."});
}

// Tells what labels met on the way in, when any met something.
void flawsummary(const chainsink& out) {
  std::vector<msgrow> rows = {"WARNING - SOME LABELS WERE NOT READ AS WRITTEN!",
                              "Labels imported: " + std::to_string(out.rctr)};
  for (int i = 0; i < fl_kinds; ++i) {
    if (!out.flaws[i]) continue;
    char text[64];
    std::snprintf(text, sizeof text, flawtext[i], out.flaws[i]);
    rows.emplace_back(text);
  }
  if (rows.size() == 2) return;
  rows.resize(8, "");
  rows.emplace_back("Press any key to continue.");
  alert_w(13, 8, 67, 16, rows);
}

// Runs a reader over a stream.  Memory that runs out for the line source
// or for the text of a line ends the reading as memory for the records
// does: the labels stored so far stay.
readend guarded(const impread& read, std::FILE* f, chainsink& out) {
  try {
    return read(f, out);
  } catch (const std::bad_alloc&) {
    out.nomem = true;
    return {};
  }
}

}  // namespace

namespace {

// The frame around a reader, with the threads that make the records of a
// large import.
int runframe(const char* ifile, const char* heading, const char* errname, const impread& read, unsigned fillers) {
  retmain_w();
  con_back(sclr.bk);
  con_clear();
  define_w(0, 15, 11, 55, 13, sclr.it, sclr.ib);
  open_w(0);
  ctext_w(0, 1, heading);
  con_flush();  // seen at once, also while lines without labels come
  file_ptr in(open_file(ifile, "rb"));
  if (!in) {
    int err = errno ? errno : ENOENT;
    close_w(0);
    openfailed(err);
    return -1;
  }
  chainsink out(errname, fillers);
  std::size_t most = stream_size(in.get()) / label_least;
  gather_room(most, false);
  if (most >= threaded_least) out.threaded();
  readend end = guarded(read, in.get(), out);
  out.finish();
  settle();
  in.reset();
  close_w(0);
  if (out.nomem) nomemory();
  if (end.err) readfailed(end.err, out.rctr);
  if (end.longline) linetoolong(end.longline, out.rctr);
  flawsummary(out);
  return out.nomem || end.err || end.longline ? -1 : 0;
}

}  // namespace

// A reader of lines runs on a thread of its own already: its records are
// made on the program's thread.
int readframe(const char* ifile, const char* heading, const char* errname, impparse parse) {
  return runframe(
      ifile, heading, errname, [parse](std::FILE* f, impsink& out) { return readlines(parse, f, out); }, 0);
}

int readframe(const char* ifile, const char* heading, const char* errname, const impread& read) {
  return runframe(ifile, heading, errname, read, records_threads);
}
