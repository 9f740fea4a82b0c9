// Quitting: the save question, the disk-space check and the drive change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/dffix.h"
#include "labrix/quit.h"
#include "toolkit/probes.h"

namespace {

std::uint32_t freespace = 0xffffffffu;
std::uint32_t fake_diskavail(const char*) { return freespace; }

class quit_test : public df_test {
 protected:
  void SetUp() override {
    df_test::SetUp();
    freespace = 0xffffffffu;
    quit_diskavail = fake_diskavail;
    unsetenv("LBXDRIVE_B");
  }
  void TearDown() override {
    quit_diskavail = diskavail;
    unsetenv("LBXDRIVE_B");
    df_test::TearDown();
  }
  // Runs quit: its exit code, -1 when it returned 0 (the main menu), -2
  // when the script ran out.
  static int run() {
    try {
      return exit_code_of([] { EXPECT_EQ(quit(), 0); });
    } catch (const keys_exhausted&) {
      return -2;
    }
  }
  static void fill(int n) {
    for (int i = 0; i < n; ++i) add(("DL" + std::to_string(i)).c_str());
  }
};

int entrycolours() { return sclr.eb << 4 | sclr.et; }

TEST_F(quit_test, NoCallsEndsAtOnceWithoutAQuestion) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(keys.keys_read, 0);
  EXPECT_EQ(keys.bells, 0);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
  EXPECT_EQ(cell_attr(1, 1), origattr);
}

TEST_F(quit_test, SaveQuestionTakesYAsItsDefault) {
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

TEST_F(quit_test, ENTERAfterAWrongKeyOnlyBeeps) {
  fill(1);
  keys.type("x\r");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(keys.bells, 2);
  keys.type("x\ry");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(std::filesystem::exists("QSL.DAT"));
}

TEST_F(quit_test, DecliningTwiceGoesBackToTheMenuWithEveryCall) {
  fill(4);
  keys.type("NN");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(totrec, 4);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
  EXPECT_EQ(screen_row(9), std::string(80, ' '));
}

TEST_F(quit_test, DecliningThenSureEndsWithoutSaving) {
  fill(4);
  keys.type("N");
  EXPECT_EQ(run(), -2);
  EXPECT_EQ(screen_text(30, 9, 20), "Are you sure? (Y/N) ");
  keys.type("nY");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT"));
}

TEST_F(quit_test, ExactlyEnoughSpaceSaves) {
  fill(100);
  freespace = 17300;
  keys.type("\r");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_file("QSL.DAT").size(), 17300u);
}

TEST_F(quit_test, OneByteTooLittleAsksForAnotherDrive) {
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

TEST_F(quit_test, DriveLetterRewritesTheNameAndItsStatus) {
  struct row {
    const char* before;
    std::vector<int> keys;
    const char* after;
    int bells;
  };
  const row rows[] = {
      {"QSL.DAT", {'b'}, "B:QSL.DAT", 1},
      {"C:\\QSL\\QSL.DAT", {'B'}, "B:\\QSL\\QSL.DAT", 1},
      {"A:LOG.DAT", {'e', '1', pckey::esc, 'd'}, "D:LOG.DAT", 4},  // ESC is no way out
      {"A:LOG.DAT", {pckey::f1, 'c'}, "C:LOG.DAT", 3},            // two codes, two beeps
      {"A:LOG.DAT", {0x4100, 'c'}, "C:LOG.DAT", 3},               // F7's scan code is no "A"
  };
  fill(2);
  freespace = 0;
  for (const row& c : rows) {
    SCOPED_TRACE(c.before);
    std::strcpy(datname, c.before);
    dfstat = 1;
    keys.bells = 0;
    keys.type("\r");
    for (int w : c.keys) keys.script.push_back(w);
    EXPECT_EQ(run(), -1);
    EXPECT_STREQ(datname, c.after);
    EXPECT_EQ(dfstat, 0);
    EXPECT_EQ(keys.bells, c.bells);
    EXPECT_EQ(keys.left(), 0u);
    EXPECT_EQ(screen_row(9).find("WARNING"), std::string::npos);  // window closed
  }
}

TEST_F(quit_test, SecondQuitSavesOnTheNewDrive) {
  std::filesystem::create_directories("bdrive/QSL");
  write_file("bdrive/QSL/QSL.DAT", image("K1OLD"));
  setenv("LBXDRIVE_B", dir.file("bdrive").c_str(), 1);
  std::strcpy(datname, "C:\\QSL\\QSL.DAT");
  dfstat = 1;
  fill(3);
  freespace = 0;
  keys.type("\rb");
  EXPECT_EQ(run(), -1);
  EXPECT_STREQ(datname, "B:\\QSL\\QSL.DAT");
  EXPECT_EQ(dfstat, 1);  // the new drive holds the file

  freespace = 0xffffffffu;
  keys.type("\r");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_file("bdrive/QSL/QSL.DAT").size(), 3 * recsize);
  EXPECT_EQ(read_file("bdrive/QSL/QSL.BAK"), image("K1OLD"));
}

TEST_F(quit_test, FailedSaveGoesBackToTheMenuWithEveryCall) {
  std::strcpy(datname, "NODIR/QSL.DAT");
  fill(5);
  keys.type("\r ");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(totrec, 5);
  EXPECT_EQ(keys.bells, 1);
}

TEST_F(quit_test, DiskSpaceIsAskedForTheDataFilesName) {
  static std::string asked;
  quit_diskavail = [](const char* d) -> std::uint32_t {
    asked = d;
    return 0xffffffffu;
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
