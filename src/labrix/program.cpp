#include "labrix/program.h"

#include "console/console.h"
#include "labrix/chain.h"
#include "labrix/frame.h"
#include "toolkit/windows.h"

void lbx_main(int argc, const char* const* argv) {
  cmd(argc, argv);
  origattr = getattr();
  setmain_w(sclr.tx, sclr.bk);
  totrec = 0;
  prbanner();
  initchn();
  mksep();
  con_clear();
  lbx_exit(0);
}
