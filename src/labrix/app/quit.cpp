#include "labrix/app/quit.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/journal.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/keys.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

std::uint64_t (*quit_diskavail)(const char* drive) = diskavail;

namespace {

// The data file's name on the drive the operator chose when its own drive
// had too little room.  The next Quit tests and saves there; datname
// becomes it only once that save succeeded, so a drive that cannot take
// the file never takes the data file's name.
char moved[sizeof datname] = "";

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

// Reads keys until a drive letter A to D, upper-cased and not echoed, or
// ESC.  The scan code of a key without a character code is never taken
// as a letter (F7 to F10 would otherwise answer A to D).
int drivekey() {
  for (;;) {
    int c = con_key();
    if (c == 0) {
      beep();
      con_key();
    } else if (c == pckey::esc) {
      return c;
    } else {
      c = upper(c);
      if (c >= 'A' && c <= 'D') return c;
    }
    beep();
  }
}

// Too little room on the drive tested: the operator names another, which
// the next Quit tests and saves on, or goes back to the main menu with ESC
// (to free some room, or to write labels) and the data file's own drive.
int newdrive() {
  define_w(1, 10, 8, 70, 11, sclr.et, sclr.eb);
  open_w(1);
  beep();
  ctext_w(1, 1, "WARNING - INSUFFICIENT DISK SPACE!");
  ctext_w(1, 4, "Press <ESC> to return to the main menu.");
  ctext_w(1, 3, "Specify another drive to save data file to (A-D): ");  // the cursor stays behind it
  int letter = drivekey();
  const char* colon = std::strchr(datname, ':');
  std::string name = std::string(1, static_cast<char>(letter)) + ":" + (colon ? colon + 1 : datname);
  moved[0] = '\0';
  if (letter != pckey::esc && name.size() < sizeof moved) std::strcpy(moved, name.c_str());
  close_w(1);
  return 0;
}

// Saves into the data file, or into its name on the drive chosen, which
// then becomes the data file's name.  A failed save there leaves the name
// as it was, and the next Quit starts from the data file's own drive.
int save() {
  if (!moved[0]) return wtdata();
  char name[sizeof datname];
  std::strcpy(name, datname);
  dfstate stat = dfstat;
  std::strcpy(datname, moved);
  dfstat = ckfile(datname) ? df_existing : df_new;
  moved[0] = '\0';
  if (wtdata() == 0) return 0;
  std::strcpy(datname, name);
  dfstat = stat;
  return -1;
}

}  // namespace

int quit() {
  con_clear();
  if (totrec <= 0 && unsaved() <= 0) leave();
  define_w(1, 10, 8, 70, 10, sclr.et, sclr.eb);
  open_w(1);
  ctext_w(1, 2, "Save changes? (Y/N) ");
  char ans = dynansesc('Y');
  if (ans == 'N') return nosave();
  close_w(1);
  if (ans == pckey::esc) {
    con_clear();
    return 0;
  }
  std::uint64_t filesize = static_cast<std::uint64_t>(totrec) * recsize;
  std::uint64_t diskfr = quit_diskavail(moved[0] ? moved : datname);
  if (filesize > diskfr) return newdrive();
  if (save() != 0) return 0;
  leave();
}

void quit_reset() { moved[0] = '\0'; }
