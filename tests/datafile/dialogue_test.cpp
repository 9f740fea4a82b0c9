// The data file dialogue at start-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "datafile/dffix.h"
#include "datafile/mount.h"
#include "labrix/datafile/datafile.h"
#include "toolkit/colours.h"

namespace {

class dialogue_test : public df_test {
 protected:
  // Runs the dialogue on the default name; the result, or -2 when the
  // script ran out.
  int run() {
    int result = -2;
    runs_out([&] { result = ginfnam(name); });
    return result;
  }
  // The names in the scratch directory.
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }

  char name[81] = "QSL.DAT";
};

// Sets or clears a file's immutable flag (chattr +i); false when the
// process or the file system cannot.
bool immutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

int inverse() { return sclr.ib << 4 | sclr.it; }
int entrycolours() { return sclr.eb << 4 | sclr.et; }

TEST_F(dialogue_test, screen_shows_the_prompt_and_the_default_name) {
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(screen_text(24, 9, 24), "Enter name of data file.");
  EXPECT_EQ(screen_text(3, 23, 77), "Press <ENTER> to accept default file name or type QUIT<ENTER> to exit LABRIX.");
  EXPECT_EQ(screen_text(18, 15, 40), "QSL.DAT" + std::string(33, ' '));
  EXPECT_EQ(cell_attr(18, 15), inverse());
  EXPECT_EQ(cell_attr(57, 15), inverse());
  EXPECT_EQ(cell_attr(58, 15), sclr.bk << 4 | sclr.tx);
}

TEST_F(dialogue_test, enter_accepts_an_existing_data_file) {
  write_file("QSL.DAT", image("DL1A"));
  keys.type("\r");
  EXPECT_EQ(run(), 1);
  EXPECT_STREQ(name, "QSL.DAT");
  EXPECT_EQ(screen_text(20, 23, 38), "Enter a new file name followed by <CR>");
}

TEST_F(dialogue_test, typed_name_is_turned_to_upper_case_and_found_in_any_case) {
  write_file("log.dat", image("DL1A"));
  keys.type("log.dat\r");
  EXPECT_EQ(run(), 1);
  EXPECT_STREQ(name, "LOG.DAT");
}

TEST_F(dialogue_test, quit_in_any_case_gives_up) {
  for (const char* typed : {"QUIT", "quit", "Quit", "qUiT"}) {
    keys.script.clear();
    keys.type(std::string(typed) + "\r");
    EXPECT_EQ(run(), -1) << typed;
    EXPECT_STREQ(name, "QSL.DAT");
  }
}

TEST_F(dialogue_test, new_file_is_only_tested_and_leaves_nothing_behind) {
  keys.type("new.dat\rY");
  EXPECT_EQ(run(), 0);
  EXPECT_STREQ(name, "NEW.DAT");
  EXPECT_EQ(files(), std::vector<std::string>{"NEW.DAT.LCK"});  // held to the end
  dfunlock();
  EXPECT_TRUE(files().empty());
}

