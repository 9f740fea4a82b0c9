/*
 * Plays scripted keys to the line editors ggline, gline and escline and checks what each returns,
 * what it leaves in the caller's string and on the screen, and how often it beeps. Most cases are
 * rows of a table passed to run(), which loads the keys, the string and the field afresh, so that
 * no row depends on the one before. The later tests call the editors directly for what a row can't
 * express: colours, the left edge, wide fields and silence. Keys have to be queued before the
 * call, because the editor takes them from the script.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/harness.h"
#include "toolkit/beep.h"
#include "toolkit/editors.h"

namespace {

using pckey::ctrl;

using editfn = int (*)(char*, int);

// One edit: the editor, the keys, and what it leaves behind.  The field
// starts at column 10 of row 5 showing old, maxlen 8 wide, with a '|'
// just behind it.
struct editcase {
  const char* name;
  editfn ed;
  const char* old;
  std::vector<int> keys;
  // For ggline the way out: 1 enter, tab or right, 2 down, 3 left or shift-tab, 4 up, 27 esc. For
  // gline and escline the number of characters typed, 0 if the old text stands; escline gives -27
  // for esc, which no length can equal.
  int result;
  const char* rstr;   // rstr afterwards
  const char* shown;  // the 8 field columns afterwards
  int beeps;
};

// The field covers columns 10 to 17 and the '|' stands in column 18, so an editor that writes one
// cell too far destroys it.
constexpr int fx = 10, fy = 5, flen = 8;

class editors : public console_test {
 protected:
  // Shows old in the field and puts the cursor at its start.
  void field(const char* old) {
    con_goto(fx, fy);
    con_printf("%-8s|", old);
    // Printing moved the cursor, and the editors are given only a string and a width: the cursor
    // tells them where the field is.
    con_goto(fx, fy);
  }
  void run(const editcase& c) {
    SCOPED_TRACE(c.name);
    // A failed EXPECT doesn't end the loop, so keys left by one row would otherwise be read by the
    // next.
    keys.script.clear();
    keys.bells = 0;
    for (int w : c.keys) keys.press({w});
    char rstr[81];
    std::strcpy(rstr, c.old);
    field(c.old);
    EXPECT_EQ(c.ed(rstr, flen), c.result);
    EXPECT_STREQ(rstr, c.rstr);
    EXPECT_EQ(screen_text(fx, fy, flen), c.shown);
    EXPECT_EQ(cell_char(fx + flen, fy), '|');
    EXPECT_EQ(keys.bells, c.beeps);
    // A key left over means the editor returned too early.
    EXPECT_EQ(keys.left(), 0u);
  }
};

constexpr int enter = pckey::enter, esc = pckey::esc, bs = pckey::bksp, tab = pckey::tab;
constexpr int up = pckey::up, down = pckey::down, left = pckey::left, right = pckey::right;
constexpr int del = pckey::del, btab = pckey::btab, f1 = pckey::f1;

// Left and del have two roles: with nothing typed left leaves the field and del beeps, afterwards
// both erase. Esc restores nothing on the screen: after 'a', 'b', esc the string is still OLDCALL
// while the field shows AB.
TEST_F(editors, ggline) {
  const char* o = "OLDCALL";
  const char* os = "OLDCALL ";
  for (const editcase& c : std::vector<editcase>{
           {"enter at once", ggline, o, {enter}, 1, o, os, 0},
           {"typed in upper case, rest blanked", ggline, o, {'k', '1', enter}, 1, "K1", "K1      ", 0},
           {"typed then erased keeps rstr", ggline, o, {'x', bs, enter}, 1, o, "        ", 0},
           {"left first moves back", ggline, o, {left}, 3, o, os, 0},
           {"left after typing erases", ggline, o, {'a', left, 'b', enter}, 1, "B", "B       ", 0},
           {"del after typing erases", ggline, o, {'a', 'b', del, enter}, 1, "A", "A       ", 0},
           {"esc first", ggline, o, {esc}, 27, o, os, 0},
           {"esc drops typed text", ggline, o, {'a', 'b', esc}, 27, o, "AB      ", 0},
           {"tab as enter", ggline, o, {tab}, 1, o, os, 0},
           {"tab after typing", ggline, o, {'a', 'b', tab}, 1, "AB", "AB      ", 0},
           {"up", ggline, o, {up}, 4, o, os, 0},
           {"down", ggline, o, {down}, 2, o, os, 0},
           {"right", ggline, o, {right}, 1, o, os, 0},
           {"shift-tab", ggline, o, {btab}, 3, o, os, 0},
           {"a field move keeps typed text", ggline, o, {'a', 'b', up}, 4, "AB", "AB      ", 0},
           {"del, backspace, F1 with nothing typed beep", ggline, o, {del, bs, f1, enter}, 1, o, os, 3},
           {"other codes ignored silently", ggline, o, {'a', ctrl('A'), 127, 200, 'b', enter}, 1, "AB", "AB      ", 0},
           {"field full beeps",
            ggline,
            o,
            {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', enter},
            1,
            "ABCDEFGH",
            "ABCDEFGH",
            1},
       })
    run(c);
}

// Here esc and tab do nothing and the arrows never leave the field. Typing "abc", then left and
// del, erases c and b, so enter returns 1.
TEST_F(editors, gline) {
  const char* o = "QSL.DAT";
  const char* os = "QSL.DAT ";
  for (const editcase& c : std::vector<editcase>{
           {"enter at once", gline, o, {enter}, 0, o, os, 0},
           {"typed as typed, rest blanked",
            gline,
            o,
            {'l', 'o', 'g', '.', 'd', 'a', 't', enter},
            7,
            "log.dat",
            "log.dat ",
            0},
           {"typed then erased keeps rstr", gline, o, {'x', bs, enter}, 0, o, "        ", 0},
           {"esc and tab ignored silently", gline, o, {esc, 'a', esc, tab, 'b', enter}, 2, "ab", "ab      ", 0},
           {"other codes ignored silently", gline, o, {ctrl('A'), 127, 200, 'z', enter}, 1, "z", "z       ", 0},
           {"keys without a character code beep",
            gline,
            o,
            {left, del, up, down, right, btab, f1, bs, enter},
            0,
            o,
            os,
            8},
           {"left and del after typing erase", gline, o, {'a', 'b', 'c', left, del, enter}, 1, "a", "a       ", 0},
           {"field full beeps",
            gline,
            o,
            {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', enter},
            8,
            "abcdefgh",
            "abcdefgh",
            1},
       })
    run(c);
}

// Unlike the other two, escline leaves the old text standing behind the typed one: "ab" over
// OLD.TXT shows abD.TXT. Erasing writes a blank and doesn't bring the old character back, hence "
// LD.TXT " after 'x' and backspace.
TEST_F(editors, escline) {
  const char* o = "OLD.TXT";
  const char* os = "OLD.TXT ";
  for (const editcase& c : std::vector<editcase>{
           {"enter at once", escline, o, {enter}, 0, o, os, 0},
           {"esc first", escline, o, {esc}, -27, o, os, 0},
           {"esc drops typed text", escline, o, {'a', 'b', esc}, -27, o, "abD.TXT ", 0},
           {"typed as typed, old contents not blanked", escline, o, {'n', 'e', 'w', enter}, 3, "new", "new.TXT ", 0},
           {"typed then erased keeps rstr", escline, o, {'x', bs, enter}, 0, o, " LD.TXT ", 0},
           {"tab and other codes beep", escline, o, {tab, ctrl('A'), 127, 200, 'a', enter}, 1, "a", "aLD.TXT ", 4},
           {"a key without a character code beeps once", escline, o, {left, up, f1, del, bs, enter}, 0, o, os, 5},
           {"left and del after typing erase", escline, o, {'a', 'b', 'c', left, del, enter}, 1, "a", "a  .TXT ", 0},
           {"field full beeps",
            escline,
            o,
            {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', enter},
            8,
            "abcdefgh",
            "abcdefgh",
            1},
       })
    run(c);
}

TEST_F(editors, typed_text_takes_the_colours_in_force) {
  con_attr(0x70);
  field("OLD");
  keys.press({'a', enter});
  char rstr[81] = "OLD";
  // Set after the field was drawn in 0x70, so a cell found in 0x4f must have been written by
  // ggline itself.
  con_attr(0x4f);
  EXPECT_EQ(ggline(rstr, 8), 1);
  EXPECT_EQ(cell_attr(fx, fy), 0x4f);
  EXPECT_EQ(cell_attr(fx + 1, fy), 0x4f);  // the blanked rest too
  EXPECT_EQ(cell_attr(fx + flen, fy), 0x70);
}

TEST_F(editors, never_left_of_the_field_start) {
  for (editfn ed : {ggline, gline, escline}) {
    field("");
    // The first backspace erases 'a'; the second and del find nothing to erase and must not move
    // the cursor, so that 'b' lands in column 10 and the cursor ends in column 11.
    keys.press({'a', bs, bs, pckey::del, 'b', enter});
    char rstr[81] = "";
    ed(rstr, 8);
    EXPECT_EQ(cell_char(fx - 1, fy), ' ');
    EXPECT_EQ(cell_char(fx, fy), ed == ggline ? 'B' : 'b');
    EXPECT_STREQ(rstr, ed == ggline ? "B" : "b");
    EXPECT_EQ(con_wherex(), fx + 1);
  }
}

TEST_F(editors, forty_character_names) {
  for (editfn ed : {gline, escline}) {
    con_goto(1, 10);
    // Forty letters fill columns 1 to 40; the 41st must beep and leave column 41 blank.
    keys.type(std::string(41, 'q') + "\r");
    keys.bells = 0;
    char rstr[81] = "X";
    EXPECT_EQ(ed(rstr, 40), 40);
    EXPECT_EQ(std::string(rstr), std::string(40, 'q'));
    EXPECT_EQ(keys.bells, 1);
    EXPECT_EQ(cell_char(41, 10), ' ');
  }
}

TEST_F(editors, width_never_passes_the_buffer) {
  con_goto(1, 10);
  keys.type(std::string(85, 'w') + "\r");
  // Larger than the 80 characters gline may store, so an overrun would show in strlen instead of
  // spoiling the memory behind the array. Of 85 letters 80 are kept and 5 beep, although the width
  // asked for is 120.
  char rstr[200] = "X";
  EXPECT_EQ(gline(rstr, 120), 80);
  EXPECT_EQ(std::strlen(rstr), 80u);
  EXPECT_EQ(keys.bells, 5);
}

TEST_F(editors, silent_with_beeps_off) {
  beepflag = 0;
  field("OLD");
  // With beeps on, backspace and F1 before any text and the ninth letter would beep here, and tab,
  // F1 and backspace in escline below: six in all.
  keys.press({bs, f1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', enter});
  char rstr[81] = "OLD";
  EXPECT_EQ(ggline(rstr, 8), 1);
  field("OLD");
  keys.press({tab, f1, bs, enter});
  EXPECT_EQ(escline(rstr, 8), 0);
  EXPECT_EQ(keys.bells, 0);
}

}  // namespace
