// The import driver: its screen, the file-name prompt, the failures it
// tells, and the generic format menu.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "impfix.h"
#include "labrix/import/import.h"
#include "labrix/import/readers.h"
#include "toolkit/colours.h"

namespace {

// Indexed by the type number given to imprd, so the order here must follow that numbering.
const char* const prompts[6] = {
    "Enter name of CT type QSL label file.",      "Enter name of NA type QSL label file.",
    "Enter name of LOG-EQF type QSL label file.", "Enter name of GENERIC type QSL label file.",
    "Enter name of LABRIX-type data file.",       "Enter name of LABRIX-type QSL label file.",
};

const char* const csv = "\"DL1ABC\",\"a\",\"b\",\"c\",\"d\"\r\n\"K1AA\",\"e\"\r\n";

}  // namespace

// No keys are scripted, so imprd draws its prompt, asks for a key and throws keys_exhausted. The
// throw leaves the screen as it stood, ready to be checked.
TEST_F(import_test, prompt_screen_of_every_type) {
  for (int type = 0; type < 6; ++type) {
    keys.script.clear();
    EXPECT_THROW(imprd(type), keys_exhausted);
    std::string p = prompts[type];
    // The prompt is centred on 80 columns, rounding down: the CT prompt has 37 characters, so it
    // starts at column (80 - 37) / 2 = 21.
    EXPECT_EQ(screen_text((80 - static_cast<int>(p.size())) / 2, 5, static_cast<int>(p.size())), p) << type;
    EXPECT_EQ(trimmed(23), "Press <ESC> to return to previous menu.");
    EXPECT_EQ(cell_attr(1, 5), attr(sclr.tx, sclr.bk));
    // The input field is 40 cells wide, columns 18 to 57. The cells on either side must keep the
    // normal colours.
    for (int col = 18; col < 58; ++col) ASSERT_EQ(cell_attr(col, 15), attr(sclr.it, sclr.ib)) << col;
    EXPECT_EQ(cell_attr(17, 15), attr(sclr.tx, sclr.bk));
    EXPECT_EQ(cell_attr(58, 15), attr(sclr.tx, sclr.bk));
    EXPECT_EQ(con_screen().curx, 18);
    EXPECT_EQ(con_screen().cury, 15);
  }
}

