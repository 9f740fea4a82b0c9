// The main menu's status row: the calls held and how many of them the data
// file does not hold yet, after loading, typing, importing, the journal and
// saving.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "datafile/dffix.h"
#include "labrix/app/menus.h"
#include "labrix/app/program.h"
#include "labrix/app/quit.h"
#include "labrix/datafile/datafile.h"
#include "toolkit/colours.h"
#include "toolkit/probes.h"

namespace {

class status_test : public df_test {
 protected:
  void TearDown() override {
    quit_diskavail = diskavail;
    df_test::TearDown();
  }
  // Runs the main loop on the keys given until they run out; the status
  // row as shown then, its blanks around it cut.
  std::string menu(const std::string& typed = "") {
    keys.script.clear();
    keys.type(typed);
    EXPECT_TRUE(runs_out(mainloop));
    EXPECT_EQ(screen_text(mmen[5].x, mmen[5].y, 16), "LABRIX MAIN MENU");
    return trimmed(status_row);
  }
  // The main menu's own lines at their places in the normal colours.
  bool lines_kept() {
    for (const mform& m : mmen) {
      int len = static_cast<int>(std::strlen(m.prompt));
      if (screen_text(m.x, m.y, len) != m.prompt) return false;
    }
    return true;
  }
  static int normal() { return (sclr.bk & 7) << 4 | (sclr.tx & 15); }
};

// One QSO typed into the entry form, confirmed, and ESC back to the menu.
std::string typedqso(const std::string& call) {
  std::string k = "E" + call + "\r";
  for (const char* f : {"5", "JAN", "92", "1234", "14", "CW", "599"}) k += std::string(f) + "\r";
  return k + std::string(16, '\r') + "\x1b";
}

TEST(heldtext, counts_in_words) {
  struct row {
    int held, notsaved;
    const char* text;
  };
  const row rows[] = {
      {0, 0, ""},
      {1, 1, "1 call held, 1 not saved"},
      {1, 0, "1 call held, all saved"},
      {1234, 5, "1234 calls held, 5 not saved"},
      {2, 0, "2 calls held, all saved"},
  };
  for (const row& r : rows) EXPECT_EQ(heldtext(r.held, r.notsaved), r.text) << r.held;
}

TEST_F(status_test, nothing_without_calls) {
  EXPECT_EQ(menu(), "");
  EXPECT_TRUE(lines_kept());
}

// The start-up load holds what the data file holds; calls typed, imported
// from a label file and from another data file are not saved until a save.
TEST_F(status_test, typed_and_imported_calls_until_the_save) {
  write_file("QSL.DAT", image("K1OLD") + image("DL1OLD"));
  write_file("OTHER.DAT", image("W1DAT") + image("ZS1DAT"));
  write_file("CT.LBL", "Confirming QSO with:  K1CT\r\n  a\r\nb\r\nc\r\nd\r\n");
  dfstat = df_existing;
  rddat(datname, 0);
  dfmatch();
  journal_open(datname);
  EXPECT_EQ(menu(), "2 calls held, all saved");

  EXPECT_EQ(menu(typedqso("DL1ABC")), "3 calls held, 1 not saved");
  EXPECT_TRUE(lines_kept());
  int col = (80 - 25) / 2;
  EXPECT_EQ(cell_attr(col, status_row), normal());
  EXPECT_EQ(screen_text(col, status_row, 25), "3 calls held, 1 not saved");

  EXPECT_EQ(menu("ICCT.LBL\rR"), "4 calls held, 2 not saved");
  EXPECT_EQ(menu("IDOTHER.DAT\rR"), "6 calls held, 4 not saved");

  // A save that fails keeps the count; one that succeeds ends it.
  quit_diskavail = [](const char*) -> std::uint64_t { return 0xffffffffffffull; };
  std::filesystem::create_directory("QSL.DAT.NEW");
  std::strcpy(datname, "QSL.DAT.NEW");
  EXPECT_EQ(menu("Q\r\r"), "6 calls held, 4 not saved");
  std::strcpy(datname, "QSL.DAT");
  EXPECT_EQ(wtdata(), 0);
  EXPECT_EQ(menu(), "6 calls held, all saved");
  EXPECT_EQ(menu(typedqso("K2NEW")), "7 calls held, 1 not saved");
}

// A whole start: the data file loaded, then the calls of a run that ended
// without saving offered back from the journal; those are not saved.
TEST_F(status_test, calls_from_the_journal_are_not_saved) {
  write_file("BUREAU.LST", "*GERMANY: DL,DA;\n*USA: K,W;\n");
  write_file("QSL.DAT", image("K1OLD"));
  dfstat = df_existing;
  rddat(datname, 0);
  journal_open(datname);
  menu(typedqso("DL1ABC") + typedqso("K1ABC"));
  newrun();  // the run ended without a save
  chain_reset();
  keys.script.clear();
  keys.type("x\rY");  // the banner, the data file offered, the journal
  const char* args[] = {"labrix"};
  EXPECT_TRUE(runs_out([&] { lbx_main(1, args); }));
  EXPECT_EQ(trimmed(status_row), "3 calls held, 2 not saved");
}

}  // namespace
