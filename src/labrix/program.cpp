#include "labrix/program.h"

#include <cstring>

#include "console/console.h"
#include "labrix/bureau.h"
#include "labrix/chain.h"
#include "labrix/datafile.h"
#include "labrix/entry.h"
#include "labrix/frame.h"
#include "labrix/journal.h"
#include "labrix/menus.h"
#include "labrix/quit.h"
#include "toolkit/beep.h"
#include "toolkit/windows.h"

void lbx_main(int argc, const char* const* argv) {
  cmd(argc, argv);
  origattr = getattr();
  setmain_w(sclr.tx, sclr.bk);
  totrec = 0;
  prbanner();
  numpx = maketbl();
  initchn();
  mksep();
  std::strcpy(datname, "QSL.DAT");
  dfstat = ginfnam(datname);
  if (dfstat == -1) errexit(" ");
  if (dfstat == 1) rddat(datname, 0);
  dfmatch();
  journal_open(datname);
  con_clear();
  mainloop();
}

std::string heldtext(int held, int notsaved) {
  if (held <= 0) return "";
  std::string s = std::to_string(held) + (held == 1 ? " call held, " : " calls held, ");
  return s + (notsaved > 0 ? std::to_string(notsaved) + " not saved" : "all saved");
}

namespace {

// Draws the status row of the main menu in the menu's colours.
void prstatus() {
  std::string s = heldtext(totrec, unsaved());
  if (!s.empty()) ctext(status_row, s.c_str());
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
    case 'Q': quit(); break;
    default: beep();
  }
}

}  // namespace

void mainloop() {
  for (;;) {
    int fcnnumb = menuctl(mmen, prstatus);
    con_clear();
    mainact(fcnnumb);
  }
}
