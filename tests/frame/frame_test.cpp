// The program's frame: the command line, the banner and the fatal exit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "labrix/app/frame.h"
#include "support/harness.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/windows.h"

namespace {

class frame : public console_test {};

bool same_set(const clr& a, const clr& b) {
  return a.tx == b.tx && a.bk == b.bk && a.et == b.et && a.eb == b.eb && a.ib == b.ib && a.it == b.it;
}

struct cmd_case {
  std::vector<const char*> args;  // after the program's name
  bool mono;
  int beeps;
};

TEST_F(frame, command_line) {
  const cmd_case cases[] = {
      {{}, false, 1},
      {{"-b", "-M"}, true, 0},
      {{"-M", "-b"}, true, 0},
      {{"-m"}, true, 1},
      {{"-B"}, false, 0},
      {{"-m", "-m", "-b", "-B"}, true, 0},
      // anything else changes nothing
      {{"-x", "M", "b", "-mb", "--m", "-", "", "-b "}, false, 1},
      {{"QSL.DAT", "-B", "extra"}, false, 0},
  };
  for (const cmd_case& c : cases) {
    std::vector<const char*> argv{"labrix"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::Message() << argv.size() - 1 << " arguments, first " << (c.args.empty() ? "-" : c.args[0]));
    // What an earlier run of cmd set does not carry over.
    beepflag = 1 - c.beeps;
    sclr = c.mono ? colour_set : mono_set;
    cmd(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(beepflag, c.beeps);
    EXPECT_TRUE(same_set(sclr, c.mono ? mono_set : colour_set));
  }
}

TEST_F(frame, colour_sets) {
  EXPECT_TRUE(same_set(colour_set, clr{15, 1, 15, 4, 7, 0}));
  EXPECT_TRUE(same_set(mono_set, clr{15, 0, 0, 15, 7, 0}));
}

// The banner as the operator sees it while the program waits for the key.
TEST_F(frame, banner_waits_for_a_key) {
  con_puts("old text");
  EXPECT_THROW(prbanner(), keys_exhausted);
  EXPECT_EQ(screen_row(1), std::string(80, ' '));
  EXPECT_EQ(screen_text(26, 2, 21), "LABRIX  Version 2.00 ");
  EXPECT_EQ(screen_text(1, 2, 25), std::string(25, ' '));
  EXPECT_EQ(cell_attr(26, 2), 0x1f);  // the main colours, white on blue
  int row = 0;
  for (int r = 1; r <= con_rows; ++r)
    if (screen_row(r).find("Press any key to continue.") != std::string::npos) row = r;
  ASSERT_NE(row, 0);
  EXPECT_EQ(screen_text(26, row, 27), "Press any key to continue. ");
  // The cursor waits behind the prompt.
  EXPECT_EQ(con_screen().curx, 53);
  EXPECT_EQ(con_screen().cury, row);
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(frame, banner_goes_after_any_key) {
  keys.type("x!");
  prbanner();
  EXPECT_EQ(keys.keys_read, 1);
  expect_screen({});
  EXPECT_EQ(cell_attr(1, 1), 0x1f);
  EXPECT_EQ(con_key(), '!');  // the next key is still there for the next reader
}

// A key without a character code is one key: its scan code is not left
// behind for the next reader to take as a character.
TEST_F(frame, banner_takes_a_whole_function_key) {
  for (int word : {pckey::f1, pckey::up, pckey::del}) {
    keys.press({word});
    keys.type("n");
    prbanner();
    EXPECT_EQ(con_key(), 'n') << word;
  }
}

struct exit_case {
  std::string msg;
  int col;  // where it starts on row 8
};

TEST_F(frame, fatal_exit_screen) {
  const exit_case cases[] = {
      {"POINTER ERROR IN STORE", 29},
      {"AB", 39},  // even lengths stand one left of centre
      {" ", 39},   // QUIT at the data file prompt
      {std::string(78, 'M'), 1},
      {std::string(79, 'M'), 1},  // never left of column 1
  };
  for (const exit_case& c : cases) {
    SCOPED_TRACE(c.msg);
    console_test::SetUp();
    keys.bells = 0;
    origattr = 0x07;
    // A window open, another colour current: none of it stays.
    define_w(0, 10, 5, 50, 12, sclr.et, sclr.eb);
    open_w(0);
    con_puts("question");
    EXPECT_EQ(exit_code_of([&] { errexit(c.msg.c_str()); }), 255);
    EXPECT_EQ(keys.bells, 1);
    std::string row8 = screen_row(8);
    EXPECT_EQ(row8.substr(static_cast<std::size_t>(c.col - 1), c.msg.size()), c.msg);
    EXPECT_EQ(row8.find_first_not_of(' '), c.msg == " " ? std::string::npos : static_cast<std::size_t>(c.col - 1));
    EXPECT_EQ(screen_text(32, 10, 16), "EXITING PROGRAM!");
    EXPECT_EQ(screen_row(10).find_first_not_of(' '), 31u);
    for (int r = 1; r <= con_rows; ++r) {
      if (r != 8 && r != 10) {
        EXPECT_EQ(screen_row(r), std::string(80, ' ')) << r;
      }
      for (int col = 1; col <= con_cols; ++col) ASSERT_EQ(cell_attr(col, r), 0x07) << col << "," << r;
    }
    EXPECT_EQ(con_screen().curx, 1);
    EXPECT_EQ(con_screen().cury, 20);
  }
}

// A message longer than two rows (a long path in it) is shown whole, the
// closing line below it; a word longer than a row is cut.
TEST_F(frame, fatal_exit_keeps_a_long_message_whole) {
  std::string msg = std::string(80, 'A') + std::string(80, 'B') + " the end";
  EXPECT_EQ(exit_code_of([&] { errexit(msg.c_str()); }), 255);
  EXPECT_EQ(screen_row(8), std::string(80, 'A'));
  EXPECT_EQ(screen_row(9), std::string(80, 'B'));
  EXPECT_EQ(screen_text(36, 10, 7), "the end");  // centred as every row
  EXPECT_EQ(screen_text(32, 11, 16), "EXITING PROGRAM!");
}

// A message wider than a row is broken at a blank, never inside a word,
// each row centred.
TEST_F(frame, fatal_exit_breaks_a_message_at_a_blank) {
  std::string msg =
      "Unable to find \"BUREAU.LST\" in the current directory or in the directory named by LBXPATH.";
  EXPECT_EQ(exit_code_of([&] { errexit(msg.c_str()); }), 255);
  EXPECT_EQ(trimmed(8), "Unable to find \"BUREAU.LST\" in the current directory or in the directory named");
  EXPECT_EQ(trimmed(9), "by LBXPATH.");
  EXPECT_EQ(screen_row(9).find_first_not_of(' '), 33u);  // centred as ctext centres
  EXPECT_EQ(screen_text(32, 10, 16), "EXITING PROGRAM!");
}

TEST_F(frame, fatal_exit_in_the_start_attribute_and_silent_without_beeps) {
  con_init(&keys, 0x1e);
  origattr = 0x1e;
  setmain_w(sclr.tx, sclr.bk);
  beepflag = 0;
  std::string longmsg(160, 'L');
  EXPECT_EQ(exit_code_of([&] { errexit(longmsg.c_str()); }), 255);
  EXPECT_EQ(keys.bells, 0);
  EXPECT_EQ(screen_row(8), std::string(80, 'L'));  // 160 characters fill two rows
  EXPECT_EQ(screen_row(9), std::string(80, 'L'));
  EXPECT_EQ(screen_text(32, 10, 16), "EXITING PROGRAM!");
  EXPECT_EQ(cell_attr(1, 8), 0x1e);
  EXPECT_EQ(cell_attr(80, 25), 0x1e);
}

}  // namespace
