#include "labrix/app/frame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/signals.h"
#include "toolkit/beep.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

clr sclr = colour_set;
int origattr = 0x07;
char datname[81] = "QSL.DAT";
int dfstat = 0;

const char bantext[18][81] = {
    "\r\n                         LABRIX  Version 2.00 \r\n\n",
    "      LABRIX sorts the calls of the QSL cards you answer through the\r\n",
    "      QSL bureaus.  Type in your QSOs or import them from an ADIF log\r\n",
    "      or the label files of your contest logger; LABRIX gives every call\r\n",
    "      the country of its QSL bureau from the list in BUREAU.LST, keeps\r\n",
    "      the calls sorted by bureau and call, and prints one label per call,\r\n",
    "      with the calls that have no bureau last under a \"NO BUREAU!\" heading.\r\n",
    "\n",
    "      Labels go to the printer, to a label file, to a comma-delimited\r\n",
    "      file for other programs or to PDF label sheets.  Your calls are\r\n",
    "      kept between runs in a data file (QSL.DAT unless you name another),\r\n",
    "      and the previous data file is kept as a backup (.BAK) at every save.\r\n",
    "\n",
    "      Keep BUREAU.LST up to date with your own bureau's list: see the\r\n",
    "      LABRIX User's Manual.\r\n",
    "\n",
    "                         Press any key to continue. ",
    "",
};

void cmd(int num, const char* const* args) {
  beepflag = 1;
  bool mono = false;
  for (int i = 1; i < num; ++i) {
    if (std::strcmp(args[i], "-m") == 0) mono = true;
    if (std::strcmp(args[i], "-M") == 0) mono = true;
    if (std::strcmp(args[i], "-b") == 0) beepflag = 0;
    if (std::strcmp(args[i], "-B") == 0) beepflag = 0;
  }
  sclr = mono ? mono_set : colour_set;
}

void frame_reset(int beeps) {
  beepflag = beeps;
  sclr = colour_set;
  origattr = 0x07;
  windx[0] = windstr{};
  windx[1] = windstr{};
  setmain_w(sclr.tx, sclr.bk);
}

void prbanner() {
  con_clear();
  for (const char* line : bantext) con_puts(line);
  anykey();
  con_clear();
}

void lbx_exit(int code) {
  con_attr(origattr);
  con_clear();
  con_stop(code);
}

void stopcheck() {
  if (int sig = stop_signal()) con_signalled(sig);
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
