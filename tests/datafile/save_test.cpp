// Saving the chain: the backup, and what a failed or interrupted save
// leaves on the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "datafile/dffix.h"
#include "datafile/mount.h"
#include "labrix/datafile/datafile.h"
#include "platform/lock.h"
#include "toolkit/colours.h"

namespace {

class save_test : public df_test {
 protected:
  // The names in a directory of the scratch directory.
  std::vector<std::string> files(const std::string& sub = "") const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir.file(sub))) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }
  // n calls, spread over both groups.
  static void fill(int n) {
    for (int i = 0; i < n; ++i) storecall(((i % 3 ? "DL" : "ZS") + std::to_string(i)).c_str(), "QSO line");
  }
  // Saves, expecting the failure window; returns its second line.
  std::string failed_save() {
    keys.script.clear();
    EXPECT_THROW(wtdata(), keys_exhausted);
    EXPECT_EQ(trimmed(10), "ERROR - THE DATA FILE COULD NOT BE SAVED!");
    EXPECT_EQ(trimmed(12), "The previous data file is unchanged; your calls are kept.");
    EXPECT_EQ(trimmed(14), "Press any key to continue.");
    EXPECT_EQ(cell_attr(10, 10), sclr.eb << 4 | sclr.et);
    EXPECT_EQ(keys.bells, 1);
    std::string what = trimmed(11);
    keys.type(" ");
    EXPECT_EQ(wtdata(), -1);
    return what;
  }
};

std::string records(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += image("K" + std::to_string(i));
  return s;
}

TEST_F(save_test, existing_data_file_becomes_the_backup) {
  const std::string old = records(2);
  write_file("QSL.DAT", old);
  write_file("QSL.BAK", "older backup");
  dfstat = df_existing;
  fill(4);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.BAK"), old);
  EXPECT_EQ(read_file("QSL.DAT").size(), 4 * recsize);
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.BAK", "QSL.DAT"}));
}

// A save that would write the data file as it is (nothing changed since
// the load) writes nothing: the backup, the only copy of the state before,
// stays.  The next save with a change makes the backup as ever.
TEST_F(save_test, save_with_nothing_changed_keeps_the_backup) {
  fill(3);
  ASSERT_EQ(wtdata(), 0);
  const std::string saved = read_file("QSL.DAT");
  write_file("QSL.BAK", "the state before");
  newrun();
  dfstat = df_existing;
  ASSERT_EQ(rddat(datname, 0), 3);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.BAK"), "the state before");
  EXPECT_EQ(read_file("QSL.DAT"), saved);
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.BAK", "QSL.DAT"}));
  storecall("K1NEW");
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.BAK"), saved);
  EXPECT_EQ(read_file("QSL.DAT").size(), 4 * recsize);
}

TEST_F(save_test, new_data_file_is_saved_without_backup) {
  write_file("QSL.BAK", "other backup");
  dfstat = df_new;
  fill(3);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.BAK"), "other backup");
  EXPECT_EQ(read_file("QSL.DAT").size(), 3 * recsize);
}

TEST_F(save_test, backup_goes_beside_the_data_file_in_its_directory) {
  std::filesystem::create_directories("HAM.V2");
  write_file("HAM.V2/QSL.DAT", records(1));
  std::strcpy(datname, "HAM.V2\\QSL.DAT");
  dfstat = df_existing;
  fill(2);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(files("HAM.V2"), (std::vector<std::string>{"QSL.BAK", "QSL.DAT"}));
  EXPECT_EQ(read_file("HAM.V2/QSL.BAK"), records(1));
}

TEST_F(save_test, data_file_keeps_its_permissions) {
  write_file("QSL.DAT", records(1));
  std::filesystem::permissions("QSL.DAT", std::filesystem::perms(0640));
  dfstat = df_existing;
  fill(1);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(std::filesystem::status("QSL.DAT").permissions(), std::filesystem::perms(0640));
}

// Saving through a symbolic link saves the link's target; the temporary
// file and the backup go beside the target, and the link stays a link.
TEST_F(save_test, symlinked_data_file_saves_its_target) {
  std::filesystem::create_directories("store");
  const std::string old = records(2);
  write_file("store/LOG.DAT", old);
  std::filesystem::create_symlink("store/LOG.DAT", "QSL.DAT");
  dfstat = df_existing;
  fill(3);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("QSL.DAT"));
  EXPECT_EQ(read_file("store/LOG.DAT").size(), 3 * recsize);
  EXPECT_EQ(read_file("store/LOG.BAK"), old);
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.DAT", "store"}));
  EXPECT_EQ(files("store"), (std::vector<std::string>{"LOG.BAK", "LOG.DAT"}));
}

