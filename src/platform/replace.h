// Replacing a file whole.  The new contents go into a unique temporary
// file beside the file, reach the disk, and take the file's name by one
// rename, so that the file under the name is always the old one or the new
// one, complete.  The previous file can be kept under a second name (a hard
// link, or a copy where the file system has no links), put in place by a
// rename of its own after the new file.
//
// A replace that is neither committed nor abandoned when the program ends
// (a stop signal, a fatal error) has its temporary files removed at exit.
//
// A name that is a symbolic link is replaced through the link: the link
// stays, its target gets the new contents, and the temporary file is made
// in the target's directory.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

// The steps of a replace, to say which one failed.
enum class replace_step {
  none,
  target,         // the file under the name is no regular file (EISDIR
                  // for a directory, 0 for anything else)
  create,         // making the temporary file
  write,          // writing it (the caller's writes and the flush)
  sync,           // getting it onto the disk
  close,          // closing it
  backup,         // making the second name of the previous file
  rename,         // putting the new file in place
  rename_backup,  // putting the previous file under the backup name
};

class replacer {
 public:
  // path: the Linux path of the file to replace (it need not exist).
  explicit replacer(std::string path);
  replacer(const replacer&) = delete;
  replacer& operator=(const replacer&) = delete;
  // Removes the temporary files of a replace that was not committed.
  ~replacer();

  // Makes the temporary file with the permissions of the file it
  // replaces (or the usual ones for a new file); false when it cannot.
  bool open();
  // The temporary file's stream, for the caller's writes.
  std::FILE* file() const { return out; }
  // Flushes, syncs and closes the new file; false when a step fails.
  // commit does it when it was not done.
  bool seal();
  // After seal: true when the new file holds the same bytes as the file
  // it would replace.
  bool unchanged() const;
  // After seal: the stamp the new file will have under the file's name.
  std::optional<file_stamp> stamp() const;
  // Flushes, syncs and closes the new file, keeps the previous file under
  // backup (when given and when there is a previous file), renames the new
  // file into place and syncs the directory.  false at the first failed
  // step, with the files under both names as they were.
  bool commit(const std::string* backup);
  // Removes the temporary files at once, for a caller that is about to end
  // the program.
  void abandon();

  // The failed step and its error number (0 when the step has none).
  replace_step step() const { return failed; }
  int error() const { return err; }
  // The file that is replaced: the path, or the target a link leads to.
  const std::string& target() const { return dest; }

 private:
  bool fail(replace_step s, int e);
  void letgo();
  bool linkprev(const std::string& backup);
  bool swap(const std::string* backup);

  std::string dest;
  std::string tmp;  // the new file while it is written
  std::string bt;   // the previous file's second name before it is the backup
  std::FILE* out = nullptr;
  bool sealed = false;
  int tmphold = -1;  // the locks held on the temporary files
  int bthold = -1;
  replace_step failed = replace_step::none;
  int err = 0;
};

// The temporary files of a replace are named from the file's path: the
// path itself, or its file name cut to leave room in the directory for
// the mark and the six letters or digits that make the name unique
// ("QSL.DAT.~lbxa1B2c3").  While a replace lives it holds a lock on each of
// its temporary files, so that another process can tell them in use.
inline constexpr char temp_mark[] = ".~lbx";
inline constexpr std::size_t temp_suffix = sizeof temp_mark - 1 + 6;
std::string temp_base(const std::string& path);
// Removes the temporary files that replaces of path left when their
// process was killed (kill -9, a power loss): the files under the names a
// replace of path gives them that no process holds.
void sweep_temps(const std::string& path);
// The same for the replaces of path that keep the previous file under
// backup, finishing what such a replace left half done.  A previous file
// under its temporary name is removed when it is a second name of a file,
// or when its bytes begin the file under path (a copy cut short, or the
// replace killed before the new file took the name); else the new file was
// in place, and the previous one takes the backup name, as the replace
// would have given it.  A second such file is left where it is: the names
// of those left, in order.
std::vector<std::string> sweep_replace(const std::string& path, const std::string& backup);

// Gives the file at from a second name to, by a hard link or else by a
// copy on the disk; never replaces an existing to.  0 or the error number
// (ENOENT when from does not exist, EEXIST when to does).
int keep_copy(const std::string& from, const std::string& to);
// Makes the names in the directory that holds path last.  A directory that
// cannot be synced is not an error: the files are complete either way.
void sync_dir_of(const std::string& path);
