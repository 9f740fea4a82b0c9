#include "labrix/app/program.h"

#include <cstring>
#include <new>

#include "console/console.h"
#include "labrix/app/frame.h"
#include "labrix/app/menus.h"
#include "labrix/app/quit.h"
#include "labrix/bureau/bureau.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/journal.h"
#include "labrix/entry/entry.h"
#include "labrix/listing/listing.h"
#include "labrix/output/bundles.h"
#include "labrix/output/pdf.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/keys.h"
#include "toolkit/windows.h"

namespace {

// The start of a run, up to the main menu.
void startup(int argc, const char* const* argv) {
  cmd(argc, argv);
  origattr = getattr();
  setmain_w(sclr.tx, sclr.bk);
  totrec = 0;
  prbanner();
  numpx = maketbl();
  bundle_names(ctyname);
  initchn();
  mksep();
  std::strcpy(datname, "QSL.DAT");
  dfstat = ginfnam(datname);
  if (dfstat == df_gaveup) errexit(" ");
  if (dfstat == df_existing) rddat(datname, 0);
  dfmatch();
  journal_open(datname);
  pdf_sweep();
  con_clear();
}

}  // namespace

// Memory that runs out before the main menu ends the run: nothing has
// been typed or imported yet, and the files are as they were.
void lbx_main(int argc, const char* const* argv) {
  try {
    startup(argc, argv);
  } catch (const std::bad_alloc&) {
    errexit("Insufficient memory to start LABRIX!");
  }
  mainloop();
}

std::string heldtext(int held, int notsaved) {
  if (held <= 0 && notsaved <= 0) return "";
  std::string s = std::to_string(held) + (held == 1 ? " call held, " : " calls held, ");
  return s + (notsaved > 0 ? std::to_string(notsaved) + " not saved" : "all saved");
}

namespace {

// Draws the status row of the main menu in the menu's colours.
void prstatus() {
  try {
    std::string s = heldtext(totrec, unsaved());
    if (!s.empty()) ctext(status_row, s.c_str());
  } catch (const std::bad_alloc&) {
    // Without memory for its text the row is left out; the menu works.
  }
}

// Acts on a main menu choice, compared as returned: there a control key is
// a lower-case letter, and only Ctrl-B (the beep toggle) means anything.
void mainact(int fcnnumb) {
  if (fcnnumb == 'b') {
    beepflag = 1 - beepflag;
    return;
  }
  switch (menukey(fcnnumb, mmen)) {
    case 'E': enterq(); break;
    case 'P': prnmenu(); break;
    case 'I': importmenu(); break;
    case 'L': listcalls(); break;
    case 'Q': quit(); break;
    default: beep();
  }
}

}  // namespace

namespace {

// Tells that memory ran out in the middle of something that could not go
// on; the calls stay.  Nothing here asks for memory.
void outofmemory() {
  retmain_w();
  con_clear();
  define_w(1, 10, 10, 70, 14, sclr.et, sclr.eb);
  open_w(1);
  beep();
  ctext_w(1, 1, "ERROR - NOT ENOUGH MEMORY TO FINISH THIS!");
  ctext_w(1, 2, "Your calls are kept.  Save them at Quit, or write");
  ctext_w(1, 3, "their labels to a file, before you add more.");
  ctext_w(1, 5, "Press any key to continue.");
  anykey();
  close_w(1);
  con_clear();
}

}  // namespace

// Memory that runs out anywhere below ends only what was being done: the
// main menu comes back with every call.
void mainloop() {
  for (;;) {
    try {
      int fcnnumb = menuctl(mmen, prstatus);
      con_clear();
      mainact(fcnnumb);
    } catch (const std::bad_alloc&) {
      outofmemory();
    }
  }
}
