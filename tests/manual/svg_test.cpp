/*
 * Writes text to the console in chosen attributes, takes the screen as SVG text and searches it
 * for exact elements. Columns and rows count from 1, and a cell is 10 wide and 20 high with its
 * text baseline 15 below the top. Each con_svg call gives the screen as it stands, so it must
 * follow the writing.
 */
#include "console/svg.h"

#include <string>

#include "support/harness.h"

namespace {

class svg_test : public console_test {
 protected:
  // Writes text at a screen position in an attribute.
  static void put(int col, int row, int attr, const char* text) {
    con_attr(attr);
    con_goto(col, row);
    con_puts(text);
  }
};

TEST_F(svg_test, cell_gives_its_background_rect_and_glyph_in_its_colours) {
  // Column 5, row 3 starts at x = 4 x 10 = 40 and y = 2 x 20 = 40, with the baseline at 55. In
  // 0x1F the high digit 1 is the blue background, the low digit F the white text.
  put(5, 3, 0x1F, "A");
  std::string svg = con_svg();
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("<rect x=\"40\" y=\"40\" width=\"10\" height=\"20\" fill=\"#0000AA\"/>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"40\" y=\"55\" fill=\"#FFFFFF\">A</text>"), std::string::npos) << svg;
}

TEST_F(svg_test, runs_of_one_colour_are_merged_and_blanks_inside_kept) {
  put(1, 1, 0x4E, "AB CD");
  // Same background 4 but another text colour: the rect spans all 6 cells, while the text splits
  // in two.
  put(6, 1, 0x4F, "E");
  std::string svg = con_svg();
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"60\" height=\"20\" fill=\"#AA0000\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text x=\"0\" y=\"15\" fill=\"#FFFF55\" textLength=\"50\">AB CD</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"50\" y=\"15\" fill=\"#FFFFFF\">E</text>"), std::string::npos);
  put(1, 2, 0x07, "QSO 1:  DL");  // a wider gap starts a new run: no drift across a form
  svg = con_svg();
  EXPECT_NE(svg.find("<text x=\"0\" y=\"35\" fill=\"#AAAAAA\" textLength=\"60\">QSO 1:</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"80\" y=\"35\" fill=\"#AAAAAA\" textLength=\"20\">DL</text>"), std::string::npos);
}

TEST_F(svg_test, markup_characters_are_escaped) {
  put(1, 2, 0x07, "<a&b>");
  std::string svg = con_svg({false, "x < y & \"z\""});
  EXPECT_NE(svg.find("&lt;a&amp;b&gt;"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>x &lt; y &amp; &quot;z&quot;</title>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<a&"), std::string::npos);
}

TEST_F(svg_test, high_and_low_bytes_become_their_code_page_437_glyphs) {
  // The closing 0 ends the string for con_puts; the casts are needed because 0xC9 and 0xCD do not
  // fit a signed char.
  const char frame[] = {static_cast<char>(0xC9), static_cast<char>(0xCD), 0x01, 0};
  put(1, 1, 0x07, frame);
  std::string svg = con_svg();
  EXPECT_NE(svg.find(">\u2554\u2550\u263A</text>"), std::string::npos) << svg;
}

TEST_F(svg_test, cursor_is_drawn_only_when_asked_and_shown) {
  con_attr(0x1F);
  con_clear();
  con_goto(3, 2);
  // Column 3 gives x = 20; row 2 spans y 20 to 40, so the bar from 36 to 39 lies near its foot.
  std::string cursor = "<rect x=\"20\" y=\"36\" width=\"10\" height=\"3\" fill=\"#FFFFFF\"/>";
  EXPECT_NE(con_svg({true, ""}).find(cursor), std::string::npos);
  EXPECT_EQ(con_svg().find(cursor), std::string::npos);
  // Hides the cursor, so that asking for it draws nothing.
  con_cursor(25, 0);
  EXPECT_EQ(con_svg({true, ""}).find(cursor), std::string::npos);
}

TEST_F(svg_test, colours_are_the_pc_sixteen) {
  EXPECT_STREQ(svg_colour(0), "#000000");
  // Colour 6 is brown, with its green at 55 and not AA.
  EXPECT_STREQ(svg_colour(6), "#AA5500");
  EXPECT_STREQ(svg_colour(9), "#5555FF");
  EXPECT_STREQ(svg_colour(14), "#FFFF55");
}

}  // namespace
