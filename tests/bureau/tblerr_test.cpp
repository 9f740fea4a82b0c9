// The bureau list error screen.
#include <algorithm>
#include <string>
#include <vector>

#include "bureau/bureau_test.h"
#include "toolkit/beep.h"

namespace {

// The screen's rows for an offending line that takes one row.
std::vector<std::string> expected_rows(const std::string& shown) {
  // Entry i is screen row i + 1, so the offending line stands on row 10. The three empty strings
  // at the end are the room a longer line takes up by pushing the lower text down.
  return {
      "",
      "                           *** ERROR! ***",
      "",
      "      An error has been found in the file \"BUREAU.LST\".  This is the",
      "      file that contains the list of countries that have incoming QSL",
      "      bureaus, and valid prefixes for each country.",
      "",
      "      The following line contains the error:",
      "",
      shown,
      "",
      "      Valid lines in BUREAU.LST must be of the form: ",
      "",
      "            [*]COUNTRY_NAME: DPX,PX1,PX2,...,PXn; ",
      "",
      "      Note that the prefix list has commas (,) separating the prefixes,",
      "      and there is a semicolon (;) following the last prefix. Spaces,",
      "      tabs, and other characters are not permitted between prefixes.",
      "      Correct the error in BUREAU.LST before running LABRIX.  See the",
      "      LABRIX User's Manual for more information on editing BUREAU.LST.",
      "",
      "                       *** EXITING PROGRAM! ***",
      "",
      "",
      "",
  };
}

TEST_F(bureau_test, error_screen_shows_the_line_as_read) {
  // The blank after "dl," is what makes the second line an error; the lines around it are valid.
  // The screen must keep the lower case and the trailing note but drop the CR LF.
  write_file("BUREAU.LST", "*A: AA;\n*germany: dl, da;  note\r\n*B: BB;\n");
  con_attr(0x1e);
  EXPECT_EQ(exit_code_of([] { maketbl(); }), 255);
  // " \"*germany: dl, da;  note\"" is 26 characters: 27 blanks before it.
  std::vector<std::string> want = expected_rows(std::string(27, ' ') + " \"*germany: dl, da;  note\"");
  expect_screen(want);
  EXPECT_EQ(keys.bells, 1);
  // Column 1 of row 1 is blank and column 28 of row 2 is the first asterisk of the title, so the
  // colour set beforehand must survive under both blanks and text.
  EXPECT_EQ(cell_attr(1, 1), 0x1e);
  EXPECT_EQ(cell_attr(28, 2), 0x1e);
}

TEST_F(bureau_test, error_screen_without_beep) {
  beepflag = 0;
  EXPECT_EQ(exit_code_of([] { tblerr("GERMANY DL,DA;"); }), 255);
  EXPECT_EQ(keys.bells, 0);
  // The text with its leading blank and quotes is 17 characters: (80 - 17) / 2 gives 31 blanks
  // before it, and 32 more fill the row to 80.
  EXPECT_EQ(screen_row(10), (std::string(31, ' ') + " \"GERMANY DL,DA;\"").append(32, ' '));
}

TEST_F(bureau_test, error_screen_centring) {
  struct {
    std::string line;
    std::size_t blanks;
  } cases[] = {
      {"", 38},                   // 3 characters shown
      {"X", 38},                  // 4
      {std::string(76, 'x'), 0},  // 79: (80 - 79) / 2 rounds down
      {std::string(77, 'x'), 0},  // 80: shown whole, no blanks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.size());
    EXPECT_EQ(exit_code_of([&] { tblerr(c.line.c_str()); }), 255);
    std::string shown = std::string(c.blanks, ' ') + " \"" + c.line + "\"";
    // Only the columns up to the closing quote are compared; what follows on the row is not tested
    // here.
    EXPECT_EQ(screen_text(1, 10, static_cast<int>(std::min<std::size_t>(shown.size(), 80))), shown.substr(0, 80));
  }
}

// A line of up to four rows is shown whole and the screen keeps all its
// texts; a longer one is cut, "..." marking the cut.
TEST_F(bureau_test, error_screen_for_long_lines) {
  // With the blank and two quotes this shows as 316 characters, just inside the 320 of four rows.
  // The huge line keeps 313 of its characters and shows as 2 + 313 + 4 = 319.
  std::string longline = "GERMANY " + std::string(240, 'x') + "," + std::string(64, 'y');  // 313
  std::string huge = "GERMANY " + std::string(2000, 'z');
  struct {
    std::string line;
    std::string shown;
  } cases[] = {
      {longline, " \"" + longline + "\""},
      {huge, " \"" + huge.substr(0, 315 - 2) + "...\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.size());
    // Neither line has a colon, so the reader itself rejects it and passes it on at full length.
    write_file("BUREAU.LST", c.line + "\n");
    EXPECT_EQ(exit_code_of([] { maketbl(); }), 255);
    // Rows are joined unseparated because the text runs on from column 80 to column 1 of the next
    // row, with no centring.
    std::string rows;
    for (int row = 10; row <= 13; ++row) rows += screen_row(row);
    EXPECT_EQ(rows, c.shown + std::string(320 - c.shown.size(), ' '));
    EXPECT_EQ(trimmed(2), "*** ERROR! ***");
    // Three extra rows move this text from row 12 to 15 and the exit notice from 22 to 25, the
    // last row; the title stays put.
    EXPECT_EQ(trimmed(15), "Valid lines in BUREAU.LST must be of the form:");
    EXPECT_EQ(trimmed(25), "*** EXITING PROGRAM! ***");
  }
}

}  // namespace
