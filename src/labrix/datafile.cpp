#include "labrix/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "labrix/frame.h"
#include "labrix/lookup.h"
#include "platform/files.h"
#include "toolkit/beep.h"
#include "toolkit/editors.h"
#include "toolkit/keys.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

namespace {

// Records stream through a large stdio buffer: a million records load and
// save in a few seconds.
constexpr std::size_t iobuf_size = std::size_t{1} << 20;

// Where a read buffer starts: on a page boundary.  The kernel copies a
// file into a buffer that starts a few bytes past one (as every large
// block from malloc does) at a third of the speed.
constexpr std::size_t page_size = 4096;

// The first page boundary at or after p.
char* onpage(char* p) {
  auto addr = reinterpret_cast<std::uintptr_t>(p);
  return p + (page_size - addr % page_size) % page_size;
}

// A stdio stream with its own large buffer, closed when dropped.
struct stream {
  std::FILE* f = nullptr;
  std::unique_ptr<char[]> buf;

  explicit stream(std::FILE* file) : f(file) {
    if (!f) return;
    buf.reset(new char[iobuf_size + page_size - 1]);
    std::setvbuf(f, onpage(buf.get()), _IOFBF, iobuf_size);
  }
  stream(const stream&) = delete;
  stream& operator=(const stream&) = delete;
  ~stream() {
    if (f) std::fclose(f);
  }
  // Closes the stream; 0 or the error of the close.
  int close() {
    int rc = std::fclose(f);
    f = nullptr;
    return rc == 0 ? 0 : errno;
  }
};

// Copies a text into an image field, zeros behind it.
void puttext(unsigned char* img, std::size_t off, const char* text, std::size_t width) {
  std::memcpy(img + off, text, strnlen(text, width - 1));
}

// Copies an image field into a text, kept within the field's width.
void gettext(const unsigned char* img, std::size_t off, char* text, std::size_t width) {
  std::size_t len = strnlen(reinterpret_cast<const char*>(img + off), width - 1);
  std::memcpy(text, img + off, len);
  std::memset(text + len, 0, width - len);
}

// Turns a name to upper case.
void upcase(char* s) {
  for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

// Where the file-name part of a name starts: after the last "/", "\" or
// drive colon.
const char* filepart(const char* name) {
  const char* part = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') part = p + 1;
  return part;
}

// Two names equal but for case (the file names find each other so).
bool sameword(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

}  // namespace

void recimage(const qsl* rec, unsigned char* img) {
  std::memset(img, 0, recsize);
  puttext(img, img_call, rec->call, sizeof rec->call);
  puttext(img, img_q1, rec->q1, sizeof rec->q1);
  puttext(img, img_q2, rec->q2, sizeof rec->q2);
  puttext(img, img_q3, rec->q3, sizeof rec->q3);
  puttext(img, img_q4, rec->q4, sizeof rec->q4);
  puttext(img, img_cty, rec->cty, sizeof rec->cty);
  auto ck = static_cast<unsigned short>(rec->ck);
  img[img_ck] = static_cast<unsigned char>(ck & 0xff);
  img[img_ck + 1] = static_cast<unsigned char>(ck >> 8);
}

void imagerec(const unsigned char* img, qsl* rec) {
  gettext(img, img_call, rec->call, sizeof rec->call);
  gettext(img, img_q1, rec->q1, sizeof rec->q1);
  gettext(img, img_q2, rec->q2, sizeof rec->q2);
  gettext(img, img_q3, rec->q3, sizeof rec->q3);
  gettext(img, img_q4, rec->q4, sizeof rec->q4);
  gettext(img, img_cty, rec->cty, sizeof rec->cty);
  rec->ck = imagemark(img);
}

short imagemark(const unsigned char* img) {
  return static_cast<short>(img[img_ck] | img[img_ck + 1] << 8);
}

void sidename(const char* name, const char* ext, char* out) {
  std::size_t keep = std::strlen(name);
  if (const char* dot = std::strchr(filepart(name), '.')) keep = static_cast<std::size_t>(dot - name);
  if (keep > 80) keep = 80;
  std::snprintf(out, sidename_room, "%.*s%s", static_cast<int>(keep), name, ext);
  if (sameword(out, name)) std::snprintf(out, sidename_room, "%.80s%s", name, ext);
}

// ---- The dialogue -------------------------------------------------------

namespace {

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

int ckftype(const char* fname) {
  std::FILE* f = open_file(fname, "rb");
  if (!f) return 0;
  unsigned char img[recsize];
  bool whole = std::fread(img, 1, recsize, f) == recsize;
  std::fclose(f);
  return whole && imagemark(img) == qsl_mark ? 1 : 0;
}

// ---- Loading ------------------------------------------------------------

namespace {

// What a load met besides good records.
struct tally {
  int loaded = 0;
  int refused = 0;  // records without the marker 1234
  bool partial = false;  // a part-record at the end
  int err = 0;  // a read error
  bool nomem = false;
};

// Tells that an import ran out of memory; what was loaded stays.
void nomemory() {
  define_w(1, 10, 11, 70, 13, sclr.et, sclr.eb);
  open_w(1);
  beep();
  ctext_w(1, 1, "Insufficient memory for this many calls!");
  ctext_w(1, 3, "Press any key to continue.");
  anykey();
  close_w(1);
}

// Tells what a damaged file gave.
void damaged(const tally& t) {
  define_w(1, 10, 10, 70, 14, sclr.et, sclr.eb);
  open_w(1);
  beep();
  char line[96];
  ctext_w(1, 1, "WARNING - THE DATA FILE IS DAMAGED!");
  std::snprintf(line, sizeof line, "Records loaded: %d   Records refused: %d", t.loaded, t.refused);
  ctext_w(1, 2, line);
  if (t.err)
    std::snprintf(line, sizeof line, "Reading stopped: %.40s", std::strerror(t.err));
  else
    std::snprintf(line, sizeof line, "%s", t.partial ? "Its last record is incomplete and was dropped." : "");
  ctext_w(1, 3, line);
  ctext_w(1, 5, "Press any key to continue.");
  anykey();
  close_w(1);
}

// Stores one image as a record; false when no record could be had.
bool loadone(const unsigned char* img, int reserve, tally& t) {
  qsl* rec = newrec(reserve);
  if (!rec) return false;
  imagerec(img, rec);
  if (rec->ck != qsl_mark) {
    freerec(rec);
    ++t.refused;
    return true;
  }
  putcty(rec->cty, sizeof rec->cty, rec->call);
  store(rec);
  if (++t.loaded % 10 == 0) {
    con_goto(18, 3);
    con_printf("Records read: %d", t.loaded);
  }
  return true;
}

// Reads records from the stream until its end or until memory runs out.
void loadall(std::FILE* f, int who, tally& t) {
  int reserve = who == 0 ? 3 : 4;
  unsigned char img[recsize];
  for (;;) {
    std::size_t n = std::fread(img, 1, recsize, f);
    if (n < recsize) {
      t.partial = n > 0;
      if (std::ferror(f)) t.err = errno ? errno : EIO;
      return;
    }
    if (!loadone(img, reserve, t)) {
      if (who == 0) errexit("Insufficient memory to hold this many records!\n");
      t.nomem = true;
      return;
    }
  }
}

}  // namespace

int rddat(const char* name, int who) {
  stream in(open_file(name, "rb"));
  if (!in.f) errexit("ERROR  opening data file in function RDDAT");
  retmain_w();
  con_clear();
  define_w(1, 15, 11, 65, 13, sclr.it, sclr.ib);
  open_w(1);
  ctext_w(1, 1, "** Reading Data File **");
  tally t;
  loadall(in.f, who, t);
  in.close();
  close_w(1);
  if (t.nomem) nomemory();
  if (t.refused || t.partial || t.err) damaged(t);
  return t.loaded;
}

// ---- Saving -------------------------------------------------------------

namespace {

// The files of one save, as Linux paths, and what went wrong.
struct saving {
  std::string data;  // the data file
  std::string bak;   // its backup
  std::string tmp;   // the new data file, written first
  std::string bt;    // the new backup, made beside before it takes its name
  const char* what = nullptr;
  int err = 0;

  bool fail(const char* step, int e) {
    what = step;
    err = e;
    return false;
  }
};

// Resolves the names of the data file and its backup.
bool savepaths(saving& s) {
  char bak[sidename_room];
  sidename(datname, ".BAK", bak);
  std::optional<std::string> data = host_path(datname);
  std::optional<std::string> b = host_path(bak);
  if (!data || !b) return s.fail("The drive of the data file cannot be reached", 0);
  s.data = *data;
  s.bak = *b;
  return true;
}

// The permissions of the new file: those of the file it replaces, or the
// usual ones for a new file.
mode_t newmode(const std::string& data) {
  struct stat st{};
  if (::stat(data.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes a file with a unique name beginning with base; -1 on failure.
int uniquefile(const std::string& base, std::string& name) {
  std::string tmpl = base + ".XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd >= 0) name = tmpl;
  return fd;
}

// Writes every call record of the chain; false on a write error.
bool writechain(std::FILE* f, saving& s) {
  unsigned char img[recsize];
  int count = 0;
  for (const qsl* r = head->next; r != tail; r = r->next) {
    if (r->ck != qsl_mark) {
      ::unlink(s.tmp.c_str());
      close_w(1);
      errexit("Pointer error in routine WTDATA!");
    }
    if (r == sep) continue;
    recimage(r, img);
    if (std::fwrite(img, 1, recsize, f) != recsize) return s.fail("Writing the data file", errno);
    if (++count % 10 == 0) {
      con_goto(16, 3);
      con_printf("Records saved: %d", count);
    }
  }
  return true;
}

// Writes the chain into a new file beside the data file and makes sure it
// is on the disk.
bool writetmp(saving& s) {
  int fd = uniquefile(s.data, s.tmp);
  if (fd < 0) return s.fail("Creating the new data file", errno);
  ::fchmod(fd, newmode(s.data));
  stream out(::fdopen(fd, "wb"));
  if (!out.f) {
    int e = errno;
    ::close(fd);
    return s.fail("Creating the new data file", e);
  }
  if (!writechain(out.f, s)) return false;
  if (std::fflush(out.f) != 0) return s.fail("Writing the data file", errno);
  if (::fsync(::fileno(out.f)) != 0) return s.fail("Writing the data file to disk", errno);
  if (int e = out.close()) return s.fail("Closing the data file", e);
  return true;
}

// Copies a file, for file systems without hard links; 0 or the error.
int copyfile(const std::string& from, const std::string& to) {
  stream in(std::fopen(from.c_str(), "rb"));
  if (!in.f) return errno;
  stream out(std::fopen(to.c_str(), "wbx"));
  if (!out.f) return errno;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.f)) > 0)
    if (std::fwrite(buf, 1, n, out.f) != n) return errno;
  if (std::ferror(in.f)) return EIO;
  if (std::fflush(out.f) != 0 || ::fsync(::fileno(out.f)) != 0) return errno;
  return out.close();
}

// Makes a second name for the present data file beside the backup, by a
// hard link or else by a copy; nothing when there is no data file.
bool linkbak(saving& s) {
  int fd = uniquefile(s.bak, s.bt);
  if (fd < 0) return s.fail("Making the backup file", errno);
  ::close(fd);
  ::unlink(s.bt.c_str());
  if (::link(s.data.c_str(), s.bt.c_str()) == 0) return true;
  int e = errno;
  if (e == ENOENT) {
    s.bt.clear();
    return true;
  }
  if (e == EPERM || e == EXDEV || e == EMLINK || e == ENOTSUP || e == ENOSYS) {
    e = copyfile(s.data, s.bt);
    if (e == 0) return true;
  }
  return s.fail("Making the backup file", e);
}

// Puts the new file in place and the previous one under the backup name.
// Each rename is whole, so the data file is always the old or the new one.
bool replace(saving& s) {
  if (::rename(s.tmp.c_str(), s.data.c_str()) != 0) return s.fail("Replacing the data file", errno);
  s.tmp.clear();
  if (s.bt.empty() || ::rename(s.bt.c_str(), s.bak.c_str()) == 0) {
    s.bt.clear();
    return true;
  }
  int e = errno;
  if (::rename(s.bt.c_str(), s.data.c_str()) == 0) s.bt.clear();
  return s.fail("Replacing the backup file", e);
}

// Makes the renames lasting.  The files are complete either way, so a
// directory that cannot be synced is not an error.
void syncdir(const std::string& data) {
  std::string dir = std::filesystem::path(data).parent_path().string();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Removes what a failed save left behind.
void cleanup(const saving& s) {
  if (!s.tmp.empty()) ::unlink(s.tmp.c_str());
  if (!s.bt.empty()) ::unlink(s.bt.c_str());
}

// Tells the operator that the save failed and what is kept.
void savefail(const saving& s) {
  close_w(1);
  define_w(1, 10, 10, 70, 14, sclr.et, sclr.eb);
  open_w(1);
  beep();
  char line[128];
  if (s.err)
    std::snprintf(line, sizeof line, "%s: %s", s.what, std::strerror(s.err));
  else
    std::snprintf(line, sizeof line, "%s", s.what);
  line[61] = 0;
  ctext_w(1, 1, "ERROR - THE DATA FILE COULD NOT BE SAVED!");
  ctext_w(1, 2, line);
  ctext_w(1, 3, "The previous data file is unchanged; your calls are kept.");
  ctext_w(1, 5, "Press any key to continue.");
  anykey();
  close_w(1);
}

// The steps of a save, each only when the one before succeeded.
bool savefiles(saving& s) {
  if (!savepaths(s) || !writetmp(s)) return false;
  if (dfstat == 1 && !linkbak(s)) return false;
  if (!replace(s)) return false;
  syncdir(s.data);
  return true;
}

}  // namespace

int wtdata() {
  retmain_w();
  con_clear();
  define_w(1, 15, 11, 65, 13, sclr.it, sclr.ib);
  open_w(1);
  ctext_w(1, 1, "** Saving Data File **");
  saving s;
  if (!savefiles(s)) {
    cleanup(s);
    savefail(s);
    return -1;
  }
  close_w(1);
  con_clear();
  return 0;
}
