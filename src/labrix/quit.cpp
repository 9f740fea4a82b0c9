#include "labrix/quit.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "labrix/chain.h"
#include "labrix/datafile.h"
#include "labrix/frame.h"
#include "labrix/journal.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/keys.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

std::uint32_t (*quit_diskavail)(const char* drive) = diskavail;

namespace {

// Ends the program normally: the journal removed (the calls were saved, or
// the operator chose to drop them) and the data file's lock let go.
[[noreturn]] void leave() {
  journal_clear();
  dfunlock();
  lbx_exit(0);
}

// The operator declined to save: ends the program when sure, else back to
// the menu.
int nosave() {
  ctext_w(1, 2, "Are you sure? (Y/N) ");
  char ans = ynans();
  close_w(1);
  if (ans == 'Y') leave();
  con_clear();
  return 0;
}

// Reads keys until a drive letter A to D, upper-cased and not echoed.  The
// scan code of a key without a character code is never taken as a letter
// (F7 to F10 would otherwise answer A to D).
char drivekey() {
  for (;;) {
    int c = con_key();
    if (c == 0) {
      beep();
      con_key();
    } else {
      c = upper(c);
      if (c >= 'A' && c <= 'D') return static_cast<char>(c);
    }
    beep();
  }
}

// Too little room on the data file's drive: the operator names another.
int newdrive() {
  define_w(1, 10, 8, 70, 11, sclr.et, sclr.eb);
  open_w(1);
  beep();
  ctext_w(1, 1, "WARNING - INSUFFICIENT DISK SPACE!");
  ctext_w(1, 3, "Specify another drive to save data file to (A-D): ");
  char letter = drivekey();
  const char* colon = std::strchr(datname, ':');
  std::string name = std::string(1, letter) + ":" + (colon ? colon + 1 : datname);
  if (name.size() < sizeof datname) std::strcpy(datname, name.c_str());
  dfstat = ckfile(datname);
  close_w(1);
  return 0;
}

}  // namespace

int quit() {
  con_clear();
  if (totrec <= 0) leave();
  define_w(1, 10, 8, 70, 10, sclr.et, sclr.eb);
  open_w(1);
  ctext_w(1, 2, "Save changes? (Y/N) ");
  if (dynans('Y') == 'N') return nosave();
  close_w(1);
  std::uint64_t filesize = static_cast<std::uint64_t>(totrec) * recsize;
  std::uint64_t diskfr = quit_diskavail(datname);
  if (filesize > diskfr) return newdrive();
  if (wtdata() != 0) return 0;
  leave();
}
