// The table of label sheets: its lines, the wrong ones refused with the
// reason, and the sheets shipped with the program.
#include <cstdio>
#include <string>
#include <vector>

#include "labfix.h"
#include "labrix/output/sheets.h"
#include "pdffix.h"

namespace {

// After the unit come page width and height, labels across and down, label width and height, left
// and top margin, and the pitch across and down. Across, 7.25 + 2 x 66 + 63.5 leaves 7.25 of the
// 210 mm. Tests cut off the first 11 characters, the name, to put another before the colon.
constexpr const char* good = "Avery L7160: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1";

// A table read from the bytes given.
sheettable tableof(const std::string& bytes) {
  // readsheets takes an open stream, so the bytes go through a real file; the caller closes it.
  // Called without a second argument, it starts from no built-in sheets.
  write_file("SHEETS.LST", bytes);
  std::FILE* f = std::fopen("SHEETS.LST", "r");
  sheettable t = readsheets(f);
  std::fclose(f);
  return t;
}

}  // namespace

TEST_F(labels_test, sheet_lines_are_read_or_refused_with_the_reason) {
  struct linecase {
    std::string line, why;
  };
  // An empty reason means a sheet was read, "-" a line that holds none (blank or comment), and
  // other text why the line is refused. The near misses are small: a left margin of 15 ends the
  // third label at 15 + 132 + 63.5 = 210.5 of 210 mm, and an eighth row ends at 15.15 + 8 x 38.1 =
  // 319.95 of 297 mm.
  const std::vector<linecase> cases = {
      {good, ""},
      {std::string(good) + " ; a comment", ""},
      {"  Letter 2 x 5  :in 8.5 11 2 5 4 2 0.15625 0.5 4.1875 2", ""},
      {"", "-"},
      {"   \t", "-"},
      {"; only a comment: mm 1 2", "-"},
      {"Avery L7160 mm 210 297", "no colon after the sheet name"},
      {": mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1", "no sheet name before the colon"},
      {"A sheet name far too long for the menu: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1",
       "a sheet name has at most 24 characters"},
      {"Tab\tname: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1", "a control character in the sheet name"},
      {"X: cm 21 29.7 3 7 6.35 3.81 0.725 1.515 6.6 3.81", "the unit after the colon must be mm or in"},
      {"X: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0", "the unit must be followed by 10 figures"},
      {"X: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1 1", "the unit must be followed by 10 figures"},
      {"X: mm 210 297 3 7 63,5 38.1 7.25 15.15 66.0 38.1", "\"63,5\" is not a number"},
      {"X: mm 210 297 3 7 1e2 38.1 7.25 15.15 66.0 38.1", "\"1e2\" is not a number"},
      {"X: mm 210 297 3 7 63.5 38.1 -1 15.15 66.0 38.1", "lengths may not be negative"},
      {"X: mm 210 297 0 7 63.5 38.1 7.25 15.15 66.0 38.1", "labels across and down must be whole numbers from 1 to 99"},
      {"X: mm 210 297 3 1.5 63.5 38.1 7.25 15.15 66.0 38.1",
       "labels across and down must be whole numbers from 1 to 99"},
      {"X: mm 210 297 3 100 63.5 38.1 7.25 15.15 66.0 38.1",
       "labels across and down must be whole numbers from 1 to 99"},
      {"X: mm 0 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1", "page and label sizes must be greater than 0"},
      {"X: mm 210 297 3 7 63.5 38.1 7.25 15.15 60.0 38.1",
       "the labels overlap: the pitch across is less than the label"},
      {"X: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 30", "the labels overlap: the pitch down is less than the label"},
      {"X: mm 210 297 3 7 63.5 38.1 15 15.15 66.0 38.1", "the labels do not fit the page across"},
      {"X: mm 210 297 3 8 63.5 38.1 7.25 15.15 66.0 38.1", "the labels do not fit the page down"},
      {"X: mm 100 100 1 1 40 20 0 0 40 20", "the labels are too small for six lines of text"},
      // A single column or row needs no pitch.
      {"Roll: mm 89 36 1 1 89 36 0 0 0 0", ""},
  };
  for (const linecase& c : cases) {
    sheet s;
    EXPECT_EQ(sheetline(c.line, s), c.why) << c.line;
  }
}

