// Printed labels: the alignment questions, the bytes the printer gets, and
// printers that cannot be reached or fail.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "labfix.h"
#include "labrix/output/labels.h"
#include "labrix/output/labelwalk.h"
#include "toolkit/colours.h"

namespace {

// What the printer got: the bytes of the default printer file.
std::string printed() { return read_file("LABRIX.PRN"); }

// The printed labels of the chain.
std::string labelbytes() {
  std::string s;
  for (qsl* r = labfirst("BAD"); labgives(r); r = labnext(r, "BAD")) s += labtext(r, "\r\n", "\n");
  return s;
}

// The text of the window's line (screen rows 12 to 14, columns 10 to 70).
std::string winline(int line) { return screen_text(10, 11 + line, 61); }

// n copies of s.
std::string times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST_F(labels_test, printing_screen_shows_the_count_and_asks_for_alignment) {
  mixedchain();
  ASSERT_TRUE(runs_out(wtprn));
  EXPECT_EQ(screen_text(32, 5, 15), "Printing Labels");
  EXPECT_EQ(screen_text(29, 7, 22), "Be sure printer is on!");
  EXPECT_EQ(screen_text(20, 10, 39), "Total number of labels to be printed: 5");
  EXPECT_EQ(screen_text(17, 12, 48), "Do you wish to print an alignment label? (Y/N) N");
  EXPECT_EQ(screen_text(14, 14, 53), "Press <ESC> cancel print and return to previous menu.");
  for (int row = 12; row <= 14; ++row) {
    EXPECT_EQ(cell_attr(10, row), attr(sclr.et, sclr.eb));
    EXPECT_EQ(cell_attr(70, row), attr(sclr.et, sclr.eb));
    EXPECT_EQ(cell_attr(71, row), attr(sclr.tx, sclr.bk));
  }
  EXPECT_EQ(con_screen().curx, 64);
  EXPECT_FALSE(std::filesystem::exists("LABRIX.PRN"));  // nothing opened before an answer

  keys.type("Y");
  ASSERT_TRUE(runs_out(wtprn));
  EXPECT_EQ(screen_text(14, 12, 53), "Do you wish to print another alignment label? (Y/N) N");
  EXPECT_EQ(printed(), alignlabel());
}

TEST_F(labels_test, alignment_answers_decide_what_is_printed) {
  struct answers {
    const char* typed;
    int aligns;
    bool labels;
  };
  const std::vector<answers> cases = {
      {"\r", 0, true},   {"n", 0, true},      {"YYN", 2, true},   {"y\r", 1, true},
      {"Yx\r", 1, true}, {"Y\x1b", 1, false}, {"\x1b", 0, false},
  };
  for (bool empty : {false, true}) {
    chain_reset();
    initchn();
    mksep();
    if (!empty) mixedchain();
    for (const auto& c : cases) {
      std::filesystem::remove("LABRIX.PRN");
      keys.script.clear();
      keys.type(c.typed);
      wtprn();
      EXPECT_EQ(keys.left(), 0u) << c.typed;
      std::string want = times(c.aligns, alignlabel()) + (c.labels ? labelbytes() : "");
      EXPECT_EQ(printed(), want) << c.typed << (empty ? " (empty chain)" : "");
      EXPECT_EQ(cell_attr(10, 12), attr(sclr.tx, sclr.bk)) << "window closed";
    }
  }
}

// The rows of the error window from its second on, up to "Press any key":
// their texts with the blanks around them cut, joined by one blank.
std::string reason_rows() {
  std::string joined;
  for (int line = 2; line <= 12; ++line) {
    std::string row = winline(line);
    if (row.find("Press any key to continue") != std::string::npos) return joined;
    std::size_t a = row.find_first_not_of(' ');
    if (a == std::string::npos) continue;
    if (!joined.empty()) joined += ' ';
    joined += row.substr(a, row.find_last_not_of(' ') - a + 1);
  }
  return "(no \"Press any key\" row)";
}

// Every failure shows its whole reason, over as many rows as it needs.
TEST_F(labels_test, printer_failures_are_reported_and_lose_no_calls) {
  struct failure {
    const char* lbxprn;
    const char* typed;
    const char* msg;
    const char* why;
  };
  const char* cannot = "ERROR: cannot reach the printer!";
  const char* incomplete = "ERROR printing - the printout is incomplete!";
  const std::vector<failure> cases = {
      {"nodir/PRN", "\r", cannot, "printer: nodir/PRN: No such file or directory"},
      {"Q:PRN", "Y", cannot, "printer: Q:PRN: No such device"},
      {"/dev/full", "\r", incomplete, "printer: /dev/full: No space left on device"},
      {"/dev/full", "Y", incomplete, "printer: /dev/full: No space left on device"},
      {"|exit 1", "\r", incomplete, "printer command failed with exit status 1"},
      {"|exit 1", "Y\x1b", incomplete, "printer command failed with exit status 1"},
      {"|exit 127", "\r", incomplete, "printer command failed with exit status 127 (command not found)"},
      {"|sleep 30", "\r", incomplete, "printer command did not finish within 1 second and was stopped"},
  };
  setenv("LBXPRN_TIMEOUT", "1", 1);
  mixedchain();
  for (const auto& c : cases) {
    setenv("LBXPRN", c.lbxprn, 1);
    keys.script.clear();
    keys.bells = 0;
    keys.type(c.typed);
    ASSERT_TRUE(runs_out(wtprn)) << c.lbxprn;
    std::string msg = c.msg;
    EXPECT_EQ(winline(1).substr((61 - msg.size()) / 2, msg.size()), msg) << c.lbxprn;
    EXPECT_EQ(reason_rows(), c.why) << c.lbxprn;
    EXPECT_EQ(cell_attr(10, 12), attr(sclr.et, sclr.eb));
    EXPECT_EQ(keys.bells, 1) << c.lbxprn;
    keys.press({pckey::esc});
    wtprn();  // the key ends the window; back to the menu
    EXPECT_EQ(keys.left(), 0u) << c.lbxprn;
    EXPECT_EQ(totrec, 5);
    EXPECT_EQ(walkcalls().size(), 6u);
  }
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}
