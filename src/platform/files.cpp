/*
 * Maps DOS-style names onto the Linux file system and does the file work on top of that. host_path
 * swaps a drive letter for the directory its environment variable names, then walks the parts,
 * matching without regard to case where the exact name is absent. Functions that take a typed name
 * go through it; those that take a std::string path use it as it stands, and the rest work on an
 * open stream.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/text.h"

namespace {

// The longest chain of links followed, as the kernel's own limit.
constexpr int max_links = 40;

// True for a name that begins with a drive letter and a colon.
bool has_drive(const std::string& s) {
  // A name of fewer than two characters becomes '\0' here and fails the range test before s[1] is
  // looked at.
  char c = upper(s.size() >= 2 ? s[0] : '\0');
  return c >= 'A' && c <= 'Z' && s[1] == ':';
}

// The directory that LBXDRIVE_<letter> names; none when it is not set.
std::optional<std::string> drive_dir(char letter) {
  std::string var = "LBXDRIVE_";
  var += upper(letter);
  const char* dir = std::getenv(var.c_str());
  // A variable set to nothing counts as unset; otherwise C:X would become X in the current
  // directory.
  if (!dir || !*dir) return std::nullopt;
  return std::string(dir);
}

// Joins a directory and a name with one slash between them.
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The non-empty parts of a name split at slashes and backslashes.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : s) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// True when the directory entry exists (a dangling link counts).
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The first entry of dir, in byte order, whose name differs from name
// only in case.
std::optional<std::string> case_match(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    // readdir has no fixed order, so the smallest match is kept: for qsl.dat, with Qsl.dat and
    // QSL.dat on disk, QSL.dat is the answer every time.
    if (same_but_case(entry, name) && (!best || entry < *best)) best = entry;
  }
  closedir(d);
  return best;
}

// Walks the parts of rest down from base, each part as it exists on disk.
std::string resolve(std::string path, const std::string& rest) {
  for (const std::string& part : split(rest)) {
    std::string next = join(path, part);
    // An exact name wins over one in another case. A part found neither way stays as typed, so a
    // file about to be created gets the name the user gave.
    if (part != "." && part != ".." && !exists(next)) {
      if (auto found = case_match(path, part)) next = join(path, *found);
    }
    path = next;
  }
  return path;
}

// The directory part of a Linux path ("." for a bare name).
std::string parent_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A mode for fopen without the "t" of text mode.
std::string binary_mode(const char* mode) {
  std::string m;
  for (const char* p = mode; *p; ++p)
    if (*p != 't') m += *p;
  return m;
}

// Closes f and fails with EISDIR when it is a directory.
std::FILE* refuse_dir(std::FILE* f) {
  struct stat st;
  // On Linux fopen can open a directory for reading, and only the first read would fail, so the
  // open stream is checked. errno is set after fclose, which may change it.
  if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

}  // namespace

// With LBXDRIVE_C=/srv/c, C:\LOG\A.DAT gives /srv/c/LOG/A.DAT, and so does C:LOG\A.DAT, as there
// is no current directory per drive. A drive without a variable gives none.
std::optional<std::string> host_path(const char* typed) {
  if (!typed) return std::nullopt;
  std::string s = typed;
  if (has_drive(s)) {
    auto dir = drive_dir(s[0]);
    if (!dir) return std::nullopt;
    return resolve(*dir, s.substr(2));
  }
  bool absolute = !s.empty() && (s[0] == '/' || s[0] == '\\');
  return resolve(absolute ? "/" : "", s);
}

std::FILE* open_file(const char* typed, const char* mode) {
  auto path = host_path(typed);
  if (!path || !mode) {
    // With both arguments present, only a drive without a directory can have failed.
    errno = typed && mode ? ENODEV : EINVAL;
    return nullptr;
  }
  return refuse_dir(std::fopen(path->c_str(), binary_mode(mode).c_str()));
}

int remove_file(const char* typed) {
  auto path = host_path(typed);
  if (!path) {
    errno = ENODEV;
    return -1;
  }
  return std::remove(path->c_str());
}

int rename_file(const char* from, const char* to) {
  auto src = host_path(from);
  auto dst = host_path(to);
  if (!src || !dst) {
    errno = ENODEV;
    return -1;
  }
  return std::rename(src->c_str(), dst->c_str());
}

std::uint64_t saturate_bytes(std::uint64_t blocks, std::uint64_t size) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // Dividing keeps the test itself from overflowing.
  if (size != 0 && blocks > most / size) return most;
  return blocks * size;
}

std::uint64_t free_bytes(const char* typed) {
  auto path = host_path(typed);
  if (!path) return 0;
  struct statvfs vfs;
  // A file that does not exist yet is judged by its parent directory's file system. Any other
  // failure gives 0, the same answer as a full drive.
  if (statvfs(path->c_str(), &vfs) != 0 && (errno != ENOENT || statvfs(parent_of(*path).c_str(), &vfs) != 0)) return 0;
  // f_bavail leaves out blocks reserved for root and counts in units of f_frsize, not f_bsize.
  return saturate_bytes(vfs.f_bavail, vfs.f_frsize);
}

std::string link_target(const std::string& path) {
  std::filesystem::path p = path;
  // A ring of links ends after 40 steps with the link then reached; a dangling link gives its
  // missing target.
  for (int i = 0; i < max_links; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) break;
    std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own directory: /a/b pointing to c/d gives /a/c/d.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

file_kind kind_of(const char* typed, int* err) {
  *err = 0;
  auto path = host_path(typed);
  // Here *err stays 0, while path_kind sets it for a missing file as well.
  if (!path) return file_kind::missing;
  return path_kind(*path, nullptr, err);
}

file_kind path_kind(const std::string& path, long long* size, int* err) {
  *err = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *err = errno;
    return errno == ENOENT || errno == ENOTDIR ? file_kind::missing : file_kind::unknown;
  }
  if (size) *size = static_cast<long long>(st.st_size);
  if (S_ISREG(st.st_mode)) return file_kind::regular;
  return S_ISDIR(st.st_mode) ? file_kind::directory : file_kind::other;
}

std::optional<file_stamp> stamp_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return file_stamp{static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

namespace {

// True when the file behind a begins with the bytes of the one behind b,
// read to its end.
bool startswith(std::FILE* a, std::FILE* b) {
  std::vector<char> ba(1 << 16), bb(1 << 16);
  for (;;) {
    // b is read first and a is asked for just as many bytes, so a may be longer; if a ends early,
    // na falls below nb. A piece shorter than the buffer is b's end or a failed read, which ferror
    // tells apart.
    std::size_t nb = std::fread(bb.data(), 1, bb.size(), b);
    std::size_t na = std::fread(ba.data(), 1, nb, a);
    if (na != nb || std::memcmp(ba.data(), bb.data(), nb) != 0) return false;
    if (nb < bb.size()) return !std::ferror(a) && !std::ferror(b);
  }
}

}  // namespace

bool same_bytes(const std::string& a, const std::string& b) {
  file_ptr fa(std::fopen(a.c_str(), "rb")), fb(std::fopen(b.c_str(), "rb"));
  // startswith alone would accept a longer a, so the equal sizes are what make this a test of
  // sameness.
  return fa && fb && stream_size(fa.get()) == stream_size(fb.get()) && startswith(fa.get(), fb.get());
}

bool begins_with(const std::string& path, const std::string& head) {
  file_ptr fa(std::fopen(path.c_str(), "rb")), fb(std::fopen(head.c_str(), "rb"));
  return fa && fb && stream_size(fa.get()) >= stream_size(fb.get()) && startswith(fa.get(), fb.get());
}

// Creating, renaming or removing an entry needs write permission on the directory, not on the
// file.
bool dir_writable(const std::string& path) { return ::access(parent_of(path).c_str(), W_OK) == 0; }

int cut_file(const std::string& path, long long size) {
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

// fsync covers only what has reached the kernel; bytes still in the stream's buffer must be
// flushed before this call.
int sync_file(std::FILE* f) { return ::fsync(::fileno(f)) == 0 ? 0 : errno; }

// Starts the write-out of a range without waiting for it to finish. It is a hint whose result is
// dropped, and no replacement for sync_file; an n of 0 means up to the end of the file.
void start_sync(std::FILE* f, std::uint64_t at, std::uint64_t n) {
  ::sync_file_range(::fileno(f), static_cast<off64_t>(at), static_cast<off64_t>(n), SYNC_FILE_RANGE_WRITE);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  bool ha = ::stat(a.c_str(), &sa) == 0, hb = ::stat(b.c_str(), &sb) == 0;
  // Device and inode decide, so hard links and symbolic links to one file count as the same.
  if (ha && hb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ha != hb) return false;
  std::error_code ea, eb;
  // Neither exists, so the names are compared after links in the existing part of each path are
  // resolved.
  auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

void file_closer::operator()(std::FILE* f) const { std::fclose(f); }

int close_file(file_ptr& f) {
  if (!f) return 0;
  // release empties f first, since fclose ends the stream even when it fails and the deleter must
  // not close it again. The result matters because the last buffered bytes are written here.
  int rc = std::fclose(f.release());
  return rc == 0 ? 0 : errno;
}

std::uint64_t stream_size(std::FILE* f) {
  struct stat st {};
  // Pipes, devices and a null stream give 0 too, just like an empty file.
  if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

int write_pieces(std::FILE* f, std::span<const std::string_view> pieces) {
  errno = 0;
  if (std::fflush(f) != 0) return errno ? errno : EIO;  // what the stream holds goes first
  std::vector<iovec> v;
  try {
    // All the memory is taken here, so no push_back below can throw.
    v.reserve(pieces.size());
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  for (std::string_view p : pieces)
    if (!p.empty()) v.push_back({const_cast<char*>(p.data()), p.size()});
  std::size_t at = 0;
  while (at < v.size()) {
    // writev refuses more than IOV_MAX entries, so a longer list goes out in groups.
    int n = static_cast<int>(std::min<std::size_t>(v.size() - at, IOV_MAX));
    ssize_t r = ::writev(fileno(f), v.data() + at, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Goes past what was written: whole pieces, then a part of the next.
    auto left = static_cast<std::size_t>(r);
    while (at < v.size() && left >= v[at].iov_len) left -= v[at++].iov_len;
    // With pieces of 10 and 20 bytes and 15 written, the first is passed and the second goes on
    // from its byte 5 with 15 left.
    if (left > 0) {
      v[at].iov_base = static_cast<char*>(v[at].iov_base) + left;
      v[at].iov_len -= left;
    }
  }
  return 0;
}

std::size_t read_at(std::FILE* f, void* buf, std::size_t n, std::uint64_t at, int& err) {
  err = 0;
  std::size_t got = 0;
  while (got < n) {
    // pread leaves the file position alone and may return less than asked, hence the loop. A short
    // count with err 0 means the file ended.
    ssize_t r = ::pread(fileno(f), static_cast<char*>(buf) + got, n - got, static_cast<off_t>(at + got));
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  return got;
}
