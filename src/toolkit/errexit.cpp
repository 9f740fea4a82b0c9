#include "toolkit/errexit.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "toolkit/beep.h"
#include "toolkit/windows.h"

int origattr = 0x07;

void lbx_exit(int code) {
  con_attr(origattr);
  con_clear();
  con_stop(code);
}

void errexit(const char* msg) {
  close_w(0);
  close_w(1);
  con_attr(origattr);
  con_clear();
  beep();
  ctext(8, msg);
  // A message of more than two rows (a long path in it) keeps its last
  // rows: the closing line goes below them.
  int rows = (static_cast<int>(std::strlen(msg)) + con_cols - 1) / con_cols;
  ctext(std::max(10, 8 + rows), "EXITING PROGRAM!");
  con_goto(1, 20);
  con_stop(255);
}