TEST_F(labels_test, sheet_figures_become_points) {
  sheet s;
  ASSERT_EQ(sheetline("Avery 5160: in 8.5 11 3 10 2.625 1 0.1875 0.5 2.75 1", s), "");
  EXPECT_EQ(s.name, "Avery 5160");
  // 72 points to the inch: 8.5 x 72 = 612.
  EXPECT_DOUBLE_EQ(s.pw, 612);
  EXPECT_DOUBLE_EQ(s.ph, 792);
  EXPECT_EQ(s.per(), 30);
  // Slots run from 0 along each row. With 3 across, slot 4 is the second column of the second row:
  // one pitch of 2.75 x 72 = 198 past the margin of 13.5, and one of 72 down.
  EXPECT_DOUBLE_EQ(labelcorner(s, 4).x, 13.5 + 198);
  EXPECT_DOUBLE_EQ(labelcorner(s, 4).y, 36 + 72);
  ASSERT_EQ(sheetline(good, s), "");
  EXPECT_NEAR(s.lw, 180.0, 0.01);
  // The index gives the menu letter, 0 for A and 6 for G. A page of 210 x 297 mm is shown as A4,
  // the roll's by its figures.
  EXPECT_EQ(sheetitem(s, 0), "A  Avery L7160              A4            3 x 7   63.5 x 38.1 mm");
  ASSERT_EQ(sheetline("Roll 89 x 36: mm 89 36 1 1 89 36 0 0 89 36", s), "");
  EXPECT_EQ(sheetitem(s, 6), "G  Roll 89 x 36             89 x 36 mm    1 x 1   89 x 36 mm");
}

TEST_F(labels_test, sheet_table_is_refused_at_its_first_wrong_line) {
  // The comment line counts in the numbering, so the wrong line is the third. The good sheet
  // before it is dropped too, and the text shown has lost its CR.
  sheettable t =
      tableof(std::string("; sheets\r\n") + good + "\r\nX: mm 210 297 3 8 63.5 38.1 7.25 15.15 66.0 38.1\r\n" + good);
  EXPECT_TRUE(t.sheets.empty());
  EXPECT_EQ(t.badline, 3);
  EXPECT_EQ(t.text, "X: mm 210 297 3 8 63.5 38.1 7.25 15.15 66.0 38.1");
  EXPECT_EQ(t.why, "the labels do not fit the page down");

  std::string many;
  // Each name differs, so the count is what stops the table, at the seventeenth line. Without its
  // first line the same table just fits.
  for (int i = 0; i < 17; ++i) many += "S" + std::to_string(i) + std::string(good).substr(11) + "\n";
  t = tableof(many);
  EXPECT_EQ(t.badline, 17);
  EXPECT_EQ(t.why, "the menu holds at most 16 sheets");
  t = tableof(many.substr(many.find('\n') + 1));
  EXPECT_EQ(t.badline, 0);
  EXPECT_EQ(t.sheets.size(), 16u);
  // The last line without its line end counts.
  t = tableof("One" + std::string(good).substr(11) + "\n" + good);
  EXPECT_EQ(t.sheets.size(), 2u);
  // One name twice is a wrong line.
  t = tableof(std::string(good) + "\n" + good);
  EXPECT_EQ(t.badline, 2);
  EXPECT_EQ(t.why, "a sheet of this name stands on an earlier line");
}

// The built-in sheets are those of data/SHEETS.LST; a table's sheet of a
// built-in name takes its place, others come after them, and the menu's
// 16 count them all.
TEST_F(labels_test, a_table_lays_its_sheets_onto_the_built_in_ones) {
  std::vector<sheet> built = builtin_sheets(), shipped = shippedsheets();
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(built.size(), shipped.size());
  for (std::size_t i = 0; i < built.size(); ++i) {
    EXPECT_EQ(built[i].name, shipped[i].name);
    EXPECT_EQ(sheetitem(built[i], 0), sheetitem(shipped[i], 0));
    EXPECT_EQ(built[i].left, shipped[i].left);
    EXPECT_EQ(built[i].vpitch, shipped[i].vpitch);
  }
  // The left margin of 8 instead of 7.25 tells the table's sheet from the built-in one. It must
  // stand at the old place, the first, while the new name goes to the end.
  write_file("SHEETS.LST", "Avery L7160: mm 210 297 3 7 63.5 38.1 8 15.15 66.0 38.1\nMine: mm 100 50 1 1 89 36 0 0 89 36\n");
  std::FILE* f = std::fopen("SHEETS.LST", "r");
  sheettable t = readsheets(f, built);
  std::fclose(f);
  ASSERT_EQ(t.sheets.size(), built.size() + 1);
  EXPECT_EQ(t.sheets[0].name, "Avery L7160");
  EXPECT_DOUBLE_EQ(t.sheets[0].left, 8 * pt_per_mm);
  EXPECT_EQ(t.sheets.back().name, "Mine");
  std::string ten;
  // None of these names is built in, so each sheet needs a place of its own.
  for (int i = 0; i < 10; ++i) ten += "S" + std::to_string(i) + std::string(good).substr(11) + "\n";
  write_file("SHEETS.LST", ten);
  f = std::fopen("SHEETS.LST", "r");
  t = readsheets(f, built);
  std::fclose(f);
  EXPECT_EQ(t.badline, 10);  // 7 built in and 9 of the table make 16
  EXPECT_EQ(t.why, "the menu holds at most 16 sheets");
}

