#include "toolkit/errexit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "toolkit/beep.h"
#include "toolkit/message.h"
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
  // A message wider than the screen goes on over further rows, broken at a
  // blank (a word longer than a row alone is cut), each row centred; the
  // closing line goes below them.
  std::vector<std::string> rows = wraptext(msg, con_cols);
  if (rows.empty()) rows.emplace_back(msg);
  for (std::size_t i = 0; i < rows.size(); ++i) ctext(8 + static_cast<int>(i), rows[i].c_str());
  ctext(std::max(10, 8 + static_cast<int>(rows.size())), "EXITING PROGRAM!");
  con_goto(1, 20);
  con_stop(255);
}
