#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "support/harness.h"
#include "toolkit/beep.h"
#include "toolkit/keys.h"

namespace {

using pckey::ctrl;

// Keys pressed, the code a reader delivers for them, and the beeps on the way.
struct keycase {
  std::vector<int> keys;
  int code;
  int beeps;
};

class key_readers : public console_test {
 protected:
  void press(const std::vector<int>& words) {
    for (int w : words) keys.press({w});
  }
  // Runs reader over every case; each must use up exactly its keys.
  template <class R>
  void check(R reader, const std::vector<keycase>& cases) {
    for (const keycase& k : cases) {
      SCOPED_TRACE(testing::Message() << "first key " << k.keys.front());
      keys.script.clear();
      keys.bells = 0;
      press(k.keys);
      EXPECT_EQ(reader(), k.code);
      EXPECT_EQ(keys.bells, k.beeps);
      EXPECT_EQ(keys.left(), 0u);
    }
  }
};

TEST_F(key_readers, ctasar_menu_codes) {
  check(ctasar, {
                    {{pckey::esc}, 27, 0},
                    {{pckey::enter}, 13, 0},
                    {{ctrl('A')}, 'a', 0},
                    {{ctrl('B')}, 'b', 0},
                    {{ctrl('Z')}, 'z', 0},
                    {{pckey::bksp}, 'h', 0},
                    {{pckey::tab}, 'i', 0},
                    {{'b'}, 'B', 0},
                    {{'B'}, 'B', 0},
                    {{'7'}, '7', 0},
                    {{pckey::right}, 1, 0},
                    {{pckey::down}, 2, 0},
                    {{pckey::left}, 3, 0},
                    {{pckey::up}, 4, 0},
                    // Keys without meaning beep and are skipped.
                    {{' ', 'q'}, 'Q', 1},
                    {{'*', pckey::f1, pckey::del, pckey::home, 'x'}, 'X', 4},
                    {{28, 31, 127, 128, 255, '0'}, '0', 5},
                });
}

TEST_F(key_readers, ascarw_keeps_case_and_refuses_control_keys) {
  check(ascarw, {
                    {{'b'}, 'b', 0},
                    {{'B'}, 'B', 0},
                    {{'7'}, '7', 0},
                    {{pckey::esc}, 27, 0},
                    {{pckey::enter}, 13, 0},
                    {{pckey::up}, 4, 0},
                    {{pckey::right}, 1, 0},
                    {{ctrl('B'), pckey::tab, pckey::bksp, pckey::f1, ' ', 'z'}, 'z', 5},
                });
}

TEST_F(key_readers, ynans_reads_until_yes_or_no_and_echoes_upper_case) {
  con_goto(10, 5);
  keys.type("y");
  EXPECT_EQ(ynans(), 'Y');
  EXPECT_EQ(cell_char(10, 5), 'Y');
  EXPECT_EQ(con_wherex(), 11);

  // ENTER has no meaning; a key without a character code counts as two.
  keys.press({'x', pckey::enter, pckey::up, 'n'});
  EXPECT_EQ(ynans(), 'N');
  EXPECT_EQ(keys.bells, 4);
  EXPECT_EQ(cell_char(11, 5), 'N');
}

TEST_F(key_readers, scan_codes_are_never_answers) {
  // Shift-F6 comes as 0 and 89 ('Y'), Alt-2 as 0 and 121 ('y'), Alt-] as
  // 0 and 27 (ESC).
  keys.press({0x5900, 0x7900, 'n'});
  EXPECT_EQ(ynans(), 'N');
  EXPECT_EQ(keys.bells, 4);

  keys.bells = 0;
  keys.press({0x5900, pckey::enter, 'n'});
  EXPECT_EQ(dynans('Y'), 'N');
  EXPECT_EQ(keys.bells, 3);

  keys.bells = 0;
  keys.press({0x1b00, 0x5900, pckey::esc});
  EXPECT_EQ(dynesc('N'), 27);
  EXPECT_EQ(keys.bells, 4);
}

TEST_F(key_readers, dynans_default_only_as_the_first_key) {
  con_goto(20, 7);
  keys.press({pckey::enter});
  EXPECT_EQ(dynans('Y'), 'Y');
  EXPECT_EQ(cell_char(20, 7), 'Y');
  EXPECT_EQ(con_wherex(), 20);  // the default is written, the cursor stays on it
  EXPECT_EQ(keys.bells, 0);

  // After a wrong key ENTER beeps like any other, and only Y or N end it.
  con_goto(20, 8);
  keys.press({'x', pckey::enter});
  EXPECT_THROW(dynans('Y'), keys_exhausted);
  EXPECT_EQ(keys.bells, 2);
  con_goto(20, 8);
  keys.bells = 0;
  keys.press({'x', pckey::enter, 'n'});
  EXPECT_EQ(dynans('Y'), 'N');
  EXPECT_EQ(cell_char(20, 8), 'N');
  EXPECT_EQ(keys.bells, 2);

  // A key without a character code first: two wrong keys, no default.
  con_goto(20, 9);
  keys.bells = 0;
  keys.press({pckey::up, pckey::enter, 'y'});
  EXPECT_EQ(dynans('N'), 'Y');
  EXPECT_EQ(keys.bells, 3);
  EXPECT_EQ(cell_char(20, 9), 'Y');
}

TEST_F(key_readers, dynesc_default_at_any_time_and_esc_cancels) {
  con_goto(5, 3);
  keys.press({'x', pckey::enter});
  EXPECT_EQ(dynesc('N'), 'N');
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(cell_char(5, 3), 'N');

  con_goto(5, 4);
  keys.press({pckey::esc});
  EXPECT_EQ(dynesc('N'), 27);
  EXPECT_EQ(cell_char(5, 4), 'N');  // the default stays shown

  con_goto(5, 5);
  keys.bells = 0;
  keys.press({pckey::up, 'y'});
  EXPECT_EQ(dynesc('N'), 'Y');
  EXPECT_EQ(keys.bells, 2);
  EXPECT_EQ(cell_char(5, 5), 'Y');
}

TEST_F(key_readers, silent_with_beeps_off) {
  beepflag = 0;
  keys.press({' ', pckey::f1, 'e'});
  EXPECT_EQ(ctasar(), 'E');
  keys.press({ctrl('B'), 'e'});
  EXPECT_EQ(ascarw(), 'e');
  keys.press({'x', pckey::up, 'y'});
  EXPECT_EQ(ynans(), 'Y');
  keys.press({'x', pckey::enter, 'n'});
  EXPECT_EQ(dynans('Y'), 'N');
  keys.press({'x', pckey::esc});
  EXPECT_EQ(dynesc('Y'), 27);
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(key_readers, hide_cur_parks_the_cursor_until_the_next_positioning) {
  con_goto(3, 3);
  hide_cur();
  EXPECT_TRUE(con_screen().curhidden);
  con_putc('a');
  EXPECT_FALSE(con_screen().curhidden);
}

}  // namespace
