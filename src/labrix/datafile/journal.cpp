#include "labrix/datafile/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "labrix/datafile/datafile.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

std::string jname;    // the journal's path; empty before journal_open
std::string jdname;   // the dname passed to journal_open
std::string jheader;  // the header a journal of this data file begins with
file_ptr jfile;
bool jbroken = false;   // reported once; no more writes
bool jforeign = false;  // the file under the name is not ours to remove
bool jkept = false;     // the journal on the disk is ours and appended to

// The name of the data file as its journal's header records it: the file
// name of the file that is saved (a link's target).
std::string dfilename(const char* dname) {
  std::optional<std::string> path = host_path(dname);
  std::string name = path ? std::filesystem::path(link_target(*path)).filename().string() : "";
  if (name.empty()) name = dname;
  return name.size() > jnl_name_most ? name.substr(0, jnl_name_most) : name;
}

// Tells the operator, once, that the journal cannot be kept.
void jfail(const char* what, int err) {
  journal_close();
  jbroken = true;
  int attr = con_getattr();
  alert_w(10, 10, 70, 14,
          {"WARNING - THE JOURNAL OF TYPED CALLS FAILED!",
           err ? std::string(what) + ": " + std::strerror(err) : std::string(what),
           "Your calls are kept in memory until you save them at Quit.", "", "Press any key to continue."});
  con_attr(attr);
}

// A file under the journal's name that is not this data file's journal,
// or cannot be read: left as it is, and no journal this run.
void leavealone(const char* what, int err) {
  jforeign = true;
  jfail(what, err);
}

// Asks whether to load the calls of an old journal.
bool askback(long long n) {
  define_w(1, 5, 10, 75, 12, sclr.et, sclr.eb);
  open_w(1);
  beep();
  char line[96];
  std::snprintf(line, sizeof line, "%lld call%s typed since the last save %s found in the journal.", n,
                n == 1 ? "" : "s", n == 1 ? "was" : "were");
  ctext_w(1, 1, line);
  ctext_w(1, 3, "Add them back? (Y/N) ");
  char ans = ynans();
  close_w(1);
  return ans == 'Y';
}

// Renames an old journal to the first free name .JN1, .JN2, ... after the
// data file's whole name.
void setaside() {
  int err = EEXIST;
  for (int i = 1; i < 1000; ++i) {
    std::string ext = ".JN" + std::to_string(i);
    std::optional<std::string> cand = sidepath(jdname.c_str(), ext.c_str(), true);
    int e = 0;
    if (!cand) break;
    if (path_kind(*cand, nullptr, &e) != file_kind::missing || link_target(*cand) != *cand) continue;
    if (rename_file(jname.c_str(), cand->c_str()) == 0) {
      sync_dir_of(*cand);
      return;
    }
    err = errno;
    break;
  }
  leavealone("Renaming the old journal", err);
}

// Cuts a part-record off the journal's end, so that new records line up.
void trim(long long size) {
  auto head = static_cast<long long>(jheader.size());
  auto rec = static_cast<long long>(recsize);
  long long whole = head + (size - head) / rec * rec;
  if (whole == size) return;
  if (int e = cut_file(jname, whole)) jfail("Repairing the journal", e);
}

// Offers the records of our journal back; size is the file's size.
void offer(file_ptr f, long long size) {
  long long n = (size - static_cast<long long>(jheader.size())) / static_cast<long long>(recsize);
  if (n == 0) {
    f.reset();
    remove_file(jname.c_str());  // a header, perhaps a torn record: no call
    return;
  }
  if (!askback(n)) {
    f.reset();
    setaside();
    return;
  }
  rdjournal(f.get());
  f.reset();
  jkept = true;
  trim(size);
}

// Looks at the file under the journal's name: our journal is offered, an
// empty or torn start of one removed, anything else left alone.
void examine(long long size) {
  file_ptr f(open_file(jname.c_str(), "rb"));
  if (!f) return leavealone("Reading the journal", errno);
  std::string got(jheader.size(), '\0');
  std::size_t n = std::fread(got.data(), 1, got.size(), f.get());
  if (std::ferror(f.get())) return leavealone("Reading the journal", errno ? errno : EIO);
  got.resize(n);
  if (n == jheader.size() && got == jheader) return offer(std::move(f), size);
  f.reset();
  if (static_cast<long long>(n) == size && jheader.compare(0, n, got) == 0)
    remove_file(jname.c_str());  // a journal cut short in its header
  else
    leavealone("Not the journal of this data file; left alone", 0);
}

// Opens the journal for appending; a new one starts with its header.
bool jopen() {
  if (jname.empty()) {
    jfail("Opening the journal", ENODEV);
    return false;
  }
  jfile.reset(open_file(jname.c_str(), jkept ? "ab" : "wbx"));
  if (!jfile) {
    jfail("Opening the journal", errno);
    return false;
  }
  sync_dir_of(jname);
  if (!jkept && std::fwrite(jheader.data(), 1, jheader.size(), jfile.get()) != jheader.size()) {
    jfail("Writing the journal", errno ? errno : EIO);
    return false;
  }
  jkept = true;
  return true;
}

}  // namespace

void journal_open(const char* dname) {
  journal_close();
  jbroken = jforeign = jkept = false;
  jdname = dname;
  jheader = jnlheader(dfilename(dname));
  std::optional<std::string> path = sidepath(dname, ".JNL", true);
  jname = path ? *path : "";
  if (jname.empty()) return;
  long long size = 0;
  int err = 0;
  switch (path_kind(jname, &size, &err)) {
    case file_kind::missing: return;
    case file_kind::regular: break;
    case file_kind::directory: return leavealone("Reading the journal", EISDIR);
    case file_kind::other: return leavealone("The journal is not a regular file; left alone", 0);
    case file_kind::unknown: return leavealone("Reading the journal", err);
  }
  if (size == 0)
    remove_file(jname.c_str());
  else
    examine(size);
}

void journal_add(const qsl* rec) {
  if (jbroken || jdname.empty()) return;
  if (!jfile && !jopen()) return;
  unsigned char img[recsize];
  recimage(rec, img);
  errno = 0;
  if (std::fwrite(img, 1, recsize, jfile.get()) != recsize || std::fflush(jfile.get()) != 0)
    jfail("Writing the journal", errno ? errno : EIO);
  else if (int e = sync_file(jfile.get()))
    jfail("Writing the journal to disk", e);
}

void journal_clear() {
  journal_close();
  int err = 0;
  if (!jname.empty() && !jforeign && jkept && path_kind(jname, nullptr, &err) == file_kind::regular) {
    remove_file(jname.c_str());
    sync_dir_of(jname);
  }
  jkept = false;
  jbroken = false;
}

void journal_close() { jfile.reset(); }

const char* journal_name() { return jname.c_str(); }
