// The list of calls through the headless console: its rows and headings,
// the moves, find, the jumps between bureaus, the label window and the
// removal of labels.
#include <cstring>
#include <string>
#include <vector>

#include "labrix/bureau/bureau.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/listing/listing.h"
#include "support/harness.h"
#include "toolkit/colours.h"

namespace {

const char* const bureaulist =
    "*Germany: DL,DA,DJ,DK;\n"
    "*England: G,M;\n"
    "*United States: K,N,W;\n"
    "South Africa: ZS;\n";

class listing_test : public chain_fixture {
 protected:
  void SetUp() override {
    chain_fixture::SetUp();
    write_file("BUREAU.LST", bureaulist);
    numpx = maketbl();
    dfmatch();
  }

  // Runs the list until the keys run out.
  void run(const std::string& text) {
    keys.type(text);
    EXPECT_TRUE(runs_out([] { listcalls(); }));
  }
  void run(std::initializer_list<int> words) {
    keys.press(words);
    EXPECT_TRUE(runs_out([] { listcalls(); }));
  }

  // The row of the list (from 0) that is highlighted, -1 for none.
  static int lit() {
    for (int i = 0; i < list_rows; ++i)
      if (cell_attr(2, list_top + i) == attr(sclr.bk, sclr.tx) || cell_attr(2, list_top + i) == attr(sclr.eb, sclr.et))
        return i;
    return -1;
  }
  // The text of list row i, the blanks around it and the highlight's
  // pointer cut.
  static std::string row(int i) {
    std::string s = trimmed(list_top + i);
    return !s.empty() && s[0] == '\x10' ? s.substr(1) : s;
  }

