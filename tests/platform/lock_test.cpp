// The lock of one copy per data file: held against another process, free
// once its holder is gone, never on something that is no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/lock.h"
#include "support/harness.h"

namespace {

// A child process that takes the lock on path and waits to be killed;
// its pid once it holds it, or -1.
pid_t holder(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    filelock lock;
    char c = lock.take(path) == filelock::taken ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  bool held = child > 0 && read(ready[0], &c, 1) == 1 && c == 'y';
  close(ready[0]);
  close(ready[1]);
  return held ? child : -1;
}

TEST(filelock, another_process_is_told_the_holder_until_it_is_gone) {
  scratch_dir dir;
  const std::string path = dir.file("QSL.DAT.LCK");
  pid_t first = holder(path);
  ASSERT_GT(first, 0);
  filelock lock;
  EXPECT_EQ(lock.take(path), filelock::busy);
  EXPECT_EQ(lock.holder(), first);
  EXPECT_FALSE(lock.held());
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(lock.take(path), filelock::taken);  // the file stayed; the lock did not
  EXPECT_EQ(read_file(path), std::to_string(getpid()) + "\n");
  lock.release();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(filelock, a_name_that_is_no_file_cannot_be_a_lock) {
  scratch_dir dir;
  std::filesystem::create_directory(dir.file("QSL.DAT.LCK"));
  filelock lock;
  EXPECT_EQ(lock.take(dir.file("QSL.DAT.LCK")), filelock::failed);
  EXPECT_EQ(lock.error(), EISDIR);
  std::filesystem::create_symlink("elsewhere", dir.file("LINK.LCK"));
  EXPECT_EQ(lock.take(dir.file("LINK.LCK")), filelock::failed);
  EXPECT_EQ(lock.error(), ELOOP);
  EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

}  // namespace
