// Saving the chain: a new file written beside the data file, the previous
// one kept as the backup, each step whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "console/console.h"
#include "labrix/datafile.h"
#include "labrix/datastream.h"
#include "labrix/frame.h"
#include "platform/files.h"
#include "toolkit/beep.h"
#include "toolkit/keys.h"
#include "toolkit/windows.h"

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
  dfio::stream out(::fdopen(fd, "wb"));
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
  dfio::stream in(std::fopen(from.c_str(), "rb"));
  if (!in.f) return errno;
  dfio::stream out(std::fopen(to.c_str(), "wbx"));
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