// A link whose target's name leaves no room for the temporary file's six
// characters (and the dot) still saves: the temporary name is cut to fit.
// Every name the save makes is as long as the directory takes, or shorter.
TEST_F(save_test, symlink_to_a_name_of_the_longest_length_saves) {
  std::filesystem::create_directories("store");
  const std::string target = std::string(246, 'L') + ".DAT";  // 250 bytes; 255 is the most
  const std::string old = records(2);
  write_file("store/" + target, old);
  std::filesystem::create_symlink("store/" + target, "QSL.DAT");
  dfstat = df_existing;
  fill(3);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("QSL.DAT"));
  EXPECT_EQ(read_file("store/" + target).size(), 3 * recsize);
  EXPECT_EQ(read_file("store/" + std::string(246, 'L') + ".BAK"), old);
  EXPECT_EQ(files("store").size(), 2u);
}

// A directory or a FIFO under the data file's name is reported as what it
// is, and nothing is written.
TEST_F(save_test, data_file_that_is_no_regular_file_is_reported) {
  std::filesystem::create_directories("QSL.DAT");
  dfstat = df_existing;
  fill(2);
  EXPECT_EQ(failed_save(), "The data file is a directory");
  std::filesystem::remove("QSL.DAT");
  ASSERT_EQ(mkfifo("QSL.DAT", 0600), 0);
  keys.bells = 0;
  EXPECT_EQ(failed_save(), "The data file is not a regular file");
  EXPECT_EQ(files(), std::vector<std::string>{"QSL.DAT"});
  EXPECT_EQ(totrec, 2);
}

// A name with control characters (a directory named with a line feed and
// an ESC) stands on one row of the window, the characters shown as ^J and
// ^[, never sent to the terminal.
TEST_F(save_test, control_characters_in_a_name_are_shown_visibly) {
  const std::string sub = "a\nb\x1b[2J";
  std::filesystem::create_directories(sub);
  write_file(sub + "/QSL.DAT", records(1) + std::string(recsize, 'x'));
  std::strcpy(datname, (sub + "/QSL.DAT").c_str());
  dfstat = df_existing;
  keys.type(" ");
  ASSERT_EQ(rddat(datname, 0), 1);
  keys.script.clear();
  EXPECT_THROW(wtdata(), keys_exhausted);
  EXPECT_EQ(trimmed(10), "The data file as it was loaded, damaged, is kept as");
  EXPECT_EQ(trimmed(11), "a^Jb^[[2J/QSL.DMG");
  EXPECT_EQ(trimmed(12), "");
  EXPECT_EQ(trimmed(14), "Press any key to continue.");
}

// A data file that loaded with refused records is kept as it was under a
// name of its own by the first save, which says where; the next saves and
// the next damaged file never write over it.
TEST_F(save_test, damaged_data_file_is_kept_under_its_own_name_by_the_first_save) {
  const std::string damaged = records(2) + std::string(recsize, 'x') + records(1);
  write_file("QSL.DAT", damaged);
  dfstat = df_existing;
  keys.type(" ");  // the damage report
  ASSERT_EQ(rddat(datname, 0), 3);
  ASSERT_TRUE(dfdamaged);
  keys.script.clear();
  EXPECT_THROW(wtdata(), keys_exhausted);
  EXPECT_EQ(trimmed(10), "The data file as it was loaded, damaged, is kept as");
  EXPECT_EQ(trimmed(11), "QSL.DMG");
  EXPECT_EQ(read_file("QSL.DMG"), damaged);
  EXPECT_EQ(read_file("QSL.DAT").size(), 3 * recsize);
  ASSERT_EQ(wtdata(), 0);  // the second save: nothing more to keep or tell
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.BAK", "QSL.DAT", "QSL.DMG"}));
  EXPECT_EQ(read_file("QSL.DMG"), damaged);

  newrun();
  const std::string again = records(1) + std::string(100, 'y');
  write_file("QSL.DAT", again);
  keys.type(" ");
  rddat(datname, 0);
  keys.type(" ");
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.DM1"), again);
  EXPECT_EQ(read_file("QSL.DMG"), damaged);
}

