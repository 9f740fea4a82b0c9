// The data file dialogue: the name asked at start-up, checked, made new.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "labrix/datafile.h"
#include "labrix/frame.h"
#include "platform/files.h"
#include "toolkit/editors.h"
#include "toolkit/keys.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

namespace {

// Turns a name to upper case.
void upcase(char* s) {
  for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

// Dialogue states: ask again, a new file, not a data file, an existing
// data file, a file that cannot be created.
enum { ds_again = 0, ds_new = 1, ds_notdata = 2, ds_data = 3, ds_nocreate = 4 };

// Shows a message in window 0 and leaves it on screen.
void dfmsg(const char* line1) {
  open_w(0);
  ctext_w(0, 1, line1);
  ctext_w(0, 3, "Enter a new file name.");
  retmain_w();
}

// Tests that a new file can be made under the name, leaving nothing behind.
// The test never opens an existing file for writing.
int cancreate(const char* name) {
  std::FILE* f = open_file(name, "wx");
  if (!f) return ds_nocreate;
  std::fclose(f);
  remove_file(name);
  return ds_new;
}

// The questions for a name that does not exist.
int asknew(const char* name) {
  open_w(0);
  ctext_w(0, 2, "This data file does not exist.  Create it? (Y/N): ");
  int status = ds_again;
  if (ynans() == 'Y') {
    status = cancreate(name);
  } else {
    ctext_w(0, 2, "Try another file name? (Y/N): ");
    if (ynans() == 'N') {
      close_w(0);
      errexit("A new or existing data file must be supplied.");
    }
  }
  close_w(0);
  return status;
}

// Acts on a pass's status; true when the dialogue is done.
bool dfact(int status) {
  if (status == ds_notdata) dfmsg("This is not a valid LABRIX type data file.");
  if (status == ds_nocreate) dfmsg("This file can't be created.");
  return status == ds_new || status == ds_data;
}

// One pass of the dialogue over the name in buf; -1 for QUIT, else the
// status.
int dfpass(char* buf, int last) {
  con_color(sclr.it);
  con_back(sclr.ib);
  con_goto(18, 15);
  gline(buf, 40);
  upcase(buf);
  if (std::strcmp(buf, "QUIT") == 0) return -1;
  if (last == ds_notdata || last == ds_nocreate) close_w(0);
  if (ckfile(buf)) return ckftype(buf) ? ds_data : ds_notdata;
  return asknew(buf);
}

}  // namespace

void wtdfs(const char* dftxt) {
  setmain_w(sclr.tx, sclr.bk);
  con_clear();
  con_goto(24, 9);
  con_puts("Enter name of data file.");
  con_goto(3, 23);
  con_puts("Press <ENTER> to accept default file name or type QUIT<ENTER> to exit LABRIX.");
  con_color(sclr.it);
  con_back(sclr.ib);
  con_goto(18, 15);
  con_printf("%40s", "");
  con_goto(18, 15);
  con_puts(dftxt);
}

int ginfnam(char* name) {
  define_w(0, 10, 8, 70, 10, sclr.et, sclr.eb);
  char buf[81];
  std::snprintf(buf, sizeof buf, "%s", name);
  int status = ds_again;
  wtdfs(buf);
  bool done = false;
  while (!done) {
    status = dfpass(buf, status);
    if (status < 0) return -1;
    done = dfact(status);
    retmain_w();
    con_goto(1, 23);
    con_clreol();
    con_goto(20, 23);
    con_puts("Enter a new file name followed by <CR>");
  }
  std::strcpy(name, buf);
  return status == ds_data ? 1 : 0;
}
