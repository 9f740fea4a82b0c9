#include "labrix/journal.h"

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
#include "labrix/frame.h"
#include "platform/files.h"
#include "toolkit/beep.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

char jname[sidename_room];
std::FILE* jfile = nullptr;
bool jbroken = false;  // reported once; no more writes
bool jforeign = false;  // the file under the name is an old journal kept

// The size of a file, or -1 when there is none.
long long filesz(const char* name) {
  std::optional<std::string> path = host_path(name);
  struct stat st{};
  if (!path || ::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

// Syncs the directory that holds a file, so that a new name lasts.
void syncdirof(const char* name) {
  std::optional<std::string> path = host_path(name);
  if (!path) return;
  std::string dir = std::filesystem::path(*path).parent_path().string();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Tells the operator, once, that the journal cannot be kept.
void jfail(const char* what, int err) {
  journal_close();
  jbroken = true;
  int attr = con_getattr();
  define_w(1, 10, 10, 70, 14, sclr.et, sclr.eb);
  message_w(1, {"WARNING - THE JOURNAL OF TYPED CALLS FAILED!",
                std::string(what) + ": " + std::strerror(err ? err : EIO),
                "Your calls are kept in memory until you save them at Quit.", "",
                "Press any key to continue."});
  con_attr(attr);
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

// Renames an old journal to the first free name .JN1, .JN2, ...
void setaside() {
  char cand[sidename_room];
  int err = EEXIST;
  for (int i = 1; i < 1000; ++i) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".JN%d", i);
    sidename(jname, ext, cand);
    std::optional<std::string> path = host_path(cand);
    struct stat st{};
    if (path && ::lstat(path->c_str(), &st) == 0) continue;
    if (rename_file(jname, cand) == 0) {
      syncdirof(cand);
      return;
    }
    err = errno;
    break;
  }
  jforeign = true;
  jfail("Renaming the old journal", err);
}

// Cuts a part-record off the journal's end, so that new records line up.
void trim(long long size) {
  long long whole = size / static_cast<long long>(recsize) * static_cast<long long>(recsize);
  if (whole == size) return;
  std::optional<std::string> path = host_path(jname);
  if (!path || ::truncate(path->c_str(), static_cast<off_t>(whole)) != 0)
    jfail("Repairing the journal", errno);
}

// Opens the journal for appending.
bool jopen() {
  jfile = open_file(jname, "ab");
  if (!jfile) {
    jfail("Opening the journal", errno);
    return false;
  }
  syncdirof(jname);
  return true;
}

}  // namespace

void journal_open(const char* dname) {
  journal_close();
  jbroken = false;
  jforeign = false;
  sidename(dname, ".JNL", jname);
  long long size = filesz(jname);
  if (size < 0) return;
  long long n = size / static_cast<long long>(recsize);
  if (size == 0) {
    remove_file(jname);
  } else if (n == 0) {
    setaside();
  } else if (askback(n)) {
    rddat(jname, 0);
    trim(size);
  } else {
    setaside();
  }
}

void journal_add(const qsl* rec) {
  if (jbroken || !jname[0]) return;
  if (!jfile && !jopen()) return;
  unsigned char img[recsize];
  recimage(rec, img);
  errno = 0;
  if (std::fwrite(img, 1, recsize, jfile) != recsize || std::fflush(jfile) != 0)
    jfail("Writing the journal", errno);
  else if (::fsync(::fileno(jfile)) != 0)
    jfail("Writing the journal to disk", errno);
}

void journal_clear() {
  journal_close();
  if (jname[0] && !jforeign && filesz(jname) >= 0) {
    remove_file(jname);
    syncdirof(jname);
  }
  jbroken = false;
}

void journal_close() {
  if (jfile) std::fclose(jfile);
  jfile = nullptr;
}

const char* journal_name() { return jname; }