// A save under another name (quit's other drive) takes the lock there
// first: a name another copy holds is not written.
TEST_F(save_test, save_under_a_name_another_copy_holds_is_refused) {
  std::filesystem::create_directory("bdrive");
  setenv("LBXDRIVE_B", dir.file("bdrive").c_str(), 1);
  char name[81] = "QSL.DAT";
  keys.type("\rY");
  ASSERT_EQ(ginfnam(name), 0);  // this copy holds QSL.DAT.LCK
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    filelock lock;
    char c = lock.take(dir.file("bdrive/QSL.DAT.LCK")) == filelock::taken ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  std::strcpy(datname, "B:QSL.DAT");
  fill(2);
  EXPECT_EQ(failed_save(), "The data file is in use by another copy of LABRIX");
  EXPECT_FALSE(std::filesystem::exists("bdrive/QSL.DAT"));
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("bdrive/QSL.DAT").size(), 2 * recsize);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.LCK"));  // the lock moved with the name
  unsetenv("LBXDRIVE_B");
}

// The lock moves to another name only with a save there that succeeded: a
// save that fails there (the name is a directory) leaves the lock where it
// was, held, and makes no lock file at the other name.
TEST_F(save_test, failed_save_under_another_name_keeps_the_lock_where_it_was) {
  std::filesystem::create_directories("bdrive/QSL.DAT");
  setenv("LBXDRIVE_B", dir.file("bdrive").c_str(), 1);
  char name[81] = "QSL.DAT";
  keys.type("\rY");
  ASSERT_EQ(ginfnam(name), 0);  // this copy holds QSL.DAT.LCK
  std::strcpy(datname, "B:QSL.DAT");
  fill(2);
  EXPECT_EQ(failed_save(), "The data file is a directory");
  unsetenv("LBXDRIVE_B");
  EXPECT_TRUE(std::filesystem::exists("QSL.DAT.LCK"));
  EXPECT_FALSE(std::filesystem::exists("bdrive/QSL.DAT.LCK"));
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    filelock lock;
    _exit(lock.take(dir.file("QSL.DAT.LCK")) == filelock::busy ? 0 : 1);
  }
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second copy could take the lock";
}

// A save killed (kill -9) while it writes leaves its temporary file; the
// next start removes it once the data file is chosen, and the data file is
// the old one.
TEST_F(save_test, temporary_file_of_a_killed_save_goes_at_the_next_start) {
  auto temps = [this] {
    std::vector<std::string> v;
    for (const std::string& n : files())
      if (n.compare(0, 8, "QSL.DAT.") == 0 && n != "QSL.DAT.LCK") v.push_back(n);
    return v;
  };
  const std::string old = records(2);
  write_file("QSL.DAT", old);
  dfstat = df_existing;
  fill(60000);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    wtdata();
    _exit(0);
  }
  int looks = 0;
  while (temps().empty() && ++looks < 1000000) continue;  // kill it as soon as the file is there
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it could be killed";
  ASSERT_EQ(temps().size(), 1u);
  EXPECT_EQ(read_file("QSL.DAT"), old);
  char name[81] = "QSL.DAT";
  keys.type("\r");
  EXPECT_EQ(ginfnam(name), 1);
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.DAT", "QSL.DAT.LCK"}));
  EXPECT_EQ(read_file("QSL.DAT"), old);
}

