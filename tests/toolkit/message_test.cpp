// The message window: rows centred or from a column, the bell, any key,
// and texts too wide for the window wrapped over further rows, never cut.
#include <string>
#include <vector>

#include "support/harness.h"
#include "toolkit/beep.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

using strings = std::vector<std::string>;

class message : public console_test {
 protected:
  // Fills the screen with a pattern so that what a window covers shows.
  void pattern() {
    for (int row = 1; row <= 25; ++row) {
      con_goto(1, row);
      // Two digits and 77 dots fill columns 1 to 79; the row number sets the rows apart in a
      // screen dump.
      con_printf("%02d%s", row, std::string(77, '.').c_str());
    }
  }
};

// The text of a screen row within columns l to r, blanks around it cut.
std::string rowtext(int l, int r, int row) {
  std::string s = screen_text(l, row, r - l + 1);
  // A blank row has no such position, and substr() would throw on npos, so it is returned as an
  // empty string.
  std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

// The blank at a break is dropped, and a word wider than the row is cut at the width: 16 letters
// at width 6 give rows of 6, 6 and 4. An empty text gives no row at all, although message_w shows
// a blank row for one.
TEST(wraptext, breaks_after_the_last_blank_that_fits) {
  struct wrapcase {
    std::string text;
    int width;
    strings want;
  };
  const std::vector<wrapcase> cases = {
      {"", 10, {}},
      {"fits", 10, {"fits"}},
      {"exactly 10", 10, {"exactly 10"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"abcdefghijklmnop", 6, {"abcdef", "ghijkl", "mnop"}},
      {"ab cdefghijklmnop", 6, {"ab", "cdefgh", "ijklmn", "op"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wraptext(c.text, c.width), c.want) << c.text;
}

TEST_F(message, short_rows_stand_as_on_the_window_as_defined) {
  pattern();
  const std::string before = screen_dump();
  // Columns 10 to 70 make 61, rows 10 to 14 make five, and 15 on 4 is the attribute 0x4f. TITLE, 5
  // wide, leaves 56 columns, 28 on each side, and so starts in column 38; a row from column 3
  // starts at 10 + 3 - 1 = 12.
  define_w(1, 10, 10, 70, 14, 15, 4);
  keys.type(" ");
  message_w(1, {"TITLE", "No space left on device", {"from column 3", 3}, "", "Press any key."});
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(screen_dump(), before);  // the screen under it is back

  // With no key queued the wait for one throws, which leaves the window on the screen to be looked
  // at. The tests below use the same trick after a first call that gets its key.
  EXPECT_THROW(message_w(1, {"TITLE", "No space left on device", {"from column 3", 3}, "", "Press"}), keys_exhausted);
  EXPECT_EQ(screen_text(38, 10, 5), "TITLE");
  EXPECT_EQ(screen_text(29, 11, 23), "No space left on device");
  EXPECT_EQ(screen_text(12, 12, 13), "from column 3");
  EXPECT_EQ(rowtext(10, 70, 13), "");
  EXPECT_EQ(rowtext(10, 70, 14), "Press");
  EXPECT_EQ(cell_attr(70, 14), 0x4f);
  EXPECT_EQ(cell_char(10, 15), '.');  // not a row taller
  EXPECT_EQ(keys.bells, 2);
}

// Control characters in a text (a name with a line feed, an ESC, a tab,
// DEL) are shown visibly, as ^J, ^[, ^I, ^?; the bytes above them as they
// are.
TEST_F(message, control_characters_are_shown_visibly) {
  define_w(1, 10, 10, 70, 14, 15, 4);
  EXPECT_THROW(message_w(1, {"TITLE", "x\ny\x1b[2J\tz\x7f\x01\x9b", "", "", "Press"}), keys_exhausted);
  EXPECT_EQ(rowtext(10, 70, 11), "x^Jy^[[2J^Iz^?^A\x9b");
  EXPECT_EQ(rowtext(10, 70, 12), "");
  EXPECT_EQ(rowtext(10, 70, 14), "Press");
}

TEST_F(message, a_long_reason_wraps_and_the_window_grows) {
  pattern();
  const std::string before = screen_dump();
  define_w(1, 10, 10, 70, 14, 15, 4);
  const std::string why =
      "printer command \"lp -d office-laser-on-the-second-floor -o raw\" failed with exit "
      "status 127 (command not found)";
  const std::vector<msgrow> rows = {"ERROR printing!", why, "The calls are kept.", "", "Press any key."};
  keys.type(" ");
  message_w(1, rows);
  EXPECT_EQ(screen_dump(), before);
  // Growing must not change the slot, or the next message in it would start from the taller
  // window.
  EXPECT_EQ(windx[1].u, 10);  // the slot as it was defined
  EXPECT_EQ(windx[1].d, 14);

  beepflag = 0;
  EXPECT_THROW(message_w(1, rows), keys_exhausted);
  strings got;
  for (int row = 11; row <= 13; ++row) got.push_back(rowtext(10, 70, row));
  // The first row holds 58 characters; the next word with its blank would make 63, more than the
  // 61 columns.
  EXPECT_EQ(got, (strings{"printer command \"lp -d office-laser-on-the-second-floor -o",
                          "raw\" failed with exit status 127 (command not found)", "The calls are kept."}));
  EXPECT_EQ(rowtext(10, 70, 15), "Press any key.");
  EXPECT_EQ(cell_attr(10, 15), 0x4f);  // one row taller
  EXPECT_EQ(cell_char(10, 16), '.');
  EXPECT_EQ(keys.bells, 1);
}

TEST_F(message, a_window_that_grows_past_the_bottom_moves_up) {
  pattern();
  const std::string before = screen_dump();
  define_w(0, 15, 21, 65, 23, 0, 7);
  // The text is four rows of 51, the window's full width, so six rows are needed where three were
  // defined. From row 21 they would end in row 26, so the window starts in row 20 instead.
  const std::vector<msgrow> rows = {"TOP", std::string(51 * 4, 'x'), "END"};
  keys.type(" ");
  message_w(0, rows);
  EXPECT_EQ(screen_dump(), before);

  EXPECT_THROW(message_w(0, rows), keys_exhausted);
  EXPECT_EQ(rowtext(15, 65, 20), "TOP");
  for (int row = 21; row <= 24; ++row) EXPECT_EQ(rowtext(15, 65, row), std::string(51, 'x'));
  EXPECT_EQ(rowtext(15, 65, 25), "END");
  EXPECT_EQ(cell_char(15, 19), '.');
}

TEST_F(message, a_text_taller_than_the_screen_says_where_it_stops) {
  define_w(1, 10, 10, 70, 14, 15, 4);
  // Thirty rows of text with three others can't fit on 25 rows. The long text gives way: 21 of its
  // rows are shown, in rows 2 to 22, the last one ending in "..." within the 61 columns, so that
  // the title and the prompt for a key stay visible.
  const std::string why(61 * 30, 'y');
  EXPECT_THROW(message_w(1, {"TITLE", why, "", "Press any key."}), keys_exhausted);
  EXPECT_EQ(rowtext(10, 70, 1), "TITLE");
  EXPECT_EQ(rowtext(10, 70, 2), std::string(61, 'y'));
  EXPECT_EQ(rowtext(10, 70, 22), std::string(58, 'y') + "...");
  EXPECT_EQ(rowtext(10, 70, 23), "");
  EXPECT_EQ(rowtext(10, 70, 24), "Press any key.");
  EXPECT_EQ(rowtext(10, 70, 25), "");
}