TEST_F(dialogue_test, creation_question_shows_in_window_zero) {
  keys.type("new.dat\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(trimmed(9), "This data file does not exist.  Create it? (Y/N):");
  EXPECT_EQ(cell_attr(10, 9), entrycolours());
  EXPECT_EQ(cell_attr(70, 10), entrycolours());
}

TEST_F(dialogue_test, declining_creation_then_another_name_asks_again) {
  write_file("OLD.DAT", image("DL1A"));
  keys.type("new.dat\rNYold.dat\r");
  EXPECT_EQ(run(), 1);
  EXPECT_STREQ(name, "OLD.DAT");
  EXPECT_EQ(cell_attr(10, 9), sclr.bk << 4 | sclr.tx);  // window 0 closed
}

TEST_F(dialogue_test, declining_both_questions_ends_the_program) {
  keys.type("new.dat\rxNN");
  EXPECT_EQ(exit_code_of([this] { run(); }), 255);
  EXPECT_EQ(trimmed(8), "A new or existing data file must be supplied.");
  EXPECT_EQ(trimmed(10), "EXITING PROGRAM!");
  EXPECT_TRUE(files().empty());
}

TEST_F(dialogue_test, file_of_another_kind_is_refused_and_the_name_asked_again) {
  write_file("JUNK.TXT", "not a data file");
  keys.type("junk.txt\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(trimmed(8), "This is not a valid LABRIX type data file.");
  EXPECT_EQ(trimmed(10), "Enter a new file name.");
  EXPECT_EQ(screen_text(20, 23, 38), "Enter a new file name followed by <CR>");
  EXPECT_EQ(read_file("JUNK.TXT"), "not a data file");

  write_file("QSL.DAT", image("DL1A"));
  keys.type("junk.txt\rqsl.dat\r");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(trimmed(8), "");  // the message window closed
}

TEST_F(dialogue_test, name_that_cannot_be_created_is_refused) {
  std::filesystem::create_directory("SUBDIR");
  for (const char* typed : {"nodir/new.dat"}) {
    SCOPED_TRACE(typed);
    keys.script.clear();
    keys.type(std::string(typed) + "\rY");
    EXPECT_EQ(run(), -2);
    EXPECT_EQ(trimmed(8), "This file can't be created.");
    EXPECT_EQ(trimmed(10), "Enter a new file name.");
  }
  EXPECT_EQ(files(), std::vector<std::string>{"SUBDIR"});
}

TEST_F(dialogue_test, name_that_exists_but_does_not_open_is_neither_written_nor_removed) {
  // A link to a file on a drive that is not there: the creation test must
  // not make the file behind it, nor remove the link.
  std::filesystem::create_directory("ELSEWHERE");
  std::filesystem::create_symlink("ELSEWHERE/REAL.DAT", "LINK.DAT");
  keys.type("link.dat\rY");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(trimmed(8), "This file can't be created.");
  EXPECT_TRUE(std::filesystem::is_symlink("LINK.DAT"));
  EXPECT_TRUE(std::filesystem::is_empty("ELSEWHERE"));
}

// Names that are no regular file are refused for what they are, without
// opening them (a FIFO would block the dialogue in its open).
TEST_F(dialogue_test, names_that_are_no_regular_file_are_refused_for_what_they_are) {
  std::filesystem::create_directory("SUBDIR");
  ASSERT_EQ(mkfifo("PIPE.DAT", 0600), 0);
  const struct {
    const char* typed;
    const char* line1;
  } cases[] = {
      {"subdir", "This file is a directory."},
      {"pipe.dat", "This file is not a regular file."},
      {"/dev/null", "This file is not a regular file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    keys.script.clear();
    keys.type(std::string(c.typed) + "\r");
    EXPECT_EQ(run(), -2);
    EXPECT_EQ(trimmed(8), c.line1);
    EXPECT_EQ(trimmed(10), "Enter a new file name.");
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"PIPE.DAT", "SUBDIR"}));
}

// Two copies on one data file: the second is refused, told which process
// has it, also after the first saved (the lock outlives the save's
// renames); once the first is gone the file is free again.
TEST_F(dialogue_test, data_file_in_use_by_another_copy_is_refused_until_it_ends) {
  write_file("QSL.DAT", image("DL1A"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  keys.type("\r");
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    close(ready[0]);
    dfstat = ginfnam(name);
    storecall("K1ABC");
    int saved = wtdata();
    char c = dfstat == df_existing && saved == 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(read_file("QSL.DAT").substr(0, 6), std::string("K1ABC", 6));  // the first copy saved

  keys.script.clear();
  keys.type("\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(trimmed(8), "This data file is in use by another copy of LABRIX.");
  EXPECT_EQ(trimmed(9), "(process " + std::to_string(first) + ")");
  EXPECT_EQ(trimmed(10), "Enter a new file name.");

  kill(first, SIGKILL);
  int status = 0;
  waitpid(first, &status, 0);
  keys.script.clear();
  keys.type("\r");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(trimmed(8), "");
}

// A lock file that is there but cannot be opened, in a directory this copy
// may write in, is another copy's lock as far as anyone can tell: the data
// file is refused, the lock file named (immutable for root, chattr +i; of
// no access for anyone else, as another user's is).  In a read-only
// directory no copy writes, and the data file opens without a lock.
TEST_F(dialogue_test, lock_file_that_cannot_be_opened_refuses_the_data_file) {
  write_file("QSL.DAT", image("DL1A"));
  write_file("QSL.DAT.LCK", "");
  bool root = geteuid() == 0;
  if (root ? !immutable("QSL.DAT.LCK", true) : chmod("QSL.DAT.LCK", 0) != 0)
    GTEST_SKIP() << "cannot make the lock file one that does not open";
  keys.type("\r");
  int result = run();
  if (root) immutable("QSL.DAT.LCK", false);
  EXPECT_EQ(result, -2);
  EXPECT_EQ(trimmed(8), "The lock file of this data file can't be opened.");
  EXPECT_EQ(trimmed(9), root ? "QSL.DAT.LCK: Operation not permitted" : "QSL.DAT.LCK: Permission denied");
  EXPECT_EQ(trimmed(10), "Enter a new file name.");

  tmpmount ro(dir.file("ro"), "size=64k");
  if (!ro.mounted()) GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
  write_file(dir.file("ro/QSL.DAT"), image("DL1A"));
  if (!ro.readonly()) GTEST_SKIP() << "cannot make the tmpfs read-only";
  std::strcpy(name, "ro/QSL.DAT");
  keys.script.clear();
  keys.type("\r");
  EXPECT_EQ(run(), 1);
}

// A save killed between putting the new data file in place and putting
// the previous one under the backup name: the next start puts it there.
// Of two such files (two saves killed so) the second is named and kept.
TEST_F(dialogue_test, previous_data_file_left_by_a_killed_save_becomes_the_backup) {
  write_file("QSL.DAT", image("DL1A"));
  write_file("QSL.BAK.~lbxAb12Cd", image("K1OLD"));
  write_file("QSL.BAK.~lbxZz12Cd", image("K2OLD"));
  keys.type("\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(trimmed(10), "WARNING - A SAVE THAT WAS STOPPED LEFT A FILE!");
  EXPECT_EQ(trimmed(11), "The data file as it was before that save is kept as");
  EXPECT_EQ(trimmed(12), "QSL.BAK.~lbxZz12Cd");
  EXPECT_EQ(trimmed(15), "Press any key to continue.");
  EXPECT_EQ(read_file("QSL.BAK"), image("K1OLD"));
  EXPECT_EQ(read_file("QSL.BAK.~lbxZz12Cd"), image("K2OLD"));

  std::filesystem::remove("QSL.BAK.~lbxZz12Cd");
  write_file("QSL.BAK.~lbxAb12Cd", image("K3OLD"));
  keys.script.clear();
  keys.type("\r");
  EXPECT_EQ(run(), 1);  // no window
  EXPECT_EQ(read_file("QSL.BAK"), image("K3OLD"));
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.BAK", "QSL.DAT", "QSL.DAT.LCK"}));
}

}  // namespace
