#include "platform/replace.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// The permissions of the new file: those of the file it replaces, or the
// usual ones for a new file.
mode_t newmode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The directory part of a path whose last slash is at slash (npos: none).
std::string dirpart(const std::string& path, std::size_t slash) {
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The longest file name the directory dir takes.
std::size_t namemax(const std::string& dir) {
  long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<std::size_t>(n) : NAME_MAX;
}

// Makes a file with a unique name beginning with base; -1 on failure.
int uniquefile(const std::string& base, std::string& name) {
  std::string tmpl = temp_base(base) + temp_mark + "XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd >= 0) name = tmpl;
  return fd;
}

// A unique name beginning with base that is free now; false on failure.
bool uniquename(const std::string& base, std::string& name) {
  int fd = uniquefile(base, name);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

// A lock held on the file open at fd for as long as its open file
// description lives (a read lock, which any open file takes); false when
// the file system has none.
bool holdlock(int fd) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when another open file description holds a lock on the file open
// at fd.
bool heldelsewhere(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// A descriptor of its own for the file open at fd, holding a lock on it;
// -1 when either cannot be had.
int holdfile(int fd) {
  if (fd < 0 || !holdlock(fd)) return -1;
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// True for the letters and digits that mkstemp puts into a name.
bool tempchar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Writes all of n bytes; 0 or the error number.
int writeall(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

// Copies the bytes of one open file into another and syncs the copy; 0 or
// the error number.
int copybytes(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (int e = writeall(out, buf, static_cast<std::size_t>(n))) return e;
  }
  return ::fsync(out) == 0 ? 0 : errno;
}

// Copies a regular file to a new name, for file systems without hard links;
// 0 or the error number.  A copy that fails is removed.
int copyfile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    int e = S_ISDIR(st.st_mode) ? EISDIR : errno ? errno : EINVAL;
    ::close(in);
    return e;
  }
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  int e = copybytes(in, out);
  ::close(in);
  if (::close(out) != 0 && e == 0) e = errno;
  if (e) ::unlink(to.c_str());
  return e;
}

// The replacers whose temporary files exist: when the program ends before
// they are committed or abandoned (a stop signal, a fatal error), their
// files go at exit instead of staying beside the file.
std::vector<replacer*>& pending() {
  static std::vector<replacer*> open;
  return open;
}

// Abandons every pending replace; run at exit.
void dropall() {
  std::vector<replacer*> all = pending();
  for (replacer* r : all) r->abandon();
}

// Counts r among the pending replaces.
void track(replacer* r) {
  auto& p = pending();  // made first, so that it outlives dropall at exit
  static bool hooked = false;
  if (!hooked) std::atexit(dropall);
  hooked = true;
  p.push_back(r);
}

// Takes r out of the pending replaces.
void untrack(replacer* r) {
  auto& p = pending();
  p.erase(std::remove(p.begin(), p.end(), r), p.end());
}

// Errors of link() that mean the file system has no hard links here.
bool nolinks(int e) { return e == EPERM || e == EXDEV || e == EMLINK || e == ENOTSUP || e == ENOSYS; }

}  // namespace

std::string temp_base(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t most = namemax(dirpart(path, slash));
  std::size_t room = most > temp_suffix + 1 ? most - temp_suffix : 1;
  return path.size() - start <= room ? path : path.substr(0, start + room);
}

namespace {

// A temporary file that a killed replace left: its name and how many names
// its file has.
struct leftover {
  std::string name;
  nlink_t links;
};

// The temporary files of the replaces of path that no process holds, in
// order.
std::vector<leftover> leftovers(const std::string& path) {
  std::string base = temp_base(path);
  std::size_t slash = base.find_last_of('/');
  std::string dir = dirpart(base, slash);
  std::string prefix = base.substr(slash == std::string::npos ? 0 : slash + 1) + temp_mark;
  std::error_code ec;
  std::vector<std::string> found;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(), tempchar))
      found.push_back(slash == std::string::npos ? name : base.substr(0, slash + 1) + name);
  }
  std::sort(found.begin(), found.end());
  std::vector<leftover> out;
  for (const std::string& f : found) {
    int fd = ::open(f.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool held = regular && heldelsewhere(fd);
    ::close(fd);
    if (regular && !held) out.push_back({f, st.st_nlink});
  }
  return out;
}

}  // namespace

