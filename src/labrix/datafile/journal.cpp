#include "labrix/datafile/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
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

// Counts an image of a journal by its marker: a change is the new record
// and the old one's image.
void countimage(jcount& n, short mark) {
  if (mark == was_mark) {
    --n.typed;
    ++n.changed;
  } else {
    ++(mark == drop_mark ? n.removed : n.typed);
  }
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
// data file's whole name; the name, or empty when it could not be renamed
// (then reported, and the journal left alone).
std::string setaside() {
  int err = EEXIST;
  for (int i = 1; i < 1000; ++i) {
    std::string ext = ".JN" + std::to_string(i);
    std::optional<std::string> cand = sidepath(jdname.c_str(), ext.c_str(), true);
    int e = 0;
    if (!cand) break;
    if (path_kind(*cand, nullptr, &e) != file_kind::missing || link_target(*cand) != *cand) continue;
    if (rename_file(jname.c_str(), cand->c_str()) == 0) {
      sync_dir_of(*cand);
      return *cand;
    }
    err = errno;
    break;
  }
  leavealone("Renaming the old journal", err);
  return "";
}

// Cuts a part-record off the journal's end, so that new records line up.
void trim(long long size) {
  auto head = static_cast<long long>(jheader.size());
  auto rec = static_cast<long long>(recsize);
  long long whole = head + (size - head) / rec * rec;
  if (whole == size) return;
  if (int e = cut_file(jname, whole)) jfail("Repairing the journal", e);
}

// A save writes a record of its own into the journal just before it puts
// the new data file in place: the mark, then the stamp the new data file
// has (its size, the seconds and the nanoseconds of its time, 8 bytes each
// with the low byte first), zeros after it.  Its marker is no call's, so
// the record is never taken for one.
constexpr char save_mark[8] = {'L', 'B', 'X', 'S', 'A', 'V', 'E', 1};
constexpr std::size_t save_at = sizeof save_mark;

void put64(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint64_t get64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The record of a save whose new data file has stamp s.
void saveimage(const file_stamp& s, unsigned char* img) {
  std::memset(img, 0, recsize);
  std::memcpy(img, save_mark, sizeof save_mark);
  put64(img + save_at, s.size);
  put64(img + save_at + 8, static_cast<std::uint64_t>(s.sec));
  put64(img + save_at + 16, static_cast<std::uint64_t>(s.nsec));
}

// True when img is the record of a save; its stamp goes to s.
bool saverecord(const unsigned char* img, file_stamp& s) {
  if (std::memcmp(img, save_mark, sizeof save_mark) != 0 || imagemark(img) == qsl_mark) return false;
  s = {get64(img + save_at), static_cast<std::int64_t>(get64(img + save_at + 8)),
       static_cast<std::int64_t>(get64(img + save_at + 16))};
  return true;
}

// True for a record of zeros alone: room a crash left unwritten.
bool blank(const unsigned char* img) {
  return std::all_of(img, img + recsize, [](unsigned char c) { return c == 0; });
}

// What the records of a journal hold.
struct jrecords {
  std::string calls;      // the images of the calls the data file does not hold, and of their changes
  long long good = 0;     // their count
  jcount n;               // of those, calls typed, changed and removed
  long long damaged = 0;  // records that are no call, no save and not blank
  bool other = false;     // records besides those calls: calls saved, saves, blanks, damage
};

// Sorts the records that follow the header.  A save whose stamp the data
// file has (saved) holds every call before it: those are never offered.
jrecords sortout(const std::string& body, const std::optional<file_stamp>& saved) {
  jrecords r;
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  for (std::size_t at = 0; at + recsize <= body.size(); at += recsize) {
    const unsigned char* img = bytes + at;
    file_stamp s;
    short mark = imagemark(img);
    if (mark == qsl_mark || mark == drop_mark || mark == was_mark) {
      r.calls.append(body, at, recsize);
      ++r.good;
      countimage(r.n, mark);
      continue;
    }
    r.other = true;
    if (saverecord(img, s)) {
      if (saved && s == *saved) {
        r.calls.clear();
        r.good = 0;
        r.n = jcount{};
      }
    } else if (!blank(img)) {
      ++r.damaged;
    }
  }
  return r;
}

// Tells that the journal held records that cannot be read, and where the
// journal as it was found is kept.
void tolddamage(int loaded, long long refused, const std::string& kept) {
  alert_w(10, 10, 70, 15,
          {"WARNING - THE JOURNAL IS DAMAGED!",
           "Records loaded: " + std::to_string(loaded) + "   Records refused: " + std::to_string(refused),
           "The journal as it was found is kept as", kept, "", "Press any key to continue."});
}

// Loads the images of calls, as a journal's records are loaded.
int loadcalls(std::string& calls) {
  file_ptr m(fmemopen(calls.data(), calls.size(), "rb"));
  if (!m) return 0;
  return rdjournal(m.get());
}

// Writes the journal anew with the header and the images of calls: every
// call it holds is one the data file does not.
void rewrite(const std::string& calls) {
  replacer r(jname);
  bool ok = r.open() && std::fwrite(jheader.data(), 1, jheader.size(), r.file()) == jheader.size() &&
            std::fwrite(calls.data(), 1, calls.size(), r.file()) == calls.size() && r.commit(nullptr);
  if (!ok) jfail("Repairing the journal", r.error() ? r.error() : errno ? errno : EIO);
}

// Offers the calls of our journal back that the data file does not hold;
// size is the file's size.  A journal that held records which cannot be
// read is kept as it was found under a name of its own, and the journal
// goes on with the calls loaded alone.
void offer(file_ptr f, long long size) {
  std::string body;
  try {
    body.resize(static_cast<std::size_t>(size) - jheader.size());
  } catch (const std::bad_alloc&) {
    return leavealone("Reading the journal", ENOMEM);
  }
  std::size_t got = std::fread(body.data(), 1, body.size(), f.get());
  bool bad = std::ferror(f.get()) != 0;
  f.reset();
  if (bad) return leavealone("Reading the journal", errno ? errno : EIO);
  body.resize(got);
  std::optional<std::string> data = host_path(jdname.c_str());
  jrecords r = sortout(body, data ? stamp_of(link_target(*data)) : std::nullopt);
  body.clear();
  if (r.good == 0) {
    if (r.damaged == 0) {
      remove_file(jname.c_str());  // no call the data file does not hold
      return;
    }
    std::string kept = setaside();
    if (!kept.empty()) tolddamage(0, r.damaged, kept);
    return;
  }
  if (!askback(r.n)) {
    setaside();
    return;
  }
  std::string kept = r.damaged ? setaside() : "";
  int loaded = loadcalls(r.calls);
  if (r.damaged && kept.empty()) return;  // left alone, as reported
  jkept = true;
  if (r.other)
    rewrite(r.calls);
  else
    trim(size);
  if (r.damaged) tolddamage(loaded, r.damaged, kept);
}

// A file under the journal's name that is not this data file's journal
// (a damaged header, another file's): kept under a name of its own, told
// once, and typed calls go into a new journal.
void notours() {
  std::string kept = setaside();
  if (kept.empty()) return;
  alert_w(10, 10, 70, 15,
          {"WARNING - THE JOURNAL IS DAMAGED!", "It is not this data file's journal; it is kept as", kept,
           "Typed calls go into a new journal.", "", "Press any key to continue."});
}

// Looks at the file under the journal's name: our journal is offered, an
// empty or torn start of one removed, anything else kept aside.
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
    notours();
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

// Appends n images at once, flushed and, unless sync is false, synced;
// false when the journal failed (or is not kept).
bool jwrite(const unsigned char* img, std::size_t n, bool sync = true) {
  if (jbroken || jdname.empty()) return false;
  if (!jfile && !jopen()) return false;
  errno = 0;
  if (std::fwrite(img, 1, n * recsize, jfile.get()) != n * recsize || std::fflush(jfile.get()) != 0) {
    jfail("Writing the journal", errno ? errno : EIO);
    return false;
  }
  if (!sync) return true;
  if (int e = sync_file(jfile.get())) {
    jfail("Writing the journal to disk", e);
    return false;
  }
  return true;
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

void journal_drops(const qsl* const* recs, std::size_t n) {
  constexpr std::size_t chunk = 1024;
  std::vector<unsigned char> img(std::min(n, chunk) * recsize);
  for (std::size_t at = 0; at < n; at += chunk) {
    std::size_t k = std::min(n - at, chunk);
    for (std::size_t i = 0; i < k; ++i) dropimage(recs[at + i], img.data() + i * recsize, drop_mark);
    if (!jwrite(img.data(), k, at + k == n)) return;
  }
}

void journal_change(const qsl* was, const qsl* now) {
  unsigned char img[2 * recsize];
  recimage(now, img);
  dropimage(was, img + recsize, was_mark);
  jwrite(img, 2);
}

void journal_saving(const file_stamp& stamp) {
  if (!jkept || jbroken || jforeign) return;
  if (!jfile && !jopen()) return;
  unsigned char img[recsize];
  saveimage(stamp, img);
  // A record that does not reach the disk leaves the journal as it was:
  // the save goes on, and a crash before the journal is removed would
  // offer the calls again, as it always did.
  if (std::fwrite(img, 1, recsize, jfile.get()) == recsize && std::fflush(jfile.get()) == 0) sync_file(jfile.get());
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
