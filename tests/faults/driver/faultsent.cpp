// Marking a batch as sent, run alone for the fault tests: sent.sh runs it
// under strace and kills it at the writes of the history of QSOs sent.
//
//   faultsent mark LAST   stores the labels 0 to LAST - 1 (each through
//                         a bureau, with one QSO of its own) and marks
//                         them all as sent, those an earlier run marked
//                         too; "marked" on stdout at its end
//   faultsent count 0     prints "sent S unread U torn T": the QSOs of
//                         the history, its whole lines that read as none,
//                         and the bytes after its last line end
//
// Exit status: 10 done; 13 anything else.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/headless.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/history.h"
#include "labrix/output/qslsent.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/windows.h"

namespace {

enum { st_done = 10, st_other = 13 };

cpx table[] = {{"K", "K"}};

headless keys;

void setup() {
  con_init(&keys, 0x07);
  beepflag = 1;
  sclr = colour_set;
  setmain_w(sclr.tx, sclr.bk);
  cptr = table;
  numpx = 1;
  initchn();
  mksep();
  std::snprintf(datname, sizeof datname, "QSL.DAT");
}

// Stores the labels 0 to last - 1, each with one QSO of its own.
bool addlabels(int last) {
  for (int i = 0; i < last; ++i) {
    qsl* rec = newrec(4);
    if (!rec) return false;
    std::snprintf(rec->call, sizeof rec->call, "K%dA", i % 100000);
    std::snprintf(rec->q1, sizeof rec->q1, " ");
    std::snprintf(rec->q2, sizeof rec->q2, "%-2d JAN 24 %02d%02dZ 14MHz  2xCW  599", 1 + i % 28, i / 60 % 24, i % 60);
    std::snprintf(rec->q3, sizeof rec->q3, " ");
    std::snprintf(rec->q4, sizeof rec->q4, " ");
    std::snprintf(rec->cty, sizeof rec->cty, "%s", findcty(rec->call));
    store(rec);
  }
  return true;
}

void noremoval(bool) { std::exit(st_other); }

int mark(int last) {
  setup();
  if (!addlabels(last)) return st_other;
  keys.type("B\r \r");
  marksent(noremoval);
  std::printf("marked\n");
  return st_done;
}

int count() {
  std::optional<std::string> path = history_path("QSL.DAT");
  sentset s;
  int err = 0;
  if (!path || history_read(*path, s, err) == history_state::unreadable) return st_other;
  std::FILE* f = std::fopen(path->c_str(), "rb");
  long torn = 0;
  if (f) {
    for (int c; (c = std::fgetc(f)) != EOF;) torn = c == '\n' ? 0 : torn + 1;
    std::fclose(f);
  }
  std::printf("sent %zu unread %zu torn %ld\n", s.size(), s.unread(), torn);
  return st_done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: faultsent mark LAST | count 0\n");
    return st_other;
  }
  std::string mode = argv[1];
  try {
    if (mode == "mark") return mark(std::atoi(argv[2]));
    if (mode == "count") return count();
  } catch (const exit_event&) {
    return st_other;
  } catch (const keys_exhausted&) {
    return st_other;
  }
  return st_other;
}
