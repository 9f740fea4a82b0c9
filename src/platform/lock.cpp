#include "platform/lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Tries, a few times, when the lock file is removed under our hands.
constexpr int max_tries = 8;

// A write lock on the whole file, not waited for.
bool lockfd(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The process id written in the lock file, 0 when there is none.
long readpid(int fd) {
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  return end != buf && pid > 0 ? pid : 0;
}

// Writes our process id into the locked file (for the next one to show).
void writepid(int fd) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%ld\n", static_cast<long>(::getpid()));
  if (::ftruncate(fd, 0) == 0 && n > 0) {
    ssize_t w = ::pwrite(fd, buf, static_cast<std::size_t>(n), 0);
    static_cast<void>(w);  // the id is for messages only
  }
}

// True when fd is still the file under the name (not removed and made
// anew by a holder that let go meanwhile).
bool stillnamed(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

filelock::~filelock() { drop(); }

filelock::result filelock::attempt() {
  int f = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (f < 0) {
    err = errno;
    return failed;
  }
  struct stat st {};
  if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(f);
    return failed;
  }
  if (!lockfd(f)) {
    int e = errno;
    other = readpid(f);
    ::close(f);
    if (e == EAGAIN || e == EACCES) return busy;
    err = e;
    return failed;
  }
  fd = f;
  return taken;
}

filelock::result filelock::take(const std::string& path) {
  release();
  name = path;
  other = 0;
  err = 0;
  for (int i = 0; i < max_tries; ++i) {
    result r = attempt();
    if (r != taken) return r;
    if (stillnamed(fd, name)) {
      writepid(fd);
      return taken;
    }
    drop();
  }
  err = EAGAIN;
  return failed;
}

void filelock::swap(filelock& o) noexcept {
  std::swap(fd, o.fd);
  std::swap(name, o.name);
  std::swap(other, o.other);
  std::swap(err, o.err);
}

void filelock::release() {
  if (fd < 0) return;
  ::unlink(name.c_str());
  drop();
}

void filelock::drop() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