// A table is read within bounds: a line longer than 1024 characters is a
// wrong line (shown cut), a table larger than 256 KiB is refused as a
// whole, and no length may pass A0's long side.
TEST_F(labels_test, a_table_is_read_within_bounds) {
  // The length limit holds for comment lines too. The text shown is cut to 57 characters and three
  // dots, 60 in all.
  sheettable t = tableof(std::string(good) + "\n; " + std::string(5000, 'x') + "\n");
  EXPECT_EQ(t.badline, 2);
  EXPECT_EQ(t.why, "the line is longer than 1024 characters");
  EXPECT_EQ(t.text, "; " + std::string(55, 'x') + "...");
  EXPECT_TRUE(t.sheets.empty());
  // Each line has 1003 bytes with its line end, within the line limit, so only the total can be at
  // fault; 262 lines make 262786 bytes, past 262144.
  std::string big;
  while (big.size() <= 256 * 1024) big += "; " + std::string(1000, 'c') + "\n";
  t = tableof(std::string(good) + "\n" + big);
  // No single line is to blame, so badline stays 0 and the reason stands in fault instead of why.
  EXPECT_EQ(t.badline, 0);
  EXPECT_EQ(t.fault, "it is larger than 256 KiB");
  EXPECT_TRUE(t.sheets.empty());
  // The limit covers pages, labels and margins, and is told before a bad fit: 47 in is 1193.8 mm,
  // and the margin of 5000 would miss the page as well.
  for (const char* line : {"X: mm 1000000000000000000000000 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1",
                           "X: mm 1190 1190 1 1 1190 1190 0 0 0 0", "X: in 47 11 1 1 4 2 0 0 0 0",
                           "X: mm 210 297 1 1 50 30 5000 0 0 0"}) {
    sheet s;
    EXPECT_EQ(sheetline(line, s), "lengths may be at most 1189 mm (46.8 in), the long side of A0") << line;
  }
  sheet s;
  // Exactly 1189 mm is still allowed.
  EXPECT_EQ(sheetline("A0: mm 841 1189 1 1 841 1189 0 0 0 0", s), "");
}

TEST_F(labels_test, shipped_sheets_are_the_common_ones) {
  struct want {
    const char* name;
    int across, down;
    // Inch sheets are given here in mm as well: 2.625 in is 66.675 mm.
    double lw, lh;  // mm
  };
  const want wants[] = {
      {"Avery L7160", 3, 7, 63.5, 38.1},       {"Avery L7163", 2, 7, 99.1, 38.1},
      {"Avery Zweckform 3475", 3, 8, 70, 36},  {"Avery Zweckform 3474", 3, 8, 70, 37},
      {"Avery 5160", 3, 10, 66.675, 25.4},     {"Avery 5163", 2, 5, 101.6, 50.8},
      {"Label printer 89 x 36", 1, 1, 89, 36},
  };
  std::vector<sheet> sheets = shippedsheets();
  ASSERT_EQ(sheets.size(), std::size(wants));
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const sheet& s = sheets[i];
    EXPECT_EQ(s.name, wants[i].name);
    EXPECT_EQ(s.across, wants[i].across) << s.name;
    EXPECT_EQ(s.down, wants[i].down) << s.name;
    // Sheets keep their lengths in points, so they are turned back into mm.
    EXPECT_NEAR(s.lw / pt_per_mm, wants[i].lw, 0.001) << s.name;
    EXPECT_NEAR(s.lh / pt_per_mm, wants[i].lh, 0.001) << s.name;
    // Each maker's margins are the same on both sides of the page.
    double right = s.pw - s.left - (s.across - 1) * s.hpitch - s.lw;
    // What is left below the last row: with the figures of good, 297 - 15.15 - 6 x 38.1 - 38.1 =
    // 15.15 mm, the same as the top margin.
    double bottom = s.ph - s.top - (s.down - 1) * s.vpitch - s.lh;
    // A tenth of a millimetre is allowed for rounded figures in the table.
    EXPECT_NEAR(right, s.left, 0.1 * pt_per_mm) << s.name;
    EXPECT_NEAR(bottom, s.top, 0.1 * pt_per_mm) << s.name;
  }
}
