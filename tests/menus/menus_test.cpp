/*
 * Drives the menus with scripted keys on a headless console and judges them by return value, bell
 * count and the text and colours left on screen. The lower tests call menuctl, which hands back
 * either the index of the item chosen with ENTER or the code of a key, and menuitem, which turns
 * either into an item number. The upper ones run mainloop, prnmenu and importmenu, which act on
 * that answer. A run without a leaving key ends when the script is used up, so the screen can be
 * examined as the menu stood while waiting. Script and bell count outlive a run, so tests that run
 * several times clear them in between.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "labrix/app/menus.h"
#include "labrix/app/program.h"
#include "labrix/chain/chain.h"
#include "labrix/import/readers.h"
#include "platform/datadir.h"
#include "support/harness.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"

namespace {

using pckey::ctrl;

constexpr int enter = pckey::enter, esc = pckey::esc;
constexpr int up = pckey::up, down = pckey::down, left = pckey::left, right = pckey::right;

class menus : public chain_fixture {
 protected:
  // Feeds the words singly, because keys.press takes a braced list and not a vector.
  void press(const std::vector<int>& words) {
    for (int w : words) keys.press({w});
  }
  // The attribute of a highlighted item and of normal text.
  int hilite() const { return (sclr.tx & 7) << 4 | (sclr.bk & 15); }
  // Background in the high four bits, text in the low four; hilite swaps the two. With background
  // 1 and text 15 this gives 0x1f for normal and 0x71 for highlighted: the swapped text colour
  // keeps only three bits, so 15 becomes 7.
  int normal() const { return (sclr.bk & 7) << 4 | (sclr.tx & 15); }
  // True when line i of m is on screen at its place in colours attr.
  bool shown(const mform& m, int attr) {
    int len = static_cast<int>(std::strlen(m.prompt));
    // The text is compared before the colours, so a different screen with matching colours does
    // not count as the menu.
    if (screen_text(m.x, m.y, len) != m.prompt) return false;
    for (int i = 0; i < len; ++i)
      if (cell_attr(m.x + i, m.y) != attr) return false;
    return true;
  }
  // The index of the one highlighted item of a menu on screen, or -1.
  int highlighted(const mform* m, int act) {
    // Strict on purpose: a second highlighted item, or one that is missing or in other colours,
    // gives -1 just as no highlight does. An index therefore also proves that the other items
    // among the first act are drawn normally.
    int found = -1;
    for (int i = 0; i < act; ++i) {
      if (shown(m[i], hilite())) {
        if (found >= 0) return -1;
        found = i;
      } else if (!shown(m[i], normal())) {
        return -1;
      }
    }
    return found;
  }
  // Looks at a line behind the selectable items (index 5, after items 0 to 4). The highlight never
  // reaches it, so the answer does not depend on which item is chosen. The next two helpers do the
  // same with their own menus.
  bool main_menu_shown() { return shown(mmen[5], normal()); }
  bool print_menu_shown() { return shown(prlmen[5], normal()); }
  bool import_menu_shown() { return shown(impmen[8], normal()); }
};

TEST_F(menus, tables) {
  EXPECT_STREQ(mmen[0].prompt, "Enter QSO information");
  EXPECT_STREQ(mmen[3].prompt, "List and change calls");
  EXPECT_EQ(mmen[3].y, 16);
  EXPECT_EQ(mmen[3].key, 'L');
  EXPECT_STREQ(mmen[4].prompt, "Quit LABRIX");
  EXPECT_EQ(mmen[4].y, 18);
  EXPECT_STREQ(prlmen[2].prompt, "Create comma delimiter format file");
  EXPECT_EQ(prlmen[2].y, 16);
  EXPECT_STREQ(prlmen[3].prompt, "Create PDF label sheets");
  EXPECT_EQ(prlmen[3].y, 19);
  EXPECT_STREQ(prlmen[4].prompt, "Return to main menu");
  EXPECT_EQ(prlmen[4].y, 22);
  EXPECT_EQ(prlmen[6].y, 23);
  EXPECT_STREQ(impmen[5].prompt, "LABRIX label file import (LABRIX produced)");
  EXPECT_STREQ(impmen[6].prompt, "ADIF file import (from any logging program)");
  EXPECT_EQ(impmen[6].x, 20);
  EXPECT_EQ(impmen[6].y, 18);
  EXPECT_STREQ(impmen[7].prompt, "Return to main menu");
  EXPECT_EQ(impmen[7].y, 20);
  EXPECT_EQ(impmen[8].y, 1);
  EXPECT_EQ(impmen[9].y, 24);
  EXPECT_STREQ(rdgen[5].prompt, "(Consult the LABRIX User's Manual for more information about formats.)");
  EXPECT_EQ(rdgen[4].x, 6);
  // x + length - 1 is the last column a prompt fills, which must not pass column 80.
  for (const mform* m : {mmen, prlmen, impmen, rdgen})
    for (int i = 0; i < 5; ++i) EXPECT_LE(m[i].x + static_cast<int>(std::strlen(m[i].prompt)) - 1, 80);
}

TEST_F(menus, drawn_with_the_first_item_highlighted) {
  press({enter});
  EXPECT_EQ(menuctl(mmen, 7, 5), 0);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(shown(mmen[i], i == 0 ? 0x71 : 0x1f)) << i;
  // Only the text is highlighted; the rest of the screen is normal blanks.
  EXPECT_EQ(cell_attr(24, 10), 0x1f);
  // The prompt has 21 characters and starts in column 25, so it ends in column 45; columns 24 and
  // 46 are its direct neighbours.
  EXPECT_EQ(cell_attr(25 + 21, 10), 0x1f);
  EXPECT_EQ(screen_row(1), std::string(80, ' '));
  EXPECT_EQ(cell_attr(1, 1), 0x1f);
  EXPECT_TRUE(con_screen().curhidden);
}

TEST_F(menus, monochrome_highlight_shows_black_on_light_grey) {
  sclr = mono_set;
  press({down, enter});
  EXPECT_EQ(menuctl(prlmen, 7, 5), 1);
  EXPECT_TRUE(shown(prlmen[1], 0x70));
  EXPECT_TRUE(shown(prlmen[0], 0x0f));
  EXPECT_TRUE(shown(prlmen[6], 0x0f));
}

TEST_F(menus, arrows_move_the_highlight_with_wrap_around) {
  struct movecase {
    const mform* m;
    int inum, act;
    std::vector<int> keys;
    int index;
  };
  // Only the first act lines take part in the wrap-around. In the import menu, with 8 items, down,
  // left, left goes 0, 1, 0, 7; with 3 items, up, up goes 0, 2, 1.
  for (const movecase& c : std::vector<movecase>{
           {mmen, 7, 5, {up}, 4},
           {mmen, 7, 5, {left}, 4},
           {mmen, 7, 5, {down, down, up}, 1},
           {mmen, 7, 5, {right, right}, 2},
           {mmen, 7, 5, {down, down, down, down, down}, 0},
           {mmen, 7, 5, {up, down}, 0},
           {impmen, 10, 8, {up}, 7},
           {impmen, 10, 8, {down, down, down, down, down, down, down, down}, 0},
           {impmen, 10, 8, {down, left, left}, 7},
           {rdgen, 6, 3, {up, up}, 1},
       }) {
    keys.script.clear();
    press(c.keys);
    // Without ENTER the menu is still waiting when the keys end, which leaves the moved highlight
    // on screen to be checked.
    EXPECT_TRUE(runs_out([&] { menuctl(c.m, c.inum, c.act); }));
    EXPECT_EQ(highlighted(c.m, c.act), c.index);
    for (int i = c.act; i < c.inum; ++i) EXPECT_TRUE(shown(c.m[i], normal()));
    keys.press({enter});
    EXPECT_EQ(menuctl(c.m, c.inum, c.act), 0);  // no memory of the last choice
    keys.script.clear();
    press(c.keys);
    keys.press({enter});
    EXPECT_EQ(menuctl(c.m, c.inum, c.act), c.index);
  }
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(menus, letters_digits_and_esc_come_back_at_once) {
  struct keycase {
    std::vector<int> keys;
    int code, beeps;
  };
  // A plain letter comes back in upper case and a control key as the lower-case letter, so the
  // caller can tell E from Ctrl-E. A digit comes back as its character code, not as an index.
  // Blank and F1 beep inside menuctl and do not end it.
  for (const keycase& c : std::vector<keycase>{
           {{'e'}, 'E', 0},
           {{'Q'}, 'Q', 0},
           {{ctrl('E')}, 'e', 0},
           {{'5'}, '5', 0},
           {{esc}, 27, 0},
           {{down, ' ', pckey::f1, 'p'}, 'P', 2},
       }) {
    keys.script.clear();
    keys.bells = 0;
    press(c.keys);
    EXPECT_EQ(menuctl(mmen, 6, 4), c.code);
    EXPECT_EQ(keys.bells, c.beeps);
  }
}

TEST_F(menus, menuitem_by_index_or_key_letter) {
  struct itemcase {
    int opt;
    int item;
  };
  // Indexes 0 to 7 lie below every letter code, so one number can carry both kinds of answer.
  // Index 8 is already a line that cannot be chosen. Lower case does not match, and 256 + 'C' must
  // not be cut down to 'C'.
  for (const itemcase& c : std::vector<itemcase>{
           {0, 0},   {5, 5},   {6, 6},   {7, 7},    {8, -1},  {'C', 0},  {'N', 1},  {'L', 2}, {'G', 3},        {'D', 4},
           {'P', 5}, {'A', 6}, {'R', 7}, {'c', -1}, {27, -1}, {'X', -1}, {'5', -1}, {-1, -1}, {256 + 'C', -1},
       })
    EXPECT_EQ(menuitem(c.opt, impmen), c.item) << c.opt;
}

// The main menu.

TEST_F(menus, main_menu_control_keys_and_esc_only_beep) {
  // Unlike the two submenus, the main menu does not take a control key for its letter: Ctrl-E and
  // Ctrl-P are refused like the other three.
  press({ctrl('E'), esc, '1', 'X', ctrl('P')});
  EXPECT_TRUE(runs_out(mainloop));
  EXPECT_EQ(keys.bells, 5);
  EXPECT_TRUE(main_menu_shown());
  EXPECT_EQ(highlighted(mmen, 4), 0);
}

TEST_F(menus, ctrl_b_toggles_the_beep_without_a_sound) {
  press({ctrl('B'), esc, ' ', ctrl('E')});
  EXPECT_TRUE(runs_out(mainloop));
  EXPECT_EQ(beepflag, 0);
  EXPECT_EQ(keys.bells, 0);
  // The flag outlasts the first mainloop, so this second Ctrl-B switches the beep on again. The
  // single bell belongs to ESC; the toggle itself is silent.
  press({ctrl('B'), esc});
  EXPECT_TRUE(runs_out(mainloop));
  EXPECT_EQ(beepflag, 1);
  EXPECT_EQ(keys.bells, 1);
}

TEST_F(menus, e_enters_qsos_and_esc_comes_back) {
  std::string blank = screen_dump();
  // The first run stops inside the entry screen; the second adds ESC to leave it and Down, which
  // must move from item 0 to 1, showing that the menu is back and starts at its top.
  for (std::vector<int> k : {std::vector<int>{'E'}, {'e'}, {enter}, {down, up, enter}}) {
    keys.script.clear();
    press(k);
    EXPECT_TRUE(runs_out(mainloop));
    EXPECT_FALSE(main_menu_shown());
    EXPECT_NE(screen_dump(), blank);
    keys.script.clear();
    press(k);
    press({esc, down});
    EXPECT_TRUE(runs_out(mainloop));
    EXPECT_TRUE(main_menu_shown());
    EXPECT_EQ(highlighted(mmen, 4), 1);
  }
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(menus, p_and_i_open_their_menus_and_r_comes_back) {
  press({'P'});
  EXPECT_TRUE(runs_out(mainloop));
  EXPECT_TRUE(print_menu_shown());
  EXPECT_EQ(highlighted(prlmen, 5), 0);

  keys.script.clear();
  press({down, down, enter});
  EXPECT_TRUE(runs_out(mainloop));
  EXPECT_TRUE(import_menu_shown());
  EXPECT_EQ(highlighted(impmen, 7), 0);

  keys.script.clear();
  // Up in the freshly opened print menu wraps to its last item, the return one, so ENTER leaves
  // it; the final Down is then read by the main menu.
  press({'I', 'R', 'P', up, enter, down});
  EXPECT_TRUE(runs_out(mainloop));
  EXPECT_TRUE(main_menu_shown());
  EXPECT_EQ(highlighted(mmen, 4), 1);
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(menus, q_quits_with_an_empty_chain) {
  press({'Q'});
  EXPECT_EQ(exit_code_of(mainloop), 0);
  keys.script.clear();
  press({up, enter});
  EXPECT_EQ(exit_code_of(mainloop), 0);
  keys.script.clear();
  press({ctrl('Q')});
  EXPECT_TRUE(runs_out(mainloop));
  EXPECT_EQ(keys.bells, 1);
}

// The print labels and import data menus.

// The screen an operation of a menu leaves when its keys run out.
template <class F>
std::string screen_after(F menu, const std::vector<int>& k) {
  // A free function cannot reach the fixture's keys, so it takes them from the installed console;
  // the cast holds only while that is the headless one.
  headless& keys = *static_cast<headless*>(con_backend());
  keys.script.clear();
  for (int w : k) keys.press({w});
  runs_out(menu);
  return screen_dump();
}

TEST_F(menus, print_menu_control_keys_act_as_their_letters) {
  datadirs_set({LBX_SOURCE_DIR "/data"});  // the sheet table of the PDF dialogue
  storecall("DL1ABC");                     // a label for the PDF dialogue to lay out
  struct sames {
    std::vector<std::vector<int>> ways;
  };
  for (const sames& s : std::vector<sames>{
           {{{'W'}, {'w'}, {ctrl('W')}, {down, enter}}},
           {{{'P'}, {'p'}, {ctrl('P')}, {enter}}},
           {{{'C'}, {ctrl('C')}, {up, up, up, enter}}},
           {{{'S'}, {'s'}, {ctrl('S')}, {up, up, enter}}},
       }) {
    std::string first = screen_after(prnmenu, s.ways[0]);
    // Without this check the comparison below would also pass if no key opened anything and each
    // screen were just the menu.
    EXPECT_FALSE(print_menu_shown());
    for (const std::vector<int>& w : s.ways) EXPECT_EQ(screen_after(prnmenu, w), first);
  }
  // The data directories are set for the whole process, so they are put back for the tests that
  // follow.
  datadirs_reset();
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(menus, import_menu_control_keys_act_as_their_letters) {
  struct sames {
    std::vector<std::vector<int>> ways;
  };
  // The arrow ways count from item 0 with wrap-around: three times Up goes 7, 6, 5 to the item of
  // P, and four times Down reaches item 4, that of D.
  for (const sames& s : std::vector<sames>{
           {{{'P'}, {'p'}, {ctrl('P')}, {up, up, up, enter}}},
           {{{'A'}, {'a'}, {ctrl('A')}, {up, up, enter}}},
           {{{'C'}, {ctrl('C')}, {enter}}},
           {{{'D'}, {ctrl('D')}, {down, down, down, down, enter}}},
           {{{'G'}, {'g'}, {down, down, down, enter}}},
       }) {
    std::string first = screen_after(importmenu, s.ways[0]);
    EXPECT_FALSE(import_menu_shown());
    for (const std::vector<int>& w : s.ways) EXPECT_EQ(screen_after(importmenu, w), first);
  }
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(menus, return_item_leaves_by_letter_index_or_control_key) {
  // Return is the last item of both menus, so a single Up from the first reaches it in either,
  // although they differ in length.
  for (std::vector<int> k : {std::vector<int>{'R'}, {'r'}, {ctrl('R')}, {up, enter}}) {
    keys.script.clear();
    press(k);
    EXPECT_EQ(prnmenu(), 0);
    keys.script.clear();
    press(k);
    EXPECT_EQ(importmenu(), 0);
  }
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(menus, esc_and_unknown_keys_beep_and_stay) {
  // Four refused keys, four bells. Down had moved the highlight to item 1, but the ESC after it
  // makes the menu start over at item 0. In the import case below the two Downs come last, so the
  // highlight stays at 2.
  press({esc, 'X', '3', down, esc});
  EXPECT_TRUE(runs_out(prnmenu));
  EXPECT_EQ(keys.bells, 4);
  EXPECT_TRUE(print_menu_shown());
  EXPECT_EQ(highlighted(prlmen, 5), 0);

  keys.bells = 0;
  press({esc, 'E', down, down});
  EXPECT_TRUE(runs_out(importmenu));
  EXPECT_EQ(keys.bells, 2);
  EXPECT_TRUE(import_menu_shown());
  EXPECT_EQ(highlighted(impmen, 7), 2);

  // With the flag off, both sources of a beep must be silent: menuctl for blank and F1, the menu
  // around it for ESC and an unknown letter.
  beepflag = 0;
  keys.bells = 0;
  press({esc, 'X', ' ', pckey::f1, 'R'});
  EXPECT_EQ(prnmenu(), 0);
  press({esc, 'Z', ' ', pckey::f1, 'R'});
  EXPECT_EQ(importmenu(), 0);
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(menus, menu_comes_back_after_an_operation) {
  // The operation chosen was item 1. Back in the menu, Down leads to 1 again and not to 2, so the
  // earlier choice is not remembered.
  press({down, enter, esc, down});
  EXPECT_TRUE(runs_out(prnmenu));
  EXPECT_TRUE(print_menu_shown());
  EXPECT_EQ(highlighted(prlmen, 5), 1);

  keys.script.clear();
  press({'N', esc});
  EXPECT_TRUE(runs_out(importmenu));
  EXPECT_TRUE(import_menu_shown());
  EXPECT_EQ(highlighted(impmen, 7), 0);
}

}  // namespace
