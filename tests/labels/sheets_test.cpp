// The table of label sheets: its lines, the wrong ones refused with the
// reason, and the sheets shipped with the program.
#include <cstdio>
#include <string>
#include <vector>

#include "labfix.h"
#include "labrix/output/sheets.h"
#include "pdffix.h"

namespace {

// Figures after the unit: page width and height, labels across and down, label width and height,
// left and top margin, pitch across and down. It fits A4: 7.25 + 2 x 66 + 63.5 = 202.75 of 210
// across, 15.15 + 6 x 38.1 + 38.1 = 281.85 of 297 down.
constexpr const char* good = "Avery L7160: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1";

// A table read from the bytes given.
sheettable tableof(const std::string& bytes) {
  write_file("SHEETS.LST", bytes);
  std::FILE* f = std::fopen("SHEETS.LST", "r");
  sheettable t = readsheets(f);
  // The stream is closed here, so readsheets must leave it open.
  std::fclose(f);
  return t;
}

}  // namespace

TEST_F(labels_test, sheet_lines_are_read_or_refused_with_the_reason) {
  struct linecase {
    // An empty why means the line was accepted, "-" that it holds no sheet (blank or comment
    // only), and anything else is the exact reason text.
    std::string line, why;
  };
  // Most wrong lines change one figure of the good one, so that a single check can answer. A left
  // margin of 15 gives 15 + 132 + 63.5 = 210.5, just over 210; an eighth row gives 15.15 + 7 x
  // 38.1 + 38.1 = 319.95, over 297.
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
    // A new sheet for each line, so no figures carry over from the case before.
    sheet s;
    EXPECT_EQ(sheetline(c.line, s), c.why) << c.line;
  }
}

TEST_F(labels_test, sheet_figures_become_points) {
  sheet s;
  ASSERT_EQ(sheetline("Avery 5160: in 8.5 11 3 10 2.625 1 0.1875 0.5 2.75 1", s), "");
  EXPECT_EQ(s.name, "Avery 5160");
  // Lengths are held in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
  EXPECT_DOUBLE_EQ(s.pw, 612);
  EXPECT_DOUBLE_EQ(s.ph, 792);
  EXPECT_EQ(s.per(), 30);
  // Labels count from 0 along the rows: with 3 across, label 4 is the second in the second row.
  // Its corner is one pitch past each margin, 0.1875 x 72 = 13.5 plus 2.75 x 72 = 198.
  EXPECT_DOUBLE_EQ(labelcorner(s, 4).x, 13.5 + 198);
  EXPECT_DOUBLE_EQ(labelcorner(s, 4).y, 36 + 72);
  ASSERT_EQ(sheetline(good, s), "");
  // 63.5 mm is 2.5 inches, thus 180 points; the tolerance allows for rounding in the conversion.
  EXPECT_NEAR(s.lw, 180.0, 0.01);
  // Index 0 gets the menu letter A, and the page of 210 x 297 is shown by its name.
  EXPECT_EQ(sheetitem(s, 0), "A  Avery L7160              A4            3 x 7   63.5 x 38.1 mm");
  ASSERT_EQ(sheetline("Roll 89 x 36: mm 89 36 1 1 89 36 0 0 89 36", s), "");
  // Index 6 gives G. A page size without a name is shown by its measures.
  EXPECT_EQ(sheetitem(s, 6), "G  Roll 89 x 36             89 x 36 mm    1 x 1   89 x 36 mm");
}

TEST_F(labels_test, sheet_table_is_refused_at_its_first_wrong_line) {
  sheettable t =
      tableof(std::string("; sheets\r\n") + good + "\r\nX: mm 210 297 3 8 63.5 38.1 7.25 15.15 66.0 38.1\r\n" + good);
  // One wrong line empties the whole table, even of the good sheet read before it.
  EXPECT_TRUE(t.sheets.empty());
  // Lines count from 1 and comment lines count too, so the third line is the one reported.
  EXPECT_EQ(t.badline, 3);
  // The text comes back without its carriage return and line feed.
  EXPECT_EQ(t.text, "X: mm 210 297 3 8 63.5 38.1 7.25 15.15 66.0 38.1");
  EXPECT_EQ(t.why, "the labels do not fit the page down");

  std::string many;
  // The lines are all alike: a repeated name is accepted, and only the number of sheets stops the
  // reading.
  for (int i = 0; i < 17; ++i) many += good + std::string("\n");
  t = tableof(many);
  EXPECT_EQ(t.badline, 17);
  EXPECT_EQ(t.why, "the menu holds at most 16 sheets");
  // Dropping the first line leaves exactly 16, the largest table allowed; badline 0 then means no
  // line was refused.
  t = tableof(many.substr(many.find('\n') + 1));
  EXPECT_EQ(t.badline, 0);
  EXPECT_EQ(t.sheets.size(), 16u);
  // The last line without its line end counts.
  t = tableof(std::string(good) + "\n" + good);
  EXPECT_EQ(t.sheets.size(), 2u);
}

TEST_F(labels_test, shipped_sheets_are_the_common_ones) {
  struct want {
    const char* name;
    int across, down;
    double lw, lh;  // mm
  };
  // The order counts, since the sheets are compared by position. Sizes given in inches are turned
  // into mm here, as 2.625 x 25.4 = 66.675.
  const want wants[] = {
      {"Avery L7160", 3, 7, 63.5, 38.1},       {"Avery L7163", 2, 7, 99.1, 38.1},
      {"Avery Zweckform 3475", 3, 8, 70, 36},  {"Avery Zweckform 3474", 3, 8, 70, 37},
      {"Avery 5160", 3, 10, 66.675, 25.4},     {"Avery 5163", 2, 5, 101.6, 50.8},
      {"Label printer 89 x 36", 1, 1, 89, 36},
  };
  std::vector<sheet> sheets = shippedsheets();
  // Must stop the test on a mismatch, because the loop indexes wants by the position in sheets.
  ASSERT_EQ(sheets.size(), std::size(wants));
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const sheet& s = sheets[i];
    EXPECT_EQ(s.name, wants[i].name);
    EXPECT_EQ(s.across, wants[i].across) << s.name;
    EXPECT_EQ(s.down, wants[i].down) << s.name;
    EXPECT_NEAR(s.lw / pt_per_mm, wants[i].lw, 0.001) << s.name;
    EXPECT_NEAR(s.lh / pt_per_mm, wants[i].lh, 0.001) << s.name;
    // Each maker's margins are the same on both sides of the page.
    double right = s.pw - s.left - (s.across - 1) * s.hpitch - s.lw;
    double bottom = s.ph - s.top - (s.down - 1) * s.vpitch - s.lh;
    // Both gaps are in points, so the tolerance of 0.1 mm is scaled to match. In the figures of
    // good, 210 - 7.25 - 2 x 66 - 63.5 leaves 7.25 on the right, equal to the left.
    EXPECT_NEAR(right, s.left, 0.1 * pt_per_mm) << s.name;
    EXPECT_NEAR(bottom, s.top, 0.1 * pt_per_mm) << s.name;
  }
}