TEST_F(import_test, esc_leaves_quietly) {
  write_file("A.LBL", "Confirming QSO with:  K1AA\r\na\r\nb\r\nc\r\nd\r\n");
  keys.type("A.LB");
  keys.press({pckey::esc});
  // ESC gives 0, as a successful import does, so totrec has to show that nothing was read.
  EXPECT_EQ(imprd(0), 0);
  EXPECT_EQ(totrec, 0);
  EXPECT_EQ(keys.bells, 0);
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(import_test, enter_on_an_empty_name_starts_again) {
  write_file("A.LBL", "Confirming QSO with:  K1AA\r\na\r\nb\r\nc\r\nd\r\n");
  // Three ENTERs meet an empty name: two at once, and one after the x is erased by the backspace.
  // Only the fourth has a name to import.
  keys.type("\r\rx\b\rA.LBL\r");
  EXPECT_EQ(imprd(5), 0);
  EXPECT_EQ(chaindump(), (std::vector<std::string>{"K1AA|a|b|c|d|K"}));
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(import_test, impfname_copies_the_name_and_tests_it) {
  write_file("THERE.TXT", "x");
  // Forty characters and the terminating NUL.
  char name[41] = "old";
  keys.type("THERE.TXT\r");
  EXPECT_EQ(impfname(name), 1);
  EXPECT_STREQ(name, "THERE.TXT");
  keys.type("NOT.TXT\r");
  EXPECT_EQ(impfname(name), 0);
  EXPECT_STREQ(name, "NOT.TXT");
  keys.press({pckey::esc});
  // 27 is the ASCII code of ESC. The buffer is left alone, so it still holds the name from the
  // call before.
  EXPECT_EQ(impfname(name), 27);
  EXPECT_STREQ(name, "NOT.TXT");
  // Forty characters at most.
  keys.type(std::string(45, 'a') + "\r");
  EXPECT_EQ(impfname(name), 0);
  EXPECT_EQ(std::string(name), std::string(40, 'a'));
}

// Each case runs twice. The first script ends at the ENTER, so the wait for a key throws with the
// window still open. The second adds a blank that answers the wait, so imprd can close the window
// and return.
TEST_F(import_test, failures_are_shown_in_window_0) {
  ASSERT_EQ(mkdir("SUBDIR", 0755), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, and there is none here. The
  // driver must turn it down without such an open, or the test would hang.
  ASSERT_EQ(mkfifo("PIPE.LBL", 0600), 0);
  write_file("TEXT.DAT", "not a data file");
  struct failcase {
    int type;
    const char* name;
    const char* line1;
    const char* line2;
  };
  const std::vector<failcase> cases = {
      {0, "NONE.LBL", "File does not exist!", ""},
      {4, "NONE.DAT", "File does not exist!", ""},
      {2, "SUBDIR", "File can't be opened!", "Is a directory"},
      {0, "PIPE.LBL", "File can't be opened!", "Is not a regular file"},
      {3, "/dev/zero", "File can't be opened!", "Is not a regular file"},
      {4, "TEXT.DAT", "File is not a LABRIX data file!", ""},
  };
  for (const auto& c : cases) {
    keys.script.clear();
    keys.bells = 0;
    keys.type(std::string(c.name) + "\r");
    EXPECT_THROW(imprd(c.type), keys_exhausted) << c.name;
    EXPECT_EQ(trimmed(5), c.line1) << c.name;
    EXPECT_EQ(trimmed(6), c.line2) << c.name;
    EXPECT_EQ(trimmed(7), "Press any key to continue.") << c.name;
    // Opposite corners of the window, columns 15 to 65 and rows 5 to 7, then the cell just left of
    // it.
    EXPECT_EQ(cell_attr(15, 5), attr(sclr.et, sclr.eb));
    EXPECT_EQ(cell_attr(65, 7), attr(sclr.et, sclr.eb));
    EXPECT_EQ(cell_attr(14, 5), attr(sclr.tx, sclr.bk));
    EXPECT_EQ(keys.bells, 1);

    keys.type(std::string(c.name) + "\r ");
    EXPECT_EQ(imprd(c.type), -1) << c.name;
    // The window covered row 5, where the prompt stands, so the prompt must be back once it
    // closes.
    EXPECT_EQ(trimmed(5), prompts[c.type]) << "window 0 closed";
    EXPECT_EQ(keys.left(), 0u);
  }
  EXPECT_EQ(totrec, 0);
}

// The number of records tells which item ran: 2 for the comma reader, 1 for the line reader, 0
// when nothing was imported.
TEST_F(import_test, generic_menu_keys) {
  // Two comma-delimited labels, or one label of five lines.
  write_file("G.CSV", "\"K1\"\r\n\"K2\"\r\nx\r\ny\r\nz\r\n");
  struct menucase {
    const char* what;
    std::vector<int> keys;
    int records;  // records the choice imports
    int bells;
  };
  const std::vector<menucase> cases = {
      {"C", {'C'}, 2, 0},
      {"c arrives as C", {'c'}, 2, 0},
      {"ENTER on the first item", {pckey::enter}, 2, 0},
      {"L", {'L'}, 1, 0},
      {"Down, ENTER", {pckey::down, pckey::enter}, 1, 0},
      {"R", {'R'}, 0, 0},
      {"Up, ENTER: the return item", {pckey::up, pckey::enter}, 0, 0},
      {"ESC", {pckey::esc}, 0, 1},
      {"another letter", {'X'}, 0, 1},
      {"a digit", {'1'}, 0, 1},
      {"a control key", {pckey::ctrl('C')}, 0, 1},
  };
  for (const auto& c : cases) {
    // totrec adds up over imports. Without a fresh chain the second case would count 4 records,
    // not 2.
    chain_reset();
    initchn();
    mksep();
    keys.script.clear();
    keys.bells = 0;
    for (int k : c.keys) keys.press({k});
    // The result is 0 for every key, even a wrong one, so records and bells tell the cases apart.
    // A wrong key rings once and leaves the menu; asking again would run out of keys and throw.
    EXPECT_EQ(rdgenmen("G.CSV"), 0) << c.what;
    EXPECT_EQ(totrec, c.records) << c.what;
    EXPECT_EQ(keys.bells, c.bells) << c.what;
    EXPECT_EQ(keys.left(), 0u) << c.what;
  }
}

TEST_F(import_test, generic_import_through_the_driver) {
  write_file("G.CSV", csv);
  // The C after the ENTER answers the format menu and needs no ENTER of its own.
  keys.type("G.CSV\rC");
  EXPECT_EQ(imprd(3), 0);
  // The second line of the file has only a call and one text, so its other three fields are stored
  // as single blanks.
  EXPECT_EQ(chaindump(), (std::vector<std::string>{"DL1ABC|a|b|c|d|DL", "K1AA|e| | | |K"}));
  EXPECT_EQ(keys.left(), 0u);
}

// Types 0 and 5 read the same file, and the blanks before the a tell them apart: type 0 drops
// them, type 5 keeps them.
TEST_F(import_test, each_type_reaches_its_reader) {
  write_file("CT.LBL", "Confirming QSO with:  K1AA\r\n  a\r\nb\r\nc\r\nd\r\n");
  write_file("NA.LBL", "header\r\nDL1ABC 1-Jan\r\n2\r\n3\r\n4\r\n0900 7 CW 59\r\n");
  write_file("EQF.LBL", "QSO\r\nG4XYZ MODE:CW MHz:7\r\nDATE:1 UTC:2 RST:3\r\nx\r\nq4\r\n");
  struct typecase {
    int type;
    const char* name;
    const char* record;
  };
  // The NA and LOG-EQF records are put together from several lines. For NA, "1-Jan" from the
  // call's line and "0900 7 CW 59" four lines below it become "1-Jan 0900 7MHz 2xCW 59".
  const std::vector<typecase> cases = {
      {0, "CT.LBL", "K1AA|a|b|c|d|K"},
      {5, "CT.LBL", "K1AA|  a|b|c|d|K"},
      {1, "NA.LBL", "DL1ABC| |1-Jan 0900 7MHz 2xCW 59| | |DL"},
      {2, "EQF.LBL", "G4XYZ| |1 2 7MHz 2xCW 3| |q4|G"},
  };
  for (const auto& c : cases) {
    // Each dump must hold this case's record alone, so the chain is emptied first.
    chain_reset();
    initchn();
    mksep();
    keys.type(std::string(c.name) + "\r");
    EXPECT_EQ(imprd(c.type), 0) << c.name;
    EXPECT_EQ(chaindump(), (std::vector<std::string>{c.record})) << c.type;
    EXPECT_EQ(keys.left(), 0u);
  }
}
