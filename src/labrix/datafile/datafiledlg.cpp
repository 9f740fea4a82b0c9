// The data file dialogue: the name asked at start-up, checked, made new.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "labrix/datafile/datafile.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/replace.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/errexit.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

namespace {

// Turns a name to upper case.
void upcase(char* s) {
  for (; *s; ++s) *s = upper(*s);
}

// Dialogue states: ask again, a new file, not a data file, an existing
// data file, a file that cannot be created; and the names refused with a
// window left on screen: a directory, a file that is no regular file, a
// file that cannot be read, a data file in use by another copy, a data
// file whose lock cannot be made, a data file whose lock file is there but
// cannot be opened.
enum {
  ds_again = 0,
  ds_new = 1,
  ds_notdata = 2,
  ds_data = 3,
  ds_nocreate = 4,
  ds_dir = 5,
  ds_special = 6,
  ds_noread = 7,
  ds_inuse = 8,
  ds_nolock = 9,
  ds_lockshut = 10,
};

// The lock this copy holds on its data file, from the dialogue to the end,
// and the lock of another name for it while a save there is under way.
filelock dflock;
filelock dfnext;
// The second line of the window of a refused name (a reason, a process).
std::string dfwhy;

// Shows a message in window 0 and leaves it on screen.
void dfmsg(const char* line1, const std::string& line2 = "") {
  open_w(0);
  ctext_w(0, 1, line1);
  if (!line2.empty()) ctext_w(0, 2, line2.c_str());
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
      dflock.release();
      errexit("A new or existing data file must be supplied.");
    }
  }
  close_w(0);
  return status;
}

// The first line of the window of each refused name, by status.
const char* refusal(int status) {
  switch (status) {
    case ds_notdata: return "This is not a valid LABRIX type data file.";
    case ds_nocreate: return "This file can't be created.";
    case ds_dir: return "This file is a directory.";
    case ds_special: return "This file is not a regular file.";
    case ds_noread: return "This file can't be read.";
    case ds_inuse: return "This data file is in use by another copy of LABRIX.";
    case ds_nolock: return "The lock file of this data file can't be made.";
    case ds_lockshut: return "The lock file of this data file can't be opened.";
    default: return nullptr;
  }
}

// Acts on a pass's status; true when the dialogue is done.
bool dfact(int status) {
  if (const char* line1 = refusal(status)) dfmsg(line1, dfwhy);
  return status == ds_new || status == ds_data;
}

// The lock file's name and why it cannot be had, for the window.
std::string lockwhy(const std::string& path, int err) {
  return visible(std::filesystem::path(path).filename().string()) + ": " + std::strerror(err);
}

// A lock the file system cannot give (it has no locks, or no room for the
// lock file): the operator is warned and goes on without it, or names
// another file; the status kept, or ask again.
int lockless(const std::string& path, int err, int status) {
  define_w(1, 10, 8, 70, 12, sclr.et, sclr.eb);
  open_w(1);
  beep();
  ctext_w(1, 1, "WARNING - THIS DATA FILE CAN'T BE LOCKED!");
  ctext_w(1, 2, lockwhy(path, err).c_str());
  ctext_w(1, 3, "Another copy of LABRIX could use it at the same time.");
  ctext_w(1, 5, "Go on without the lock? (Y/N): ");
  char ans = ynans();
  close_w(1);
  return ans == 'Y' ? status : ds_again;
}

