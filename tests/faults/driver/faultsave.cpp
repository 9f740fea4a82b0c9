// The program's save, run alone for the fault tests: inject.sh runs it
// under strace, failing or killing it at the system calls of the save.
//
//   faultsave init OLD   makes QSL.DAT with OLD calls and QSL.BAK with
//                        other calls, in the current directory
//   faultsave save NEW   starts as the program does (QSL.DAT loaded when
//                        there is one), adds NEW typed calls and quits
//                        with saving; "saving" on stdout just before
//   faultsave again NEW  the same, and after a failed save the operator
//                        saves once more
//   faultsave typed NEW  starts as the program does, with the journal,
//                        types NEW calls (journalled) and quits with saving
//   faultsave offer 0    starts as the program does, answers Y when the
//                        journal's calls are offered, and prints "calls N"
//                        with the count of calls held then
//
// The exit status tells what happened, with every call checked in memory
// afterwards by walking the chain: 10 saved; 11 the save failed and every
// call is still in memory; 14 the first save failed, every call stayed in
// memory, and the second save succeeded; 12 a call was lost from memory;
// 13 anything else (a fatal exit, a question nobody answered).  None is 0
// or 1, so that a run that never got as far (a sanitizer's own failure, a
// library that did not load) is never taken for a save.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/headless.h"
#include "labrix/app/quit.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/journal.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

namespace {

enum { st_saved = 10, st_failed = 11, st_lost = 12, st_other = 13, st_resaved = 14 };

cpx table[] = {{"DL", "DL"}, {"F", "^F"}, {"G", "G"}, {"JA", "JA"}, {"K", "K"}, {"W", "K"}};

headless keys;

// The console, colours, prefix table and an empty chain.
void setup() {
  con_init(&keys, 0x07);
  beepflag = 1;
  sclr = colour_set;
  origattr = 0x07;
  setmain_w(sclr.tx, sclr.bk);
  cptr = table;
  numpx = static_cast<int>(sizeof table / sizeof table[0]);
  initchn();
  mksep();
}

// A call made from a number and a letter for the series: DL1ABC-like
// calls spread over countries with and without a bureau.
std::string callof(char series, int i) {
  static const char* const px[] = {"DL", "F", "G", "JA", "K", "W", "ZS", "VK"};
  std::string call = px[i % 8];
  call += static_cast<char>('0' + i / 8 % 10);
  call += series;
  call += static_cast<char>('A' + i / 80 % 26);
  call += static_cast<char>('A' + i / 2080 % 26);
  return call;
}

// Stores one call with its QSO lines, as the entry form does; the record,
// or nullptr without memory.
qsl* addcall(const std::string& call, int i) {
  qsl* rec = newrec(4);
  if (!rec) return nullptr;
  std::snprintf(rec->call, sizeof rec->call, "%s", call.c_str());
  std::snprintf(rec->q1, sizeof rec->q1, "14-MAR-24 %04d 20M CW 599", i % 2400);
  std::snprintf(rec->q2, sizeof rec->q2, " ");
  std::snprintf(rec->q3, sizeof rec->q3, " ");
  std::snprintf(rec->q4, sizeof rec->q4, "      TNX QSO %d", i);
  std::snprintf(rec->cty, sizeof rec->cty, "%s", findcty(rec->call));
  store(rec);
  return rec;
}

// Writes a data file of n calls of a series, through the program's save.
int writefile(const char* name, char series, int n) {
  std::snprintf(datname, sizeof datname, "%s", name);
  dfstat = df_new;
  for (int i = 0; i < n; ++i)
    if (!addcall(callof(series, i), i)) return st_other;
  return wtdata() == 0 ? st_saved : st_other;
}

// Makes the old data file and an older backup.
int init(int old) {
  setup();
  if (writefile("QSL.BAK", 'B', old / 2 + 1) != st_saved) return st_other;
  chain_reset();
  setup();
  return writefile("QSL.DAT", 'O', old);
}

// Every record of the chain as text, in chain order; the separator too.
std::vector<std::string> walk() {
  std::vector<std::string> out;
  for (const qsl* r = head->next; r && r != tail; r = r->next) {
    if (r->ck != qsl_mark) {
      out.push_back("BAD MARKER");
      break;
    }
    out.push_back(std::string(r->call) + "|" + r->q1 + "|" + r->q2 + "|" + r->q3 + "|" + r->q4);
  }
  return out;
}

// One quit with saving: true when it saved (quit ends the program then).
bool savenow() {
  try {
    quit();
  } catch (const exit_event& e) {
    if (e.code == 0) return true;
    throw;
  }
  return false;
}

// The data file dialogue with the default name accepted (and its
// creation agreed to when there is no such file), then the load.
bool startup() {
  std::snprintf(datname, sizeof datname, "QSL.DAT");
  keys.type(ckfile(datname) ? "\r" : "\rY");
  dfstat = ginfnam(datname);
  if (dfstat == df_gaveup) return false;
  if (dfstat == df_existing) rddat(datname, 0);
  return true;
}

// Starts as the program does, adds the typed calls and saves, once or,
// after a failure, twice.
int save(int added, bool again) {
  setup();
  if (!startup()) return st_other;
  int loaded = totrec;
  for (int i = 0; i < added; ++i)
    if (!addcall(callof('N', i), i)) return st_other;
  std::vector<std::string> before = walk();
  if (totrec != loaded + added) return st_lost;
  std::printf("saving\n");
  std::fflush(stdout);
  keys.type("Y\rY\r");
  if (savenow()) return walk() == before ? st_saved : st_lost;
  if (walk() != before || totrec != loaded + added) return st_lost;
  if (!again || !savenow()) {
    dfunlock();  // as the program does when it ends after the failure
    return st_failed;
  }
  return walk() == before ? st_resaved : st_lost;
}

// Starts with the journal, types calls into it and quits with saving.
int typed(int added) {
  setup();
  if (!startup()) return st_other;
  dfmatch();
  journal_open(datname);
  for (int i = 0; i < added; ++i) {
    qsl* rec = addcall(callof('T', i), i);
    if (!rec) return st_other;
    journal_add(rec);
  }
  keys.type("Y\r");
  return savenow() ? st_saved : st_failed;
}

// Starts with the journal, takes back what it offers and tells the count.
// A file that a save killed between its renames left is told at the
// start: a key goes on (the journal's question takes no blank).
int offer() {
  setup();
  keys.type(ckfile("QSL.DAT") ? "\r " : "\rY ");
  std::snprintf(datname, sizeof datname, "QSL.DAT");
  dfstat = ginfnam(datname);
  if (dfstat < 0) return st_other;
  if (dfstat == 1) rddat(datname, 0);
  dfmatch();
  keys.type("Y");
  journal_open(datname);
  std::printf("calls %d\n", totrec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: faultsave init OLD | save NEW | again NEW | typed NEW | offer 0\n");
    return st_other;
  }
  std::string mode = argv[1];
  int n = std::atoi(argv[2]);
  try {
    if (mode == "init") return init(n) == st_saved ? 0 : st_other;
    if (mode == "save" || mode == "again") return save(n, mode == "again");
    if (mode == "typed") return typed(n);
    if (mode == "offer") return offer();
  } catch (const exit_event&) {
    return st_other;
  } catch (const keys_exhausted&) {
    return st_other;
  }
  return st_other;
}