  scratch_dir dir;
};

// A small chain: two bureaus and two calls without one.
void smallchain() {
  storecall("DL1ABC", " ", "12 MAR 24 0815Z 14MHz 2xCW  599", "13 MAR 24 0900Z  7MHz 2xSSB 59", "   Tnx fer QSO");
  storecall("DK2XY", "01 JAN 25 1200Z 21MHz 2xFT8 -10");
  storecall("K1AA", "", "", "", "   via W1AW");
  storecall("ZS6X", "02 FEB 25 1300Z 14MHz 2xCW  579");
  storecall("9Z9ZZ", "03 MAR 25 1400Z 14MHz 2xCW  559");
}

// Keys as PC key words.
using pk = std::initializer_list<int>;

TEST_F(listing_test, rows_headings_and_totals) {
  smallchain();
  run("");
  expect_screen({
      " LIST OF CALLS                               5 labels   2 bureaus   5 not saved",
      " CALL         FIRST LINE OF THE LABEL              BUREAU",
      "\x10"
      "DL     Germany                                     2 labels        3 QSO lines",
      " DK2XY        01 JAN 25 1200Z 21MHz 2xFT8 -10      DL     Germany",
      " DL1ABC       12 MAR 24 0815Z 14MHz 2xCW  599      DL     Germany",
      " K      United States                               1 label         0 QSO lines",
      " K1AA         via W1AW                             K      United States",
      " NO BUREAU!                                         2 labels        2 QSO lines",
      " ZS6X         02 FEB 25 1300Z 14MHz 2xCW  579      ^ZS    South Africa",
      " 9Z9ZZ        03 MAR 25 1400Z 14MHz 2xCW  559      ^^^",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      " Find:               ENTER open  Del remove  F5 sent  F6 packing  ESC return",
  });
  // The first row highlighted, headings in the entry colours, labels in
  // the normal ones, the find field in the inverse ones.
  EXPECT_EQ(cell_attr(1, list_top), attr(sclr.eb, sclr.et));
  EXPECT_EQ(cell_attr(80, list_top), attr(sclr.eb, sclr.et));
  EXPECT_EQ(cell_attr(1, list_top + 1), attr(sclr.tx, sclr.bk));
  EXPECT_EQ(cell_attr(40, list_top + 3), attr(sclr.et, sclr.eb));
  EXPECT_EQ(cell_attr(40, list_top + 5), attr(sclr.et, sclr.eb));
  EXPECT_EQ(cell_attr(find_col, list_keyrow), attr(sclr.it, sclr.ib));
  EXPECT_EQ(cell_attr(1, 1), attr(sclr.tx, sclr.bk));
  EXPECT_EQ(con_screen().cury, list_keyrow);
  EXPECT_EQ(con_screen().curx, find_col);
  // Down highlights the label in the normal colours swapped.
  run({pckey::down});
  EXPECT_EQ(lit(), 1);
  EXPECT_EQ(cell_attr(1, list_top + 1), attr(sclr.bk, sclr.tx));
  EXPECT_EQ(cell_char(1, list_top + 1), '\x10');
  EXPECT_EQ(cell_char(1, list_top), ' ');
}

TEST_F(listing_test, without_calls_only_esc_means_anything) {
  storecall("DL1ABC");
  dfmatch();
  unstore(head->next);  // the list counts what the chain holds, not what it held
  keys.press({pckey::down, pckey::enter, pckey::del});
  keys.type("D\t");
  keys.press({pckey::esc});
  EXPECT_EQ(listcalls(), 0);
  EXPECT_EQ(keys.bells, 5);
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(listing_test, the_heading_of_no_bureau_only_with_its_calls) {
  storecall("DL1ABC");
  run({pckey::end});
  EXPECT_EQ(row(0), "DL     Germany                                     1 label         0 QSO lines");
  EXPECT_EQ(row(1), "DL1ABC                                            DL     Germany");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(lit(), 1);
  EXPECT_EQ(trimmed(1), "LIST OF CALLS                                 1 label   1 bureau   1 not saved");
}

// A long list scrolls: a row at a time at the edges, a page at a time,
// and at the ends it goes no further (and beeps).  Each run opens the
// list anew, at its top.
TEST_F(listing_test, scrolls_and_stops_at_the_ends) {
  for (int i = 0; i < 50; ++i) storecall(("DL" + std::to_string(10 + i) + "A").c_str());
  run({pckey::up});
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(row(0).substr(0, 7), "DL     ");
  run({pckey::pgdn});
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(row(0).substr(0, 4), "DL29");  // the heading and 19 labels above
  for (int i = 0; i < list_rows; ++i) keys.press({pckey::down});
  run({});
  EXPECT_EQ(lit(), list_rows - 1);
  EXPECT_EQ(row(0).substr(0, 4), "DL10");  // one row scrolled off
  EXPECT_EQ(row(list_rows - 1).substr(0, 4), "DL29");
  run({pckey::end});
  EXPECT_EQ(lit(), list_rows - 1);
  EXPECT_EQ(row(list_rows - 1).substr(0, 4), "DL59");
  EXPECT_EQ(row(0).substr(0, 4), "DL40");
  keys.bells = 0;
  run({pckey::end, pckey::down, pckey::pgdn});
  EXPECT_EQ(keys.bells, 2);
  EXPECT_EQ(row(list_rows - 1).substr(0, 4), "DL59");
  run({pckey::end, pckey::pgup});
  EXPECT_EQ(lit(), list_rows - 1);
  EXPECT_EQ(row(list_rows - 1).substr(0, 4), "DL39");
  run({pckey::end, pckey::pgup, pckey::up});
  EXPECT_EQ(lit(), list_rows - 2);
  run({pckey::end, pckey::home});
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(row(0).substr(0, 7), "DL     ");
  // PgDn near the end keeps the page full; PgUp near the top stops there.
  run({pckey::pgdn, pckey::pgdn, pckey::pgdn});
  EXPECT_EQ(row(list_rows - 1).substr(0, 4), "DL59");
  EXPECT_EQ(lit(), list_rows - 1);
  run({pckey::down, pckey::down, pckey::pgup});
  EXPECT_EQ(lit(), 0);
  // Up at the top of the screen brings the row above in.
  run({pckey::pgdn, pckey::up});
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(row(0).substr(0, 4), "DL28");
}

struct findcase {
  const char* name;
  std::string typed;
  std::string lit;  // the call of the highlighted label
  std::string field;
};

// Find as the call is typed: an exact call, a prefix, a call between two,
// one after the last; BACKSPACE finds the shorter call again.
TEST_F(listing_test, finds_a_call_as_it_is_typed) {
  smallchain();
  storecall("DL1ABD");
  storecall("G4XYZ");
  storecall("DL/G3ABC");
  const findcase cases[] = {
      {"exact call", "dl1abc", "DL1ABC", "DL1ABC"},
      {"a prefix", "DL1", "DL1ABC", "DL1"},
      {"between two", "DL1ABCA", "DL1ABD", "DL1ABCA"},
      {"before the first of a bureau", "G", "DL/G3ABC", "G"},  // a guest call: its home call's bureau and place
      {"a call without a bureau", "ZS6X", "ZS6X", "ZS6X"},
      {"after the last", "ZZ9ZZZ", "9Z9ZZ", "ZZ9ZZZ"},
      {"typed and taken back", "DL1ABD\b\b\b\b", "DL1ABC", "DL"},
      {"with a slash", "DL/G3ABC", "DL/G3ABC", "DL/G3ABC"},
  };
  for (const findcase& c : cases) {
    SCOPED_TRACE(c.name);
    keys.bells = 0;
    run(c.typed);
    ASSERT_GE(lit(), 0);
    EXPECT_EQ(screen_text(2, list_top + lit(), 12), c.lit + std::string(12 - c.lit.size(), ' '));
    EXPECT_EQ(screen_text(find_col, list_keyrow, find_len), c.field + std::string(find_len - c.field.size(), ' '));
    EXPECT_EQ(keys.bells, 0);
  }
  // A key that moves empties the field; a full field and a blank beep.
  run("DL1ABC");
  keys.press({pckey::down});
  run("");
  EXPECT_EQ(screen_text(find_col, list_keyrow, find_len), std::string(find_len, ' '));
  keys.bells = 0;
  run("ABCDEFGHIJKL -");
  EXPECT_EQ(keys.bells, 3);
  EXPECT_EQ(screen_text(find_col, list_keyrow, find_len), "ABCDEFGHIJK");
}

TEST_F(listing_test, jumps_between_bureau_headings) {
  smallchain();
  run({pckey::right});
  EXPECT_EQ(lit(), 3);  // United States
  run({pckey::right, '\t'});
  EXPECT_EQ(lit(), 5);  // NO BUREAU!
  keys.bells = 0;
  run({pckey::right, '\t', pckey::right});
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(lit(), 5);
  run({pckey::end, pckey::left});
  EXPECT_EQ(lit(), 5);  // from a call without a bureau back to its heading
  run({pckey::end, pckey::left, pckey::left});
  EXPECT_EQ(lit(), 3);
  run({pckey::down, pckey::down, pckey::left});
  EXPECT_EQ(lit(), 0);  // a label goes to its own heading first
  keys.bells = 0;
  run({pckey::left});
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(lit(), 0);
}

// ---- The label window ------------------------------------------------------

TEST_F(listing_test, the_label_window_shows_the_label_as_it_prints) {
  smallchain();
  run({pckey::down, pckey::down, pckey::enter});
  EXPECT_EQ(screen_text(12, 7, 58), std::string(21, ' ') + "CHANGE THE LABEL" + std::string(21, ' '));
  EXPECT_EQ(screen_text(15, 9, 33), "Confirming QSO with:  DL1ABC     ");
  EXPECT_EQ(screen_text(15, 10, 35), std::string(35, ' '));
  EXPECT_EQ(screen_text(15, 11, 35), "12 MAR 24 0815Z 14MHz 2xCW  599    ");
  EXPECT_EQ(screen_text(15, 13, 35), "   Tnx fer QSO                     ");
  EXPECT_EQ(cell_attr(15, 9), attr(sclr.et, sclr.eb));
  EXPECT_EQ(cell_attr(37, 9), attr(sclr.it, sclr.ib));
  EXPECT_EQ(cell_attr(15, 11), attr(sclr.it, sclr.ib));
  EXPECT_EQ(cell_attr(11, 9), attr(sclr.tx, sclr.bk));  // the list beside the window
  EXPECT_EQ(trimmed(15), "ENTER next line   Up/Down move   ESC leave unchanged");
  EXPECT_EQ(con_screen().curx, 37);
  EXPECT_EQ(con_screen().cury, 9);
}

TEST_F(listing_test, a_changed_line_is_stored) {
  smallchain();
  keys.press({pckey::down, pckey::down, pckey::enter, pckey::down, pckey::down, pckey::down, pckey::down});
  run("   Tnx fer QSO es 73\r");
  EXPECT_EQ(trimmed(16), "Store this label? (Y/N) Y");
  keys.press({pckey::down, pckey::down, pckey::enter, pckey::down, pckey::down, pckey::down, pckey::down});
  run("   Tnx fer QSO es 73\ry");
  EXPECT_EQ(chaindump()[1],
            "DL1ABC| |12 MAR 24 0815Z 14MHz 2xCW  599|13 MAR 24 0900Z  7MHz 2xSSB 59|   Tnx fer QSO es 73|DL");
  EXPECT_EQ(lit(), 2);
  EXPECT_EQ(row(2), "DL1ABC       12 MAR 24 0815Z 14MHz 2xCW  599      DL     Germany");
  EXPECT_EQ(unsaved(), 6);
  EXPECT_EQ(totrec, 5);
}

// A changed call is looked up and sorted anew: the label goes to its new
// bureau, with the figures of both, and the highlight follows it.
TEST_F(listing_test, a_changed_call_moves_to_its_bureau) {
  smallchain();
  keys.press({pckey::down, pckey::down, pckey::enter});
  run("ka9xyz\r\r\r\r\r\r");
  // K1AA's card goes via W1AW: it stands by its manager's call, after KA9XYZ.
  EXPECT_EQ(chaindump()[1], "KA9XYZ| |12 MAR 24 0815Z 14MHz 2xCW  599|13 MAR 24 0900Z  7MHz 2xSSB 59|   Tnx fer QSO|K");
  EXPECT_EQ(chaindump()[2], "K1AA||||   via W1AW|K");
  EXPECT_EQ(row(0), "DL     Germany                                     1 label         1 QSO line");
  EXPECT_EQ(row(2), "K      United States                               2 labels        2 QSO lines");
  EXPECT_EQ(lit(), 3);
  EXPECT_EQ(row(3).substr(0, 6), "KA9XYZ");
  EXPECT_EQ(ctycount("K").labels, 2);
}

// A fourth line that names a manager routes the card to the manager's
// bureau: ZS6X, without a bureau of its own, goes under Germany by DL1ABC.
TEST_F(listing_test, a_manager_typed_on_the_fourth_line_moves_the_label) {
  smallchain();
  keys.type("ZS6X");
  keys.press({pckey::enter, pckey::down, pckey::down, pckey::down, pckey::down});
  run("via DL1ABC\ry");
  EXPECT_EQ(chaindump()[1], "DL1ABC| |12 MAR 24 0815Z 14MHz 2xCW  599|13 MAR 24 0900Z  7MHz 2xSSB 59|   Tnx fer QSO|DL");
  EXPECT_EQ(chaindump()[2], "ZS6X|02 FEB 25 1300Z 14MHz 2xCW  579|||via DL1ABC|DL");
  EXPECT_EQ(ctycount("DL").labels, 3);
}

// ESC leaves the label as it was from every step: the call, a line, the
// store question; N at the question as well; Up moves back a line.
TEST_F(listing_test, esc_and_n_leave_the_label_unchanged) {
  smallchain();
  std::vector<std::string> before = chaindump();
  const std::vector<std::string> scripts = {
      "\033", "G3\033", "\r\r\rX\033", "\r\r\r\r\rQ\r\033", "\r\rX\r\r\rN", "\r\r\r\r\r\033",
  };
  for (const std::string& s : scripts) {
    SCOPED_TRACE(s);
    keys.press({pckey::down, pckey::enter});
    run(s);
    EXPECT_EQ(chaindump(), before);
    EXPECT_EQ(unsaved(), 5);
    EXPECT_EQ(lit(), 1);
    EXPECT_EQ(row(1).substr(0, 5), "DK2XY");  // the window is gone
    keys.press({pckey::home});
  }
  // Up from the second line goes back to the first; Y with nothing changed
  // stores nothing.
  keys.press({pckey::down, pckey::enter});
  keys.type("\r2\r");
  keys.press({pckey::up});
  keys.type("3\r\r\r\rY");
  run("");
  EXPECT_EQ(chaindump()[0], "DK2XY|3||||DL");  // typed over the first line
  keys.press({pckey::home, pckey::down, pckey::enter});
  run("\r\r\r\r\rY");
  EXPECT_EQ(unsaved(), 6);
}

// ---- Removing ----------------------------------------------------------------

TEST_F(listing_test, removes_with_y_and_keeps_with_n) {
  smallchain();
  run({pckey::down, pckey::del});
  EXPECT_EQ(trimmed(12), "Remove the label of DK2XY? (Y/N) N");
  for (int answer : {int{'n'}, int{'\r'}, int{pckey::esc}}) {
    run({pckey::down, pckey::del, answer});
    EXPECT_EQ(chaindump().size(), 5u);
    EXPECT_EQ(lit(), 1);
  }
  EXPECT_EQ(unsaved(), 5);
  run({pckey::down, pckey::del, 'Y'});
  EXPECT_EQ(chaindump()[0].substr(0, 7), "DL1ABC|");
  EXPECT_EQ(row(0), "DL     Germany                                     1 label         2 QSO lines");
  EXPECT_EQ(lit(), 1);  // the label after it took its place
  EXPECT_EQ(totrec, 4);
  EXPECT_EQ(unsaved(), 6);  // five calls stored since the match, and one taken out
  EXPECT_EQ(trimmed(1), "LIST OF CALLS                               4 labels   2 bureaus   6 not saved");
  // A heading is neither removed nor opened.
  keys.bells = 0;
  run({pckey::del, pckey::enter});
  EXPECT_EQ(keys.bells, 2);
  EXPECT_EQ(totrec, 4);
}

// Removing the last label of a bureau takes its heading; removing every
// label leaves the list without calls.
TEST_F(listing_test, removes_every_label_one_by_one) {
  smallchain();
  dfmatch();
  run({pckey::end, pckey::del, 'Y'});
  EXPECT_EQ(lit(), 6);  // the last label left
  EXPECT_EQ(row(6).substr(0, 4), "ZS6X");
  run({pckey::end, pckey::del, 'Y'});
  EXPECT_EQ(row(5), "");  // no heading for the calls without a bureau
  EXPECT_EQ(lit(), 4);
  run({pckey::right, pckey::down, pckey::del, 'Y'});
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(lit(), 2);
  for (int i = 0; i < 2; ++i) run({pckey::down, pckey::del, 'Y'});
  EXPECT_EQ(totrec, 0);
  EXPECT_EQ(bureaus(), 0);
  EXPECT_EQ(trimmed(1), "LIST OF CALLS                               0 labels   0 bureaus   5 not saved");
  EXPECT_EQ(row(1), "No calls are held.");
  EXPECT_EQ(unsaved(), 5);
}

// Only calls without a bureau: the list begins with their heading, and
// there is no heading before it or after it.
TEST_F(listing_test, only_calls_without_a_bureau) {
  storecall("ZS6X");
  storecall("9Z9ZZ");
  run({pckey::up, pckey::right});
  EXPECT_EQ(keys.bells, 2);
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(row(0), "NO BUREAU!                                         2 labels        0 QSO lines");
  EXPECT_EQ(row(2).substr(0, 5), "9Z9ZZ");
  EXPECT_EQ(row(3), "");
  keys.bells = 0;
  run({pckey::end, pckey::down, pckey::left, pckey::left, pckey::home, pckey::pgup});
  EXPECT_EQ(keys.bells, 3);  // Down at the end, Left past the first heading, PgUp at the top
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(trimmed(1), "LIST OF CALLS                               2 labels   0 bureaus   2 not saved");
}

}  // namespace