// Takes the lock on the named data file; status kept when it is had.  A
// directory where no lock file can be made (read-only, not ours, not
// there) is one where this copy writes nothing either, so it goes on
// without a lock.  A lock file that is there but cannot be opened in a
// directory this copy may write in (another user's, or immutable) is
// refused: another copy may hold the data file.
int lockdf(const char* name, int status) {
  std::optional<std::string> path = sidepath(name, ".LCK", true);
  if (!path) return status;
  switch (dflock.take(*path)) {
    case filelock::taken: return status;
    case filelock::busy:
      if (dflock.holder() > 0) dfwhy = "(process " + std::to_string(dflock.holder()) + ")";
      return ds_inuse;
    case filelock::failed: break;
  }
  int e = dflock.error();
  if (e == EROFS || e == ENOENT || e == ENOTDIR) return status;
  if (e == EACCES || e == EPERM) {
    if (!dir_writable(*path)) return status;
    dfwhy = lockwhy(*path, e);
    return ds_lockshut;
  }
  if (e == ENOLCK || e == ENOSPC || e == EDQUOT) return lockless(*path, e, status);
  dfwhy = std::strerror(e);
  return ds_nolock;
}

// A name that does not exist: in use by another copy that will make it,
// else the questions, the lock kept only for a new file.
int newfile(const char* name) {
  int status = lockdf(name, ds_new);
  if (status != ds_new) return status;
  status = asknew(name);
  if (status != ds_new) dflock.release();
  return status;
}

// The status of a name as the file system has it: a data file or not, a
// new file, or a name refused for what it is.
int dfcheck(const char* name) {
  int err = 0;
  switch (kind_of(name, &err)) {
    case file_kind::missing: return newfile(name);
    case file_kind::directory: return ds_dir;
    case file_kind::other: return ds_special;
    case file_kind::unknown: dfwhy = std::strerror(err); return ds_noread;
    case file_kind::regular: break;
  }
  if (ckfile(name)) return ckftype(name) ? ds_data : ds_notdata;
  dfwhy = std::strerror(errno ? errno : EACCES);
  return ds_noread;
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
  if (refusal(last)) close_w(0);
  dfwhy.clear();
  int status = dfcheck(buf);
  return status == ds_data ? lockdf(buf, status) : status;
}

// Removes what saves of the data file name that were killed before they
// ended left beside it, or puts the previous data file under the backup
// name as such a save would have; a second previous data file is named:
// its only copy, kept.
void sweep(const char* name) {
  std::optional<std::string> data = host_path(name);
  std::optional<std::string> bak = sidepath(name, ".BAK", false);
  if (!data) return;
  std::string target = link_target(*data);
  if (!bak) return sweep_temps(target);
  std::vector<std::string> left = sweep_replace(target, *bak);
  if (left.empty()) return;
  std::string more = left.size() > 1 ? "(and " + std::to_string(left.size() - 1) + " more beside it)" : "";
  alert_w(10, 10, 70, 15,
          {"WARNING - A SAVE THAT WAS STOPPED LEFT A FILE!", "The data file as it was before that save is kept as",
           left.front(), more, "", "Press any key to continue."});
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

dfstate ginfnam(char* name) {
  dflock.release();
  define_w(0, 10, 8, 70, 10, sclr.et, sclr.eb);
  char buf[81];
  std::snprintf(buf, sizeof buf, "%s", name);
  int status = ds_again;
  wtdfs(buf);
  bool done = false;
  while (!done) {
    status = dfpass(buf, status);
    if (status < 0) return df_gaveup;
    done = dfact(status);
    retmain_w();
    con_goto(1, 23);
    con_clreol();
    con_goto(20, 23);
    con_puts("Enter a new file name followed by <CR>");
  }
  std::strcpy(name, buf);
  sweep(buf);
  return status == ds_data ? df_existing : df_new;
}

void dfunlock() {
  dfnext.release();
  dflock.release();
}

long dfrelock(const char* name) {
  dfnext.release();
  if (!dflock.held()) return 0;
  std::optional<std::string> path = sidepath(name, ".LCK", true);
  if (!path || *path == dflock.path()) return 0;
  // Nowhere to lock (failed): as the dialogue, go on.
  if (dfnext.take(*path) == filelock::busy) return dfnext.holder() > 0 ? dfnext.holder() : -1;
  return 0;
}

void dfrelocked(bool saved) {
  if (saved && dfnext.held()) dflock.swap(dfnext);
  dfnext.release();
}
