// A file system that gives no lock: without locks at all (ENOLCK, met by
// a seccomp filter that fails the lock's fcntl in a child process, as
// strace -e inject would) or without a free inode for the lock file (a
// tmpfs whose inodes are all used; root only).  The operator is told why
// and goes on without the lock, or names another file.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <fcntl.h>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>

#include "datafile/dffix.h"
#include "datafile/mount.h"
#include "limits/child.h"

namespace {

// From here on, every fcntl that sets an open file description lock fails
// with ENOLCK in this process.
bool fail_locks() {
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog prog{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

class lockless_test : public df_test {
 protected:
  // Runs the dialogue on name with the keys typed; the screen as the keys
  // ran out, and the dialogue's result as "result N" when it ended first.
  // With nolocks the child's locks fail with ENOLCK.
  std::string dialogue(const char* name, const std::string& typed, bool nolocks) {
    pid_t pid = start_child([&] {
      if (nolocks && !fail_locks()) _exit(99);
      keys.type(typed);
      char buf[81];
      std::snprintf(buf, sizeof buf, "%s", name);
      std::string out;
      try {
        out = "result " + std::to_string(ginfnam(buf)) + "\n" + screen_dump();
      } catch (const keys_exhausted&) {
        out = screen_dump();
      }
      write_file(dir.file("screen.txt"), out);
    });
    std::string status = status_text(wait_child(pid, 30));
    if (status == "exit 99") return "no seccomp";
    EXPECT_EQ(status, "exit 0");
    return read_file(dir.file("screen.txt"));
  }
  // Row r (1 to 25) of a screen dump, without its blanks at either end.
  static std::string row(const std::string& screen, int r) {
    std::size_t at = 0;
    for (int i = 1; i < r && at != std::string::npos; ++i) at = screen.find('\n', at) + 1;
    std::string line = screen.substr(at, screen.find('\n', at) - at);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }
};

}  // namespace

TEST_F(lockless_test, without_locks_the_operator_is_warned_and_chooses) {
  write_file("QSL.DAT", image("DL1A"));
  std::string shown = dialogue("QSL.DAT", "\r", true);
  if (shown == "no seccomp") GTEST_SKIP() << "seccomp filters are not allowed here";
  EXPECT_EQ(row(shown, 8), "WARNING - THIS DATA FILE CAN'T BE LOCKED!") << shown;
  EXPECT_EQ(row(shown, 9), "QSL.DAT.LCK: No locks available");
  EXPECT_EQ(row(shown, 10), "Another copy of LABRIX could use it at the same time.");
  EXPECT_EQ(row(shown, 12), "Go on without the lock? (Y/N):");
  shown = dialogue("QSL.DAT", "\rY", true);
  EXPECT_EQ(row(shown, 1), "result 1") << shown;  // the data file, without a lock
  shown = dialogue("QSL.DAT", "\rN", true);
  EXPECT_EQ(row(shown, 8), "");  // the warning gone; the name asked again
  EXPECT_EQ(row(shown, 23), "Enter a new file name followed by <CR>") << shown;
}

TEST_F(lockless_test, without_a_free_inode_the_operator_is_warned_and_chooses) {
  tmpmount disk(dir.file("full"), "size=1m,nr_inodes=8");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
  write_file(dir.file("full/QSL.DAT"), image("DL1A"));
  for (int i = 0; i < 100; ++i) {
    std::FILE* f = std::fopen(dir.file("full/F" + std::to_string(i)).c_str(), "w");
    if (!f) break;
    std::fclose(f);
  }
  ASSERT_EQ(std::fopen(dir.file("full/QSL.DAT.LCK").c_str(), "w"), nullptr);
  ASSERT_EQ(errno, ENOSPC);
  std::string shown = dialogue("full/QSL.DAT", "\r", false);
  EXPECT_EQ(row(shown, 8), "WARNING - THIS DATA FILE CAN'T BE LOCKED!") << shown;
  EXPECT_EQ(row(shown, 9), "QSL.DAT.LCK: No space left on device");
  shown = dialogue("full/QSL.DAT", "\rY", false);
  EXPECT_EQ(row(shown, 1), "result 1") << shown;
}