void sweep_temps(const std::string& path) {
  for (const leftover& f : leftovers(path)) ::unlink(f.name.c_str());
}

std::vector<std::string> sweep_replace(const std::string& path, const std::string& backup) {
  sweep_temps(path);
  std::vector<std::string> left;
  bool placed = false;
  for (const leftover& f : leftovers(backup)) {
    if (f.links > 1 || begins_with(path, f.name)) {
      ::unlink(f.name.c_str());
    } else if (!placed && ::rename(f.name.c_str(), backup.c_str()) == 0) {
      placed = true;
      sync_dir_of(backup);
    } else {
      left.push_back(f.name);
    }
  }
  return left;
}

int keep_copy(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  int e = errno;
  if (!nolinks(e)) return e;
  return copyfile(from, to);
}

void sync_dir_of(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

replacer::replacer(std::string path) : dest(link_target(path)) {}

replacer::~replacer() { abandon(); }

void replacer::letgo() {
  if (tmphold >= 0) ::close(tmphold);
  if (bthold >= 0) ::close(bthold);
  tmphold = bthold = -1;
}

void replacer::abandon() {
  untrack(this);
  if (out) std::fclose(out);
  out = nullptr;
  sealed = false;
  if (!tmp.empty()) ::unlink(tmp.c_str());
  if (!bt.empty()) ::unlink(bt.c_str());
  tmp.clear();
  bt.clear();
  letgo();
}

bool replacer::fail(replace_step s, int e) {
  failed = s;
  err = e;
  return false;
}

bool replacer::open() {
  struct stat st {};
  if (::stat(dest.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail(replace_step::target, S_ISDIR(st.st_mode) ? EISDIR : 0);
  sweep_temps(dest);  // what a killed replace of the file left
  int fd = uniquefile(dest, tmp);
  if (fd < 0) return fail(replace_step::create, errno);
  track(this);
  tmphold = holdfile(fd);
  ::fchmod(fd, newmode(dest));
  out = ::fdopen(fd, "wb");
  if (!out) {
    int e = errno;
    ::close(fd);
    return fail(replace_step::create, e);
  }
  return true;
}

bool replacer::seal() {
  if (sealed) return true;
  if (!out) return false;
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) return fail(replace_step::write, errno ? errno : EIO);
  if (::fsync(::fileno(out)) != 0) return fail(replace_step::sync, errno);
  int rc = std::fclose(out);
  out = nullptr;
  if (rc != 0) return fail(replace_step::close, errno);
  sealed = true;
  return true;
}

bool replacer::unchanged() const { return sealed && same_bytes(tmp, dest); }

std::optional<file_stamp> replacer::stamp() const { return sealed ? stamp_of(tmp) : std::nullopt; }

// Gives the previous file a second name beside the backup; nothing when
// there is no previous file.
bool replacer::linkprev(const std::string& backup) {
  if (!uniquename(backup, bt)) return fail(replace_step::backup, errno);
  int e = keep_copy(dest, bt);
  if (e == 0) {
    int fd = ::open(bt.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bthold = holdfile(fd);
    if (fd >= 0) ::close(fd);
    return true;
  }
  bt.clear();
  if (e == ENOENT) return true;
  return fail(replace_step::backup, e);
}

// Puts the new file in place and the previous one under the backup name.
// Each rename is whole, so the file is always the old or the new one.
bool replacer::swap(const std::string* backup) {
  if (::rename(tmp.c_str(), dest.c_str()) != 0) return fail(replace_step::rename, errno);
  tmp.clear();
  if (bt.empty() || ::rename(bt.c_str(), backup->c_str()) == 0) {
    bt.clear();
    return true;
  }
  int e = errno;
  if (::rename(bt.c_str(), dest.c_str()) == 0) bt.clear();
  return fail(replace_step::rename_backup, e);
}

bool replacer::commit(const std::string* backup) {
  if (!seal()) return false;
  if (backup && !linkprev(*backup)) return false;
  if (!swap(backup)) return false;
  untrack(this);
  letgo();
  sync_dir_of(dest);
  return true;
}
