// Quitting: the save question, the disk-space check and the drive change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/dffix.h"
#include "datafile/mount.h"
#include "labrix/app/quit.h"
#include "labrix/datafile/datafile.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/probes.h"

namespace {

std::uint64_t freespace = 0xffffffffffffull;
std::uint64_t fake_diskavail(const char*) { return freespace; }

class quit_test : public df_test {
 protected:
  void SetUp() override {
    df_test::SetUp();
    freespace = 0xffffffffffffull;
    quit_diskavail = fake_diskavail;
    quit_reset();
    unsetenv("LBXDRIVE_B");
  }
  void TearDown() override {
    quit_diskavail = diskavail;
    quit_reset();
    unsetenv("LBXDRIVE_B");
    df_test::TearDown();
  }
  // Runs quit: its exit code, -1 when it returned 0 (the main menu), -2
  // when the script ran out.
  static int run() {
    int code = -2;
    runs_out([&] { code = exit_code_of([] { EXPECT_EQ(quit(), 0); }); });
    return code;
  }
  static void fill(int n) {
    for (int i = 0; i < n; ++i) storecall(("DL" + std::to_string(i)).c_str());
  }
};

int entrycolours() { return sclr.eb << 4 | sclr.et; }

TEST_F(quit_test, no_calls_ends_at_once_without_a_question) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(keys.keys_read, 0);
  EXPECT_EQ(keys.bells, 0);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
  EXPECT_EQ(cell_attr(1, 1), origattr);
}

TEST_F(quit_test, save_question_takes_y_as_its_default) {
  fill(3);
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(screen_text(30, 9, 21), "Save changes? (Y/N) Y");
  EXPECT_EQ(cell_attr(10, 8), entrycolours());
  EXPECT_EQ(cell_attr(70, 10), entrycolours());
  EXPECT_EQ(cell_attr(9, 9), sclr.bk << 4 | sclr.tx);

  keys.type("\r");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_file("QSL.DAT").size(), 3 * recsize);
  EXPECT_EQ(screen_row(12), std::string(80, ' '));
  EXPECT_EQ(cell_attr(40, 12), origattr);
}

TEST_F(quit_test, ENTER_after_a_wrong_key_only_beeps) {
  fill(1);
  keys.type("x\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(keys.bells, 2);
  keys.type("x\ry");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(std::filesystem::exists("QSL.DAT"));
}

TEST_F(quit_test, declining_twice_goes_back_to_the_menu_with_every_call) {
  fill(4);
  keys.type("NN");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(totrec, 4);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
  EXPECT_EQ(screen_row(9), std::string(80, ' '));
}

TEST_F(quit_test, declining_then_sure_ends_without_saving) {
  fill(4);
  keys.type("N");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(screen_text(30, 9, 20), "Are you sure? (Y/N) ");
  keys.type("nY");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
}

TEST_F(quit_test, exactly_enough_space_saves) {
  fill(100);
  freespace = 17300;
  keys.type("\r");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_file("QSL.DAT").size(), 17300u);
}

// Room is measured in 64 bits: a data file of 4.3 GB (25,000,001 calls)
// saves on a drive with 66 GB free.  The drive is a tmpfs of 66 GB, which
// takes no memory while empty (root only); the count of calls is set to
// what so large a file holds, with a few calls in the chain.
TEST_F(quit_test, data_file_beyond_4_GiB_saves_on_a_drive_with_room_for_it) {
  tmpmount big(dir.file("big"), "size=66g");
  if (!big.mounted()) GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
  quit_diskavail = diskavail;
  std::strcpy(datname, "big/QSL.DAT");
  fill(3);
  totrec = 25'000'001;
  keys.type("\r");
  int code = run();
  totrec = 3;
  EXPECT_EQ(code, 0);
  EXPECT_NE(trimmed(8), "WARNING - INSUFFICIENT DISK SPACE!");
  EXPECT_EQ(read_file(dir.file("big/QSL.DAT")).size(), 3 * recsize);
}