TEST_F(save_test, full_disk_keeps_the_old_files_and_the_calls) {
  tmpmount disk(dir.file("full"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  const std::string old = records(20);
  write_file(dir.file("full/QSL.DAT"), old);
  write_file(dir.file("full/QSL.BAK"), "older backup");
  std::strcpy(datname, "full/QSL.DAT");
  dfstat = df_existing;
  fill(1000);  // 173,000 bytes
  EXPECT_EQ(failed_save(), "Writing the data file: No space left on device");
  EXPECT_EQ(read_file(dir.file("full/QSL.DAT")), old);
  EXPECT_EQ(read_file(dir.file("full/QSL.BAK")), "older backup");
  EXPECT_EQ(files("full"), (std::vector<std::string>{"QSL.BAK", "QSL.DAT"}));
  EXPECT_EQ(totrec, 1000);
}

TEST_F(save_test, read_only_directory_keeps_the_old_files_and_the_calls) {
  tmpmount disk(dir.file("ro"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  const std::string old = records(3);
  write_file(dir.file("ro/QSL.DAT"), old);
  write_file(dir.file("ro/QSL.BAK"), "older backup");
  if (!disk.readonly()) GTEST_SKIP() << "cannot make the tmpfs read-only";
  std::strcpy(datname, "ro/QSL.DAT");
  dfstat = df_existing;
  fill(5);
  EXPECT_EQ(failed_save(), "Creating the new data file: Read-only file system");
  EXPECT_EQ(read_file(dir.file("ro/QSL.DAT")), old);
  EXPECT_EQ(read_file(dir.file("ro/QSL.BAK")), "older backup");
  EXPECT_EQ(totrec, 5);
}

TEST_F(save_test, drive_without_mapping_is_reported) {
  unsetenv("LBXDRIVE_Q");
  std::strcpy(datname, "Q:QSL.DAT");
  fill(1);
  EXPECT_EQ(failed_save(), "The drive of the data file cannot be reached");
}

TEST_F(save_test, damaged_chain_ends_the_program_without_touching_the_files) {
  write_file("QSL.DAT", records(2));
  dfstat = df_existing;
  fill(3);
  head->next->next->ck = 99;
  EXPECT_EQ(exit_code_of([] { wtdata(); }), 255);
  EXPECT_EQ(trimmed(8), "Pointer error in routine WTDATA!");
  EXPECT_EQ(files(), std::vector<std::string>{"QSL.DAT"});
  EXPECT_EQ(read_file("QSL.DAT"), records(2));
  head->next->next->ck = qsl_mark;
}

// A large chain has its images made on threads beside the walk: the bytes
// of the walk along the links, also where a link goes past a record the
// index lists; a bad marker far down still ends the program with the files
// untouched, and a full disk fails as it would for a small one.
TEST_F(save_test, large_chains_save_the_records_of_the_walk) {
  const std::string old = records(2);
  write_file("QSL.DAT", old);
  dfstat = df_existing;
  fill(40000);
  std::string want = chainimages();
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.DAT"), want);
  EXPECT_EQ(read_file("QSL.BAK"), old);

  qsl* q = head->next;
  for (int i = 0; i < 30000; ++i) q = q->next;
  qsl* before = q->last;
  before->next = q->next;
  want = chainimages();
  ASSERT_EQ(wtdata(), 0);
  EXPECT_EQ(read_file("QSL.DAT"), want);
  EXPECT_EQ(read_file("QSL.DAT").size(), 39999 * recsize);
  before->next = q;

  q->ck = 99;
  EXPECT_EQ(exit_code_of([] { wtdata(); }), 255);
  EXPECT_EQ(trimmed(8), "Pointer error in routine WTDATA!");
  EXPECT_EQ(read_file("QSL.DAT"), want);
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.BAK", "QSL.DAT"}));
  q->ck = qsl_mark;

  tmpmount disk(dir.file("full"), "size=1m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  write_file(dir.file("full/QSL.DAT"), old);
  std::strcpy(datname, "full/QSL.DAT");
  keys.bells = 0;
  EXPECT_EQ(failed_save(), "Writing the data file: No space left on device");
  EXPECT_EQ(read_file(dir.file("full/QSL.DAT")), old);
}

// A save killed at any moment leaves the old data file or the new one,
// whole.
TEST_F(save_test, save_killed_at_random_leaves_the_old_or_the_new_file) {
  const std::string old = records(5);
  fill(5000);
  write_file("QSL.DAT", old);
  dfstat = df_existing;
  ASSERT_EQ(wtdata(), 0);
  const std::string fresh = read_file("QSL.DAT");
  ASSERT_NE(fresh, old);
  auto t0 = std::chrono::steady_clock::now();
  write_file("QSL.DAT", old);
  ASSERT_EQ(wtdata(), 0);
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> delay(0, took.count() + took.count() / 5);
  int olds = 0, news = 0;
  for (int round = 0; round < 100; ++round) {
    for (const std::string& f : files()) std::filesystem::remove(dir.file(f));
    write_file("QSL.DAT", old);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      wtdata();
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = read_file("QSL.DAT");
    ASSERT_TRUE(now == old || now == fresh) << "round " << round << ": " << now.size() << " bytes";
    if (std::filesystem::exists("QSL.BAK")) {
      ASSERT_EQ(read_file("QSL.BAK"), old) << "round " << round;
    }
    (now == old ? olds : news)++;
  }
  std::printf("killed saves: %d left the old file, %d the new one\n", olds, news);
}

}  // namespace
