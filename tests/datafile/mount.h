// A small tmpfs mounted for one test (the tests run as root), to make a
// full disk or a read-only directory.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>

#include <string>

class tmpmount {
 public:
  tmpmount(const std::string& where, const char* opts) : path(where) {
    ::mkdir(path.c_str(), 0755);
    ok = ::mount("tmpfs", path.c_str(), "tmpfs", 0, opts) == 0;
  }
  ~tmpmount() {
    if (ok) ::umount2(path.c_str(), MNT_DETACH);
  }
  tmpmount(const tmpmount&) = delete;
  tmpmount& operator=(const tmpmount&) = delete;

  bool mounted() const { return ok; }
  // Makes the file system read-only; false when it cannot be.
  bool readonly() { return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  std::string path;
  bool ok = false;
};
