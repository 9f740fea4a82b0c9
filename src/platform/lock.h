// A lock that one process at a time holds on a file of its own (the data
// file's "NAME.LCK"), as an open file description lock (fcntl F_OFD_SETLK)
// on the whole lock file.  The lock file is never renamed, so the lock
// lasts while the locked file is replaced by renames; the kernel lets go
// of it when its holder ends in any way, so a copy that died never blocks
// the next.  The holder writes its process id into the lock file for the
// next one to name it.
#pragma once

#include <string>

class filelock {
 public:
  enum result { taken, busy, failed };

  filelock() = default;
  filelock(const filelock&) = delete;
  filelock& operator=(const filelock&) = delete;
  ~filelock();

  // Takes the lock on the file at path, made when missing: taken; busy when
  // another holds it (holder() names it); failed with error() set when the
  // lock file cannot be had.
  result take(const std::string& path);
  // Removes the lock file and lets go of the lock; nothing when none held.
  void release();
  // Lets go of the lock and leaves the lock file (a child that goes on
  // without it).
  void drop();

  // Exchanges the locks (held or not) of two lock objects.
  void swap(filelock& other) noexcept;

  bool held() const { return fd >= 0; }
  // The process id the holder wrote into the lock file, 0 when unknown.
  long holder() const { return other; }
  int error() const { return err; }
  const std::string& path() const { return name; }

 private:
  result attempt();

  int fd = -1;
  std::string name;
  long other = 0;
  int err = 0;
};
