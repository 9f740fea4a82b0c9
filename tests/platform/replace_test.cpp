// The second name of a file kept by the save: a hard link, or a copy where
// the link cannot be made, never over an existing file, with the real
// reason when it fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/mount.h"
#include "platform/replace.h"
#include "support/harness.h"

namespace {

TEST(keep_copy, links_or_copies_and_never_overwrites) {
  scratch_dir dir;
  tmpmount disk(dir.file("disk"), "size=64k");
  ASSERT_TRUE(disk.mounted());
  write_file(dir.file("QSL.DAT"), "calls");
  write_file(dir.file("disk/QSL.DAT"), "other calls");
  ::chmod(dir.file("disk/QSL.DAT").c_str(), 0640);

  EXPECT_EQ(keep_copy(dir.file("QSL.DAT"), dir.file("QSL.DMG")), 0);  // a link
  EXPECT_TRUE(std::filesystem::equivalent(dir.file("QSL.DAT"), dir.file("QSL.DMG")));
  EXPECT_EQ(keep_copy(dir.file("disk/QSL.DAT"), dir.file("COPY.DMG")), 0);  // across file systems
  EXPECT_EQ(read_file(dir.file("COPY.DMG")), "other calls");
  EXPECT_EQ(std::filesystem::status(dir.file("COPY.DMG")).permissions(), std::filesystem::perms(0640));

  EXPECT_EQ(keep_copy(dir.file("QSL.DAT"), dir.file("COPY.DMG")), EEXIST);
  EXPECT_EQ(read_file(dir.file("COPY.DMG")), "other calls");
  EXPECT_EQ(keep_copy(dir.file("NONE.DAT"), dir.file("NONE.DMG")), ENOENT);
  std::filesystem::create_directory(dir.file("DIR.DAT"));
  EXPECT_EQ(keep_copy(dir.file("DIR.DAT"), dir.file("DIR.DMG")), EISDIR);
  EXPECT_FALSE(std::filesystem::exists(dir.file("DIR.DMG")));
}

// The names in a directory that begin with prefix, in order.
std::vector<std::string> named(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.compare(0, prefix.size(), prefix) == 0) v.push_back(n);
  }
  std::sort(v.begin(), v.end());
  return v;
}

// Starts a child that begins to replace path, writes a little and then is
// killed (kill -9 during a PDF or a save), or stays alive with its replace
// open (a copy still writing) until the parent kills it.
pid_t writer(const std::string& path, bool killed) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    replacer r(path);
    if (!r.open()) _exit(1);
    std::fputs("%PDF-1.4\n", r.file());
    std::fflush(r.file());
    if (killed) kill(getpid(), SIGKILL);
    if (write(ready[1], "y", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  if (!killed && read(ready[0], &c, 1) != 1) return -1;
  if (killed) waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  return pid;
}

// The temporary file of a replace killed before it ended is removed by the
// next replace of the same file, or by a sweep; the one of a replace that
// is still under way (in another process) is left alone.
TEST(sweep_temps, removes_what_killed_replaces_left_and_nothing_in_use) {
  scratch_dir dir;
  const std::string pdf = dir.file("LABELS.PDF");
  pid_t alive = writer(pdf, false);
  ASSERT_GT(alive, 0);
  struct reaper {
    pid_t pid;
    ~reaper() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{alive};
  std::vector<std::string> inuse = named(dir.path(), "LABELS.PDF.~lbx");
  ASSERT_EQ(inuse.size(), 1u);
  ASSERT_GT(writer(pdf, true), 0);
  ASSERT_EQ(named(dir.path(), "LABELS.PDF.~lbx").size(), 2u);

  replacer r(pdf);  // the next PDF under the name
  ASSERT_TRUE(r.open());
  std::fputs("%PDF-1.4\n%%EOF\n", r.file());
  ASSERT_TRUE(r.commit(nullptr));
  EXPECT_EQ(named(dir.path(), "LABELS.PDF.~lbx"), inuse);  // the one in use stayed

  kill(alive, SIGKILL);
  waitpid(alive, nullptr, 0);
  reap.pid = 0;
  write_file(dir.file("LABELS.PDF.BACKUP"), "the operator's own");  // no name of a replace
  sweep_temps(pdf);
  EXPECT_EQ(named(dir.path(), "LABELS.PDF"), (std::vector<std::string>{"LABELS.PDF", "LABELS.PDF.BACKUP"}));
}

// What a save killed among its steps left under the backup's temporary
// names: a second name of a file, or a start of the data file (a copy cut
// short), goes; the previous data file, once the new one was in place,
// takes the backup name as the save would have given it; a second such
// file is left and named.
TEST(sweep_replace, finishes_what_a_killed_save_left_half_done) {
  scratch_dir dir;
  write_file(dir.file("QSL.DAT"), "new calls");
  write_file(dir.file("QSL.BAK"), "older backup");
  write_file(dir.file("QSL.BAK.~lbxAAAAAA"), "old calls");
  write_file(dir.file("QSL.BAK.~lbxBBBBBB"), "other old calls");
  std::filesystem::create_hard_link(dir.file("QSL.DAT"), dir.file("QSL.BAK.~lbxCCCCCC"));
  write_file(dir.file("QSL.BAK.~lbxDDDDDD"), "new ca");
  write_file(dir.file("QSL.DAT.~lbxEEEEEE"), "new cal");
  EXPECT_EQ(sweep_replace(dir.file("QSL.DAT"), dir.file("QSL.BAK")),
            std::vector<std::string>{dir.file("QSL.BAK.~lbxBBBBBB")});
  EXPECT_EQ(named(dir.path(), "QSL."), (std::vector<std::string>{"QSL.BAK", "QSL.BAK.~lbxBBBBBB", "QSL.DAT"}));
  EXPECT_EQ(read_file(dir.file("QSL.BAK")), "old calls");
  EXPECT_EQ(read_file(dir.file("QSL.DAT")), "new calls");
}

}  // namespace
