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

// What an old journal holds: calls typed, changed and removed.
struct jcount {
  long long typed = 0;
  long long changed = 0;
  long long removed = 0;
};

// Counts the whole images of a journal after its header by marker (a
// change is the new record and the old one's image); f is left after the
// header again.
jcount countimages(std::FILE* f, long hdr) {
  jcount n;
  unsigned char img[recsize];
  while (std::fread(img, 1, recsize, f) == recsize) {
    short mark = imagemark(img);
    if (mark == was_mark) {
      --n.typed;
      ++n.changed;
    } else {
      ++(mark == drop_mark ? n.removed : n.typed);
    }
  }
  std::fseek(f, hdr, SEEK_SET);
  return n;
}

// Asks whether to load the calls of an old journal.  A journal that
// changes or removes calls as well tells every count.
bool askback(const jcount& n) {
  bool edits = n.changed > 0 || n.removed > 0;
  define_w(1, 5, 10, 75, edits ? 13 : 12, sclr.et, sclr.eb);
  open_w(1);
  beep();
  char line[96];
  if (!edits) {
    std::snprintf(line, sizeof line, "%lld call%s typed since the last save %s found in the journal.", n.typed,
                  n.typed == 1 ? "" : "s", n.typed == 1 ? "was" : "were");
    ctext_w(1, 1, line);
    ctext_w(1, 3, "Add them back? (Y/N) ");
  } else {
    std::snprintf(line, sizeof line, "%lld call%s typed, %lld changed and %lld removed since the last save", n.typed,
                  n.typed == 1 ? "" : "s", n.changed, n.removed);
    ctext_w(1, 1, line);
    ctext_w(1, 2, "were found in the journal.");
    ctext_w(1, 4, "Make these changes again? (Y/N) ");
  }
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
  if (!askback(countimages(f.get(), static_cast<long>(jheader.size())))) {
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

namespace {

// Appends n images at once, flushed and synced.
void jwrite(const unsigned char* img, std::size_t n) {
  if (jbroken || jdname.empty()) return;
  if (!jfile && !jopen()) return;
  errno = 0;
  if (std::fwrite(img, 1, n * recsize, jfile.get()) != n * recsize || std::fflush(jfile.get()) != 0)
    jfail("Writing the journal", errno ? errno : EIO);
  else if (int e = sync_file(jfile.get()))
    jfail("Writing the journal to disk", e);
}

// The image of a record taken out under a marker.
void dropimage(const qsl* rec, unsigned char* img, short how) {
  recimage(rec, img);
  auto mark = static_cast<unsigned short>(how);
  img[img_ck] = static_cast<unsigned char>(mark & 0xff);
  img[img_ck + 1] = static_cast<unsigned char>(mark >> 8);
}

}  // namespace

void journal_add(const qsl* rec) {
  unsigned char img[recsize];
  recimage(rec, img);
  jwrite(img, 1);
}

void journal_drop(const qsl* rec) {
  unsigned char img[recsize];
  dropimage(rec, img, drop_mark);
  jwrite(img, 1);
}

void journal_change(const qsl* was, const qsl* now) {
  unsigned char img[2 * recsize];
  recimage(now, img);
  dropimage(was, img + recsize, was_mark);
  jwrite(img, 2);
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
