/*
 * Feeds scripted keystrokes to the entry form and checks what they leave on the screen, in the
 * eqso field buffers and in the chain of records. A test queues its keys first and then runs the
 * form, either to its end, for which the script must hold a key that leaves the form, or until the
 * keys run out, which freezes the screen for a look. Chain, totrec and typed fields carry over
 * from one run to the next inside a test, so a test that needs a clean start half-way calls
 * SetUp() again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/pckeys.h"
#include "fixture.h"
#include "toolkit/colours.h"

namespace {

const std::string first_row = qsorow({"5", "JAN", "92", "1234", "14", "CW", "599"});
// The label line for first_row. Day is padded to two characters, month to three and mode to three,
// each before its blank, so CW gives "2xCW  599" and SSB "2xSSB 59", while the longer RTTY pushes
// the report one column right.
const char* const first_line = "5  JAN 92 1234Z 14MHz  2xCW  599";

// ENTER in the OK field with its "Y".
const std::string confirm = "\r";

TEST_F(entry_test, shows_prompts_and_empty_fields_in_their_colours) {
  run_until_keys_end();
  // An attribute holds the background colour in the high four bits and the text colour in the low
  // four.
  int normal = sclr.bk << 4 | sclr.tx;
  int field = sclr.ib << 4 | sclr.it;
  for (const formprompt& p : entform) {
    EXPECT_EQ(screen_text(p.x, p.y, static_cast<int>(std::strlen(p.pstr))), p.pstr);
    EXPECT_EQ(cell_attr(p.x, p.y), normal) << p.pstr;
  }
  EXPECT_EQ(screen_text(1, 8, 60), "                  DAY MTH  YR  UTC    MHz   MODE    RST     ");
  for (int f = 0; f < nflds; ++f) {
    const formdata& d = qentdat[f];
    int width = static_cast<int>(std::strlen(d.dflt));
    EXPECT_EQ(screen_text(d.x, d.y, width), d.dflt) << "field " << f;
    for (int i = 0; i < width; ++i) EXPECT_EQ(cell_attr(d.x + i, d.y), field) << "field " << f;
    // The cell just behind the default text must have the prompt colours again, which catches a
    // field painted one column too wide.
    EXPECT_EQ(cell_attr(d.x + width, d.y), normal) << "behind field " << f;
  }
  EXPECT_EQ(cell_char(35, 20), 'Y');
  EXPECT_EQ(cell_attr(26, 5), normal);  // the blank of "CALL: " stays in prompt colours
  EXPECT_EQ(cursor(), at(fld_call));
}

TEST_F(entry_test, confirmed_qso_is_stored_with_its_four_lines_and_key) {
  keys.type("dl1abc\r" + first_row + emptyrow() + emptyrow() + "tnx qso\r" + confirm);
  run_until_keys_end();
  auto recs = chain();
  // The separator is part of the walk but not of totrec: one stored call gives two entries here
  // and a count of 1.
  ASSERT_EQ(recs.size(), 2u);
  const qsl* r = recs[0];
  EXPECT_STREQ(r->call, "DL1ABC");  // typed in lower case
  EXPECT_STREQ(r->q1, " ");
  // A single QSO stands on the middle line of the label, with the lines above and below it holding
  // one blank.
  EXPECT_STREQ(r->q2, first_line);
  EXPECT_STREQ(r->q3, " ");
  EXPECT_STREQ(r->q4, "             TNX QSO");
  EXPECT_STREQ(r->cty, "DL");
  EXPECT_EQ(r->ck, 1234);
  EXPECT_EQ(recs[1], sep);
  EXPECT_EQ(totrec, 1);
  // The form is cleared for the next call; the comment stays.
  EXPECT_EQ(screen_text(27, 5, 12), std::string(12, ' '));
  EXPECT_EQ(screen_text(19, 10, 37), std::string(37, ' '));
  EXPECT_EQ(screen_text(19, 16, 8), "TNX QSO ");
  EXPECT_EQ(cell_char(35, 20), 'Y');
  EXPECT_EQ(cursor(), at(fld_call));
  // The buffers are checked besides the screen, because a call left in eqso would go into the next
  // record although its field looks empty.
  EXPECT_EQ(eqso[fld_call][0], '\0');
  EXPECT_EQ(eqso[1][0], '\0');
}

// A comment "via CALL" names the manager: 3B8CF via DL1ABC goes to the
// Germans, after DK1ZZ and before DL1ABC's own label (ordered by the
// manager, then by the call); the comment that stays for the next call
// routes it too, until it is changed.
TEST_F(entry_test, comment_via_a_manager_routes_the_label) {
  keys.type("dl1abc\r" + first_row + emptyrow() + emptyrow() + "\r" + confirm);
  keys.type("dk1zz\r" + first_row + emptyrow() + emptyrow() + "\r" + confirm);
  keys.type("3b8cf\r" + first_row + emptyrow() + emptyrow() + "via dl1abc\r" + confirm);
  keys.type("5r8ab\r" + first_row + emptyrow() + emptyrow() + "\r" + confirm);
  keys.type("3b8xy\r" + first_row + emptyrow() + emptyrow() + "tnx\r" + confirm);
  keys.press({pckey::esc});
  run();
  std::vector<std::string> got;
  for (const qsl* r : chain()) got.push_back(std::string(r->call) + "|" + r->cty);
  // 5R8AB was entered with a bare ENTER in COMMENT, so it still has "via dl1abc" and sorts among
  // the labels of DL1ABC: 3B8CF, 5R8AB, DL1ABC. With "tnx" 3B8XY has no manager and no fitting
  // prefix. Its key "^^^" is greater than the separator's "^", and '^' comes after 'Z' in ASCII,
  // which agrees with its place at the end.
  EXPECT_EQ(got,
            (std::vector<std::string>{"DK1ZZ|DL", "3B8CF|DL", "5R8AB|DL", "DL1ABC|DL", "NO BUREAU!|^", "3B8XY|^^^"}));
  EXPECT_STREQ(chain()[1]->q4, "           VIA DL1ABC");  // typed in lower case
}

TEST_F(entry_test, third_qso_comes_first_on_the_label) {
  keys.type("W9ABC\r" + first_row + qsorow({"15", "DEC", "91", "1234", "7", "SSB", "59"}) +
            qsorow({"3", "6", "92", "1234", "144", "RTTY", "579"}) + "\r" + confirm);
  keys.press({pckey::esc});
  run();
  const qsl* r = chain().at(0);
  // The rows go to the label as QSO 3 in q1, QSO 1 in q2 and QSO 2 in q3, so the first one keeps
  // the middle line however many are filled in.
  EXPECT_STREQ(r->q1, "3  6   92 1234Z 144MHz 2xRTTY 579");
  EXPECT_STREQ(r->q2, first_line);
  EXPECT_STREQ(r->q3, "15 DEC 91 1234Z 7MHz   2xSSB 59");
  EXPECT_STREQ(r->q4, std::string(16, ' ').c_str());  // empty comment
  EXPECT_STREQ(r->cty, "K");
}

TEST_F(entry_test, other_confirming_keys_store_too) {
  for (int key : {pckey::tab, pckey::right}) {
    // A fresh chain for each key, since totrec must be 1 after each pass and not a running sum.
    SetUp();
    keys.type("K1ABC");
    keys.press({pckey::up, key, pckey::esc});
    run();
    EXPECT_EQ(totrec, 1) << key;
  }
}

TEST_F(entry_test, N_in_OK_stores_nothing_and_keeps_the_fields) {
  keys.type("K1ABC\r5\r");
  keys.press({pckey::up, pckey::up, pckey::up});  // QSO 1 MTH -> DAY -> CALL -> OK
  keys.type("n\r");
  run_until_keys_end();
  EXPECT_EQ(totrec, 0);
  EXPECT_EQ(cursor(), at(fld_call));
  EXPECT_EQ(screen_text(27, 5, 5), "K1ABC");
  EXPECT_EQ(cell_char(19, 10), '5');
  EXPECT_EQ(cell_char(35, 20), 'N');
  EXPECT_STREQ(eqso[fld_ok], "N");
}

TEST_F(entry_test, OK_keeps_N_until_Y_is_typed_again) {
  keys.type("K1ABC");
  keys.press({pckey::up});
  keys.type("N\r");
  // Storing sends the cursor to CALL and so does a refused OK, hence the Up before each try. A
  // total of 1 at the end proves that this second ENTER added nothing.
  keys.press({pckey::up, pckey::enter});  // N still there: nothing stored
  keys.press({pckey::up});
  keys.type("Y\r");
  run_until_keys_end();
  EXPECT_EQ(totrec, 1);
  EXPECT_STREQ(chain().at(0)->call, "K1ABC");
}

TEST_F(entry_test, down_or_up_in_OK_stores_nothing) {
  keys.type("K1ABC");
  keys.press({pckey::up, pckey::down});  // OK -> CALL
  run_until_keys_end();
  EXPECT_EQ(totrec, 0);
  EXPECT_EQ(cursor(), at(fld_call));

  // K1ABC is still in the CALL field from the first half, so the form has to be set up anew.
  SetUp();
  keys.type("K1ABC");
  keys.press({pckey::up, pckey::up});  // OK -> COMMENT
  run_until_keys_end();
  EXPECT_EQ(totrec, 0);
  EXPECT_EQ(cursor(), at(fld_comment));
}

// One move: the keys pressed from a fresh form and the index of the field the cursor must reach.
// CALL is 0, and the QSO rows take seven indexes each: 1 to 7, 8 to 14 and 15 to 21.
struct movecase {
  const char* what;
  std::vector<int> keys;
  int field;
};

// Up and Down keep the column between QSO rows, a step of seven: Down, Down and four times Right
// reach QSO 2 MHz at 12, and Up then gives 5. From the outer rows they go to CALL or COMMENT, and
// Up from COMMENT enters QSO 3 at its DAY, 15. CALL and OK are neighbours, so the form is a ring.
const std::vector<movecase> moves = {
    {"Up from CALL", {pckey::up}, fld_ok},
    {"Shift-TAB from CALL", {pckey::btab}, fld_ok},
    {"ENTER from CALL", {pckey::enter}, 1},
    {"Down from CALL", {pckey::down}, 1},
    {"Left as first key, QSO 2 DAY", {pckey::down, pckey::down, pckey::left}, 7},
    {"Left after typing erases", {pckey::down, '5', pckey::left, pckey::enter}, 2},
    {"Up from QSO 1 DAY", {pckey::enter, pckey::up}, 0},
    {"Up from QSO 1 UTC", {pckey::enter, pckey::enter, pckey::enter, pckey::enter, pckey::up}, 3},
    {"Up from QSO 2 MHz",
     {pckey::down, pckey::down, pckey::right, pckey::right, pckey::right, pckey::right, pckey::up},
     5},
    {"Down from QSO 3 YR",
     {pckey::down, pckey::down, pckey::down, pckey::right, pckey::right, pckey::down},
     fld_comment},
    {"Down from QSO 3 RST", {pckey::up, pckey::left, pckey::left, pckey::down}, fld_comment},
    {"Up from COMMENT", {pckey::up, pckey::left, pckey::up}, 15},
    {"Down from COMMENT", {pckey::up, pckey::left, pckey::down}, fld_ok},
    {"Right through OK with N", {pckey::up, 'N', pckey::right}, fld_call},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// movecase; without it a failing case is printed as raw bytes.
void PrintTo(const movecase& m, std::ostream* os) { *os << m.what; }

class entry_moves : public entry_test, public ::testing::WithParamInterface<movecase> {};

TEST_P(entry_moves, goes_to_the_neighbour) {
  const movecase& m = GetParam();
  for (int k : m.keys) keys.press({k});
  run_until_keys_end();
  EXPECT_EQ(cursor(), at(m.field)) << m.what;
  EXPECT_EQ(totrec, 0) << m.what;
  EXPECT_EQ(keys.bells, 0) << m.what;
}

INSTANTIATE_TEST_SUITE_P(fields, entry_moves, ::testing::ValuesIn(moves));

TEST_F(entry_test, left_after_typing_erases_the_last_character) {
  keys.type("K1ABX");
  // Left erases here because something was typed in the field; as the first key in a field it
  // moves to the previous one.
  keys.press({pckey::left});
  keys.type("C");
  keys.press({pckey::up, pckey::enter, pckey::esc});
  run();
  EXPECT_STREQ(chain().at(0)->call, "K1ABC");
}

TEST_F(entry_test, ESC_leaves_and_drops_what_was_not_confirmed) {
  keys.type("K1ABC\r5\rJA");
  keys.press({pckey::esc});
  run();
  EXPECT_EQ(totrec, 0);
  // What remains is the separator.
  EXPECT_EQ(chain().size(), 1u);
  EXPECT_EQ(screen_text(1, 5, 80), std::string(80, ' '));
  EXPECT_EQ(cell_attr(27, 5), sclr.bk << 4 | sclr.tx);
  EXPECT_EQ(cell_attr(1, 1), sclr.bk << 4 | sclr.tx);
}

TEST_F(entry_test, empty_call_is_stored_after_the_separator) {
  // OK starts with "Y", so Up and ENTER store the untouched form.
  keys.press({pckey::up, pckey::enter, pckey::esc});
  run();
  auto recs = chain();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], sep);
  EXPECT_STREQ(recs[1]->call, "");
  EXPECT_STREQ(recs[1]->cty, "^^^");
  for (const char* q : {recs[1]->q1, recs[1]->q2, recs[1]->q3}) EXPECT_STREQ(q, " ");
}

TEST_F(entry_test, same_call_twice_gives_two_records_in_order) {
  keys.type("W1AW\r" + qsorow({"1"}));  // the cursor is in QSO 1 MTH
  keys.press({pckey::up, pckey::up, pckey::up, pckey::enter});
  keys.type("W1AW\r" + qsorow({"2"}));
  keys.press({pckey::up, pckey::up, pckey::up, pckey::enter, pckey::esc});
  run();
  auto recs = chain();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_STREQ(recs[0]->call, "W1AW");
  EXPECT_STREQ(recs[1]->call, "W1AW");
  // The day tells the two records apart: an equal call is put behind the one already there.
  EXPECT_EQ(recs[0]->q2[0], '1');
  EXPECT_EQ(recs[1]->q2[0], '2');
  EXPECT_EQ(totrec, 2);
}

TEST_F(entry_test, CALL_refuses_a_twelfth_character) {
  keys.type("ABCDEFGHIJKL");
  keys.press({pckey::up, pckey::enter, pckey::esc});
  run();
  // The field takes 11 characters, so the L is refused with a single bell and the call ends in K.
  EXPECT_EQ(keys.bells, 1);
  EXPECT_STREQ(chain().at(1)->call, "ABCDEFGHIJK");  // no prefix fits: after the separator
}

TEST_F(entry_test, comment_carries_over_to_the_next_call) {
  keys.type("DL1ABC");
  keys.press({pckey::up, pckey::up});  // to COMMENT
  // The first ENTER leaves COMMENT for OK, the second one stores.
  keys.type("via buro\r\r");
  keys.type("DK2XY");
  keys.press({pckey::up, pckey::enter, pckey::esc});
  run();
  auto recs = chain();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_STREQ(recs[0]->call, "DK2XY");
  EXPECT_STREQ(recs[0]->q4, "            VIA BURO");
  EXPECT_STREQ(recs[1]->q4, recs[0]->q4);
}

TEST_F(entry_test, each_visit_starts_with_an_empty_comment) {
  keys.press({pckey::up, pckey::up});
  keys.type("QSL PSE");
  keys.press({pckey::enter, pckey::esc});
  run();
  // No SetUp() in between: the second visit itself has to clear the comment the first one left.
  run_until_keys_end();
  EXPECT_EQ(screen_text(19, 16, 32), std::string(32, ' '));
  EXPECT_EQ(eqso[fld_comment][0], '\0');
}

TEST_F(entry_test, longest_comment_is_stored_whole) {
  std::string comment(32, 'A');
  keys.press({pckey::up, pckey::up});
  keys.type(comment + "\r\r");
  keys.press({pckey::esc});
  run();
  // The comment is centred with (33 - length) / 2 leading blanks, rounded down: 32 characters get
  // none, 31 get one, and an empty comment becomes 16 blanks. The record is at index 1 because an
  // empty call sorts behind the separator.
  EXPECT_EQ(chain().at(1)->q4, comment);
  comment.pop_back();
  SetUp();
  keys.press({pckey::up, pckey::up});
  keys.type(comment + "\r\r");
  keys.press({pckey::esc});
  run();
  EXPECT_EQ(chain().at(1)->q4, " " + comment);
}

TEST_F(entry_test, records_of_unconfirmed_steps_are_given_back) {
  // Measured before the form runs, so a record taken while fields are filled in and not freed on
  // ESC shows as a difference.
  std::size_t before = chain_memused();
  keys.type("K1ABC\r5\rJAN\r");
  keys.press({pckey::up, pckey::up, pckey::down, pckey::esc});
  run();
  EXPECT_EQ(chain_memused(), before);
}

// Allows exactly n more records besides the 4 KB reserve.
void allow_records(int n) {
  // The cost of a record is measured with a probe, which is freed before the limit is set so that
  // it does not use up one of the n. A failed ASSERT_NE returns from this helper only; the calling
  // test goes on.
  std::size_t used = chain_memused();
  qsl* probe = newrec(4);
  ASSERT_NE(probe, nullptr);
  std::size_t per = chain_memused() - used;
  freerec(probe);
  chain_memlimit(used + static_cast<std::size_t>(n) * per + 4096);
}

// A row of the memory window: text after lead blanks, filled to 61 columns.
std::string in61(std::size_t lead, const std::string& text) {
  std::string row = std::string(lead, ' ') + text;
  // Lead and text together must not exceed 61, or the unsigned subtraction wraps to a huge count.
  // The title has 39 characters, so a lead of 11 leaves 11 blanks behind it.
  return row + std::string(61 - row.size(), ' ');
}

TEST_F(entry_test, memory_window_appears_at_the_next_field_step) {
  allow_records(2);
  keys.type("K1ABC");
  keys.press({pckey::up, pckey::enter});
  keys.type("K2ABC");
  keys.press({pckey::up, pckey::enter});
  // Both calls fit; the window then waits for a key, and the empty script stops the form with the
  // window still on the screen.
  run_until_keys_end();
  EXPECT_EQ(totrec, 2);
  int window = sclr.eb << 4 | sclr.et;
  EXPECT_EQ(screen_text(15, 11, 61), in61(11, "Insufficient memory for any more calls!"));
  EXPECT_EQ(screen_text(15, 12, 61), in61(0, ""));
  EXPECT_EQ(screen_text(15, 13, 61), in61(1, "Return to the main menu and save current QSL information"));
  EXPECT_EQ(screen_text(15, 14, 61), in61(0, " or print out labels. Refer to the USER'S MANUAL for "));
  EXPECT_EQ(screen_text(15, 15, 61), in61(0, " more information."));
  EXPECT_EQ(screen_text(15, 16, 61), in61(17, "Press any key to continue."));
  EXPECT_EQ(cell_attr(15, 11), window);
  // The window spans columns 15 to 75, so 75 is its last column and 14 lies just outside.
  EXPECT_EQ(cell_attr(75, 16), window);
  EXPECT_EQ(cell_attr(14, 11), sclr.bk << 4 | sclr.tx);
}

TEST_F(entry_test, memory_window_returns_to_the_menu_keeping_the_QSOs) {
  allow_records(2);
  keys.type("K1ABC");
  keys.press({pckey::up, pckey::enter});
  keys.type("K2ABC");
  keys.press({pckey::up, pckey::enter});
  keys.press({pckey::down});  // one key, both of its codes
  // The script has no ESC: the key that closes the window must also end the form.
  run();
  EXPECT_EQ(screen_text(1, 11, 80), std::string(80, ' '));
  EXPECT_EQ(cell_attr(40, 13), sclr.bk << 4 | sclr.tx);
  auto recs = chain();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_STREQ(recs[0]->call, "K1ABC");
  EXPECT_STREQ(recs[1]->call, "K2ABC");

  // The memory limit still holds, so this ENTER answers the window and the form returns again
  // without a new record.
  keys.press({pckey::enter});  // a later visit stops at its first step
  run();
  EXPECT_EQ(totrec, 2);
}

}  // namespace
