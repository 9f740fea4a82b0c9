/*
 * Sets up how a run looks and sounds, then shows the opening text. The option reader and the reset
 * both write the shared beepflag and sclr, which later screens draw and beep by. The option reader
 * only picks the colour set; startup applies it with setmain_w before it calls the banner.
 */
#include "labrix/app/frame.h"

#include <cstring>

#include "console/console.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/keys.h"
#include "toolkit/windows.h"

// Each row holds at most 80 characters and its NUL. The prompt has no line end, so the cursor
// stays behind it.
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
  // Starts at 1 to pass over the program name. Only whole arguments match, so "-mb" sets neither
  // option.
  for (int i = 1; i < num; ++i) {
    if (std::strcmp(args[i], "-m") == 0) mono = true;
    if (std::strcmp(args[i], "-M") == 0) mono = true;
    if (std::strcmp(args[i], "-b") == 0) beepflag = 0;
    if (std::strcmp(args[i], "-B") == 0) beepflag = 0;
  }
  sclr = mono ? mono_set : colour_set;
}

// sclr must be set before setmain_w, which is given its colours.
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