TEST_F(quit_test, one_byte_too_little_asks_for_another_drive) {
  fill(100);
  freespace = 17299;
  keys.type("\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(trimmed(8), "WARNING - INSUFFICIENT DISK SPACE!");
  EXPECT_EQ(trimmed(10), "Specify another drive to save data file to (A-D):");
  EXPECT_EQ(cell_attr(10, 11), entrycolours());
  EXPECT_EQ(keys.bells, 1);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
}

// The drive chosen is where the next Quit tests the room and saves; the
// data file keeps its name until then.  ESC is the way back to the menu.
TEST_F(quit_test, drive_letter_is_where_the_next_quit_tests_and_saves) {
  struct row {
    const char* before;
    std::vector<int> keys;
    const char* next;  // the name whose room the next Quit tests
    int bells;
  };
  const row rows[] = {
      {"QSL.DAT", {'b'}, "B:QSL.DAT", 1},
      {"C:\\QSL\\QSL.DAT", {'B'}, "B:\\QSL\\QSL.DAT", 1},
      {"A:LOG.DAT", {'e', '1', 'd'}, "D:LOG.DAT", 3},
      {"A:LOG.DAT", {pckey::f1, 'c'}, "C:LOG.DAT", 3},   // two codes, two beeps
      {"A:LOG.DAT", {0x4100, 'c'}, "C:LOG.DAT", 3},      // F7's scan code is no "A"
      {"A:LOG.DAT", {'e', pckey::esc}, "A:LOG.DAT", 2},  // ESC: back, the own drive again
  };
  static std::vector<std::string> asked;
  quit_diskavail = [](const char* d) -> std::uint64_t {
    asked.emplace_back(d);
    return 0;
  };
  fill(2);
  for (const row& c : rows) {
    SCOPED_TRACE(c.before);
    quit_reset();
    asked.clear();
    std::strcpy(datname, c.before);
    dfstat = df_existing;
    keys.bells = 0;
    keys.type("\r");
    for (int w : c.keys) keys.script.push_back(w);
    EXPECT_EQ(run(), -1);
    EXPECT_STREQ(datname, c.before);
    EXPECT_EQ(dfstat, df_existing);
    EXPECT_EQ(keys.bells, c.bells);
    EXPECT_EQ(keys.left(), 0u);
    EXPECT_EQ(screen_row(9).find("WARNING"), std::string::npos);  // window closed
    keys.type("\r");
    keys.press({pckey::esc});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(asked, (std::vector<std::string>{c.before, c.next}));
  }
}

TEST_F(quit_test, drive_question_shows_the_way_back) {
  fill(1);
  freespace = 0;
  keys.type("\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(trimmed(8), "WARNING - INSUFFICIENT DISK SPACE!");
  EXPECT_EQ(trimmed(10), "Specify another drive to save data file to (A-D):");
  EXPECT_EQ(trimmed(11), "Press <ESC> to return to the main menu.");
  EXPECT_EQ(con_wherey(), 3);  // the cursor waits behind the question
  EXPECT_EQ(screen_text(9 + con_wherex() - 3, 10, 3), "): ");
}

TEST_F(quit_test, second_quit_saves_on_the_new_drive) {
  std::filesystem::create_directories("bdrive/QSL");
  write_file("bdrive/QSL/QSL.DAT", image("K1OLD"));
  setenv("LBXDRIVE_B", dir.file("bdrive").c_str(), 1);
  std::strcpy(datname, "C:\\QSL\\QSL.DAT");
  dfstat = df_new;
  fill(3);
  freespace = 0;
  keys.type("\rb");
  EXPECT_EQ(run(), -1);
  EXPECT_STREQ(datname, "C:\\QSL\\QSL.DAT");

  freespace = 0xffffffffffffull;
  keys.type("\r");
  EXPECT_EQ(run(), 0);
  EXPECT_STREQ(datname, "B:\\QSL\\QSL.DAT");
  EXPECT_EQ(read_file("bdrive/QSL/QSL.DAT").size(), 3 * recsize);
  EXPECT_EQ(read_file("bdrive/QSL/QSL.BAK"), image("K1OLD"));  // the file there was found
}

// The trap of a full disk: a drive that cannot take the file (no mapping,
// or a save there that fails) never becomes the data file's name, so once
// room is freed on the data file's own drive, Quit saves there.
TEST_F(quit_test, a_drive_that_cannot_take_the_file_leaves_the_name_as_it_was) {
  static std::uint64_t ownroom = 0;
  quit_diskavail = [](const char* d) -> std::uint64_t {
    if (std::strncmp(d, "QSL", 3) == 0) return ownroom;
    if (d[0] == 'B') return 0xffffffffffffull;
    return diskavail(d);
  };
  setenv("LBXDRIVE_B", dir.file("nothere").c_str(), 1);
  fill(3);
  keys.type("\ra");  // too little room: drive A (no mapping)
  keys.type("\r");   // A has no room either: asked again
  keys.press({pckey::esc});
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(run(), -1);
  EXPECT_STREQ(datname, "QSL.DAT");

  keys.type("\rb");  // drive B, room but no directory: the save fails
  EXPECT_EQ(run(), -1);
  keys.type("\r ");
  EXPECT_EQ(run(), -1);
  EXPECT_STREQ(datname, "QSL.DAT");
  EXPECT_EQ(totrec, 3);

  ownroom = 0xffffffffffffull;  // room freed
  keys.type("\r");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_file("QSL.DAT").size(), 3 * recsize);
}

TEST_F(quit_test, ESC_at_the_save_question_goes_back_to_the_menu) {
  fill(2);
  keys.type("x");
  keys.press({pckey::esc});
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(totrec, 2);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
  EXPECT_EQ(screen_row(9), std::string(80, ' '));
}

TEST_F(quit_test, failed_save_goes_back_to_the_menu_with_every_call) {
  std::strcpy(datname, "NODIR/QSL.DAT");
  fill(5);
  keys.type("\r ");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(totrec, 5);
  EXPECT_EQ(keys.bells, 1);
}

TEST_F(quit_test, disk_space_is_asked_for_the_data_files_name) {
  static std::string asked;
  quit_diskavail = [](const char* d) -> std::uint64_t {
    asked = d;
    return 0xffffffffffffull;
  };
  std::strcpy(datname, "A:LOG.DAT");
  setenv("LBXDRIVE_A", dir.path().c_str(), 1);
  fill(1);
  keys.type("\r");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(asked, "A:LOG.DAT");
  unsetenv("LBXDRIVE_A");
}

}  // namespace
