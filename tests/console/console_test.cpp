/*
 * Writes through the console and window calls, then reads characters, attributes and the cursor
 * back from the screen, so the visible result is what counts. The console_ops and window_lib tests
 * run on a fixture that also scripts the keys and counts the bells. A window slot goes through
 * define_w, open_w, ctext_w and close_w in that order, and closing puts back what the window
 * covered. The checks of fits_w, of define_w's aborts and of centstr need no fixture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "console/console.h"
#include "support/harness.h"
#include "toolkit/windows.h"

class console_ops : public console_test {};

TEST_F(console_ops, writes_wrap_at_window_edge_and_scroll_at_bottom) {
  con_attr(0x1f);
  con_window(10, 5, 14, 6);  // 5 columns, 2 rows
  con_clear();
  con_puts("ABCDEFGHIJKLM");
  // ABCDE scrolled away; FGHIJ then KLM remain.
  EXPECT_EQ(screen_text(10, 5, 5), "FGHIJ");
  EXPECT_EQ(screen_text(10, 6, 5), "KLM  ");
  EXPECT_EQ(screen_text(9, 5, 1), " ");
  EXPECT_EQ(cell_attr(10, 6), 0x1f);
  // The cursor is counted inside the window: KLM fills columns 1 to 3 of the second row, so it
  // stands at 4, 2.
  EXPECT_EQ(con_wherex(), 4);
  EXPECT_EQ(con_wherey(), 2);
  // Cells outside the window are untouched.
  EXPECT_EQ(cell_attr(15, 5), 0x07);
}

TEST_F(console_ops, control_characters) {
  con_goto(5, 3);
  con_puts("ab\bX");  // BACKSPACE steps back without erasing
  EXPECT_EQ(screen_text(5, 3, 2), "aX");
  con_puts("\rZ");  // CR to column 1
  EXPECT_EQ(cell_char(1, 3), 'Z');
  con_puts("\nQ");  // LF one row down, same column
  EXPECT_EQ(cell_char(2, 4), 'Q');
  con_puts("\a\a");
  EXPECT_EQ(keys.bells, 2);
  EXPECT_EQ(cell_char(3, 4), ' ');
}

TEST_F(console_ops, positions_count_from_the_window_corner) {
  con_window(21, 11, 40, 15);
  con_goto(3, 2);
  // Window positions start at 1, so the mark lands in column 21 + 3 - 1 = 23 and row 11 + 2 - 1 =
  // 12.
  con_putc('#');
  EXPECT_EQ(cell_char(23, 12), '#');
  EXPECT_EQ(con_screen().curx, 24);
  EXPECT_EQ(con_screen().cury, 12);
  // Clearing runs from the cursor to the right. The cursor stands at 24, behind the mark, so the
  // mark survives until the cursor goes back to column 1.
  con_clreol();
  EXPECT_EQ(cell_char(23, 12), '#');
  con_goto(1, 2);
  con_clreol();
  EXPECT_EQ(cell_char(23, 12), ' ');
}

TEST_F(console_ops, colours_and_attribute) {
  con_attr(0x00);
  con_color(14);
  // 14 fills the low four bits as 0xe, and 15 & 7 = 7 goes into bits 4 to 6, which gives 0x7e.
  con_back(15);  // only the low three bits of a background count
  EXPECT_EQ(con_getattr(), 0x7e);
  con_attr(0x9c);
  con_back(1);  // the blink bit stays
  EXPECT_EQ(con_getattr(), 0x9c);
}

TEST_F(console_ops, keys_without_character_code_come_as_zero_then_scan) {
  keys.press({'a', pckey::up, pckey::del});
  EXPECT_EQ(con_key(), 'a');
  EXPECT_EQ(con_key(), 0);
  EXPECT_EQ(con_key(), 72);
  EXPECT_EQ(con_key(), 0);
  EXPECT_EQ(con_key(), 83);
  EXPECT_THROW(con_key(), keys_exhausted);
}

TEST_F(console_ops, hidden_cursor_comes_back_with_the_next_positioning) {
  con_cursor(25, 0);
  EXPECT_TRUE(con_screen().curhidden);
  con_goto(2, 2);
  EXPECT_FALSE(con_screen().curhidden);
}

class window_lib : public console_test {};

TEST_F(window_lib, overlapping_slots_restore_exactly) {
  for (int row = 1; row <= 25; ++row) {
    con_goto(1, row);
    con_attr(row);
    con_printf("row %02d ........................................................", row);
  }
  std::string before = screen_dump();
  define_w(0, 10, 8, 70, 10, 15, 4);
  define_w(1, 15, 9, 75, 16, 0, 7);
  open_w(0);
  ctext_w(0, 2, "zero");
  open_w(1);
  ctext_w(1, 1, "one");
  EXPECT_EQ(cell_attr(15, 9), 0x70);
  // Slots close in the reverse order of opening. Slot 1 lay over slot 0, so the screen still
  // differs from the start until slot 0 is closed too.
  close_w(1);
  EXPECT_NE(screen_dump(), before);
  close_w(0);
  EXPECT_EQ(screen_dump(), before);
  EXPECT_EQ(cell_attr(1, 9), 9);
  EXPECT_EQ(con_getattr(), maintext_w | mainback_w << 4);
}

TEST_F(window_lib, ctext_w_centres_and_clamps_rows) {
  define_w(1, 10, 8, 70, 10, 15, 4);
  open_w(1);
  ctext_w(1, 2, "Save changes? (Y/N) ");
  // The window is 61 columns wide: 20 letters leave (61 - 20) / 2 = 20 blank columns and start at
  // screen column 10 + 20 = 30.
  EXPECT_EQ(screen_text(30, 9, 20), "Save changes? (Y/N) ");
  EXPECT_EQ(con_wherex(), 41);  // the cursor waits behind the text
  ctext_w(1, 0, "top");
  EXPECT_EQ(screen_text(39, 8, 3), "top");
  ctext_w(1, 9, "bottom");
  EXPECT_EQ(screen_text(37, 10, 6), "bottom");
  std::string wide(70, 'w');
  ctext_w(1, 1, wide.c_str());  // wider than the window: column 1, wraps
  EXPECT_EQ(screen_text(10, 8, 61), std::string(61, 'w'));
  EXPECT_EQ(screen_text(10, 9, 9), std::string(9, 'w'));
}

TEST_F(window_lib, closing_a_slot_never_opened_restores_nothing) {
  con_puts("keep");
  define_w(0, 1, 1, 10, 1, 0, 7);
  close_w(0);
  EXPECT_EQ(screen_text(1, 1, 4), "keep");
}

TEST_F(window_lib, ctext_centres_on_the_screen) {
  // Here (80 - 16) / 2 = 32 is itself the column, one further left than the sum in ctext_w would
  // put it.
  ctext(10, "EXITING PROGRAM!");
  EXPECT_EQ(screen_text(32, 10, 16), "EXITING PROGRAM!");
  ctext(30, "x");
  EXPECT_EQ(cell_char(39, 25), 'x');
  ctext(0, std::string(90, 'y').c_str());
  EXPECT_EQ(cell_char(1, 1), 'y');
}

TEST(fits_w, the_screen_and_the_slot_buffer_bound_a_window) {
  struct {
    int l, u, r, d;
    bool fits;
  } cases[] = {
      {1, 1, 80, 25, true},    // the whole screen
      {0, 1, 10, 1, false},    // off the left edge
      {75, 1, 81, 1, false},   // off the right edge
      {1, 25, 10, 26, false},  // below the screen
      {10, 5, 9, 5, false},    // right of its left edge
      {10, 5, 10, 4, false},   // upside down
      {80, 25, 80, 25, true},  // one cell
  };
  for (const auto& c : cases)
    EXPECT_EQ(fits_w(c.l, c.u, c.r, c.d), c.fits) << c.l << "," << c.u << "," << c.r << "," << c.d;
}

TEST(fits_w_death, define_w_aborts_on_a_window_off_the_screen_or_slot) {
  // The first call fails by its right edge at 81, the second by its slot number, as its window
  // would fit.
  EXPECT_DEATH(define_w(1, 1, 1, 81, 7, 15, 4), "");
  EXPECT_DEATH(define_w(2, 1, 1, 10, 1, 15, 4), "");
}

// Half the spare width, rounded down, goes in front and nothing behind: (33 - 10) / 2 = 11 blanks.
// A text longer than the width comes out unpadded.
TEST(centstr, cases) {
  struct {
    int flen;
    const char* in;
    const char* out;
  } cases[] = {
      {33, "0123456789", "           0123456789"},
      {33, "", "                "},
      {10, "longer than ten", "longer than ten"},
      {80, "x", "                                       x"},
  };
  for (auto& c : cases) {
    char out[200];
    centstr(c.flen, out, c.in);
    EXPECT_STREQ(out, c.out) << c.flen << " " << c.in;
  }
}
